#!/bin/bash
# End to end: zorbu-run --sci-in - --sci-out - with the monitor test program.
# Keys from a pipe; keys that come only after the monitor has spoken (its
# banner is written out before the runner waits for them); and keys typed at
# a terminal in tmux, sent one by one without the terminal's echo, with the
# terminal's modes back after Ctrl+C.
#
#   bash sci_runner_test.sh <path-to-zorbu> <source-dir>
set -u

. "$(dirname "$0")/lib.sh"

RUN="$(dirname "$1")/zorbu-run"
e2e_init "$RUN" "$2"
MONITOR="$E2E_SRC/tests/runner/programs/monitor.s19"
cp "$MONITOR" "$E2E_WORK/monitor.s19" || e2e_fail "no test program"
T=$E2E_DIR

expected=$(printf 'ZMON 1.0\r\n> M E000\r\nE000: 8E 00 FF CE 10 00 86 30\r\n> ')

# ---- a pipe ----
printf 'M E000\r' | "$RUN" --sci-in - --sci-out - --max-cycles 2000000 "$MONITOR" >"$T/out" 2>"$T/err"
status=$?
[ "$status" = 1 ] || e2e_fail "exit status $status, expected 1 (the cycle limit): $(cat "$T/err")"
[ "$(cat "$T/out")" = "$expected" ] || e2e_fail "standard output: $(od -c "$T/out" | head)"
grep -qx "stop=max-cycles" "$T/err" || e2e_fail "no final state on standard error: $(cat "$T/err")"

# ---- keys that come later: the banner is out first ----
mkfifo "$T/keys"
"$RUN" --sci-in "$T/keys" --sci-out "$T/late" --max-cycles 2000000 "$MONITOR" >"$T/out" 2>"$T/err" &
runner=$!
exec 4>"$T/keys"
deadline=$(($(date +%s) + E2E_TIMEOUT))
until [ "$(cat "$T/late")" = "$(printf 'ZMON 1.0\r\n> ')" ]; do
  [ "$(date +%s)" -ge "$deadline" ] && e2e_fail "no banner before the keys: $(od -c "$T/late" | head)"
  sleep 0.05
done
printf 'M E000\r' >&4
exec 4>&-
wait "$runner"
status=$?
[ "$status" = 1 ] || e2e_fail "exit status $status with late keys: $(cat "$T/err")"
[ "$(cat "$T/late")" = "$expected" ] || e2e_fail "late keys: $(od -c "$T/late" | head)"
grep -qx "stop=max-cycles" "$T/out" || e2e_fail "final state: $(cat "$T/out")"

# ---- a terminal ----
E2E_ARGS=(--sci-in - --sci-out - monitor.s19)
e2e_start
e2e_wait_for "ZMON 1.0"
e2e_wait_field 1 0 1 ">"
e2e_type "M E000"
e2e_keys Enter
e2e_wait_for "E000: 8E 00 FF CE 10 00 86 30"
# Each key once: the monitor's echo, not the terminal's.
e2e_expect_row 1 "> M E000"
[ "$(e2e_row 1)" = "> M E000" ] || e2e_fail "row 1 reads \"$(e2e_row 1)\""
e2e_keys C-c
e2e_wait_exit
[ "$E2E_STATUS" = 130 ] || e2e_fail "zorbu-run ended with status $E2E_STATUS after Ctrl+C"
e2e_capture | grep -qF "E2E: terminal modes restored" || e2e_fail "terminal modes not restored"
e2e_pass
