#!/bin/bash
# zorbu's command line: --help, --version and bad usage end before the
# terminal is touched; a program named on the command line is loaded after
# the title box, at its reset vector or at the PC typed in, in the mode the
# command line chose, and the settings file is left as it was.
# usage: command_line_test.sh <path-to-zorbu> <source-dir>
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2"
LAB="$E2E_SRC/examples/lab"
cp "$LAB/monitor.s19" "$LAB/maxof.s19" "$E2E_WORK/" || e2e_fail "no lab programs"

# ---- without a terminal: the answers need none ----
out=$("$E2E_ZORBU" --help </dev/null 2>"$E2E_DIR/err")
status=$?
[ "$status" = 0 ] || e2e_fail "zorbu --help exited with status $status"
[[ "$out" == "Usage: zorbu [options] [PROGRAM.s19]"* ]] || e2e_fail "zorbu --help printed \"$out\""
[ -s "$E2E_DIR/err" ] && e2e_fail "zorbu --help wrote to standard error: $(cat "$E2E_DIR/err")"
out=$("$E2E_ZORBU" --version </dev/null 2>/dev/null)
[ "$out" = "zorbu 3.1" ] || e2e_fail "zorbu --version printed \"$out\""
out=$("$E2E_ZORBU" --mode turbo prog.s19 </dev/null 2>"$E2E_DIR/err")
status=$?
[ "$status" = 2 ] || e2e_fail "a bad mode exited with status $status, not 2"
[ -z "$out" ] || e2e_fail "bad usage printed \"$out\" on standard output"
grep -qF "zorbu: --mode: 'turbo' is not single, bootstrap or expanded" "$E2E_DIR/err" ||
  e2e_fail "bad usage said \"$(cat "$E2E_DIR/err")\""
grep -qF "must both be a terminal" "$E2E_DIR/err" && e2e_fail "bad usage reached the terminal check"

# An SCI output that is the program, by its name or a link: refused before
# the terminal, the program left as it was.
ln -s maxof.s19 "$E2E_WORK/link.s19"
before=$(cksum <"$E2E_WORK/maxof.s19")
for out_name in maxof.s19 ./maxof.s19 link.s19; do
  (cd "$E2E_WORK" && "$E2E_ZORBU" --sci-out "$out_name" maxof.s19 </dev/null >/dev/null 2>"$E2E_DIR/err")
  status=$?
  [ "$status" = 2 ] || e2e_fail "--sci-out $out_name over the program exited with status $status, not 2"
  grep -qF "is the program 'maxof.s19'" "$E2E_DIR/err" || e2e_fail "--sci-out $out_name said \"$(cat "$E2E_DIR/err")\""
  [ "$(cksum <"$E2E_WORK/maxof.s19")" = "$before" ] || e2e_fail "--sci-out $out_name changed the program"
done

# ---- in a terminal: --help prints there and leaves it alone ----
E2E_ARGS=(--help)
e2e_start 80 50
e2e_wait_exit
[ "$E2E_STATUS" = 0 ] || e2e_fail "zorbu --help in a terminal exited with status $E2E_STATUS"
e2e_expect_row 0 "Usage: zorbu [options] [PROGRAM.s19]"
e2e_capture | grep -qF -- "--crystal 4|8" || e2e_fail "the usage lacks --crystal"
e2e_expect_restored
e2e_expect_quiet
e2e_stop

# ---- a program with a reset vector, in expanded mode ----
E2E_ARGS=(--mode expanded monitor.s19)
e2e_start 80 25
e2e_wait_for "[OK]"
# The program waits for the title box to go.
[ "$(e2e_field 2 3 5)" = '$E000' ] && e2e_fail "the program was listed before the title box closed"
e2e_keys Enter
e2e_wait_gone "[OK]"
e2e_wait_for '$E000 LDS #$1FFF'
e2e_wait_field 16 5 5 '$E000'
# Expanded mode without a port replacement unit: ports B and C are the bus.
e2e_expect_row 17 "PORTB: XXX XXXXX"
e2e_keys Space
e2e_wait_field 16 5 5 '$E003'
e2e_wait_for '$E003 JMP $2000'
[ "$(e2e_field 18 5 5)" = '$1FFF' ] || e2e_fail "SP reads \"$(e2e_field 18 5 5)\" after LDS"
e2e_signal TERM
e2e_wait_exit
e2e_expect_restored
e2e_expect_quiet
e2e_stop
# The session's mode was not saved: the settings file has single chip.
[ "$(od -An -tu1 -j25 -N1 "$E2E_WORK/ZORBU.CFG" | tr -d ' ')" = 1 ] ||
  e2e_fail "the settings file's mode is not single chip"

# ---- a lab program without a vector asks for its PC ----
E2E_ARGS=(--mode=expanded maxof.s19)
e2e_start_main 80 25
e2e_wait_for "Enter new PC value:"
e2e_type '$2000'
e2e_keys Enter
e2e_wait_gone "Enter new PC value:"
e2e_wait_field 16 5 5 '$2000'
e2e_wait_for '$2000 LDX #$201A'
e2e_signal TERM
e2e_wait_exit
e2e_expect_restored
e2e_expect_quiet
e2e_stop

e2e_pass
