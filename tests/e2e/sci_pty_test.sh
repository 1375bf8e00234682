#!/bin/bash
# End to end: zorbu --sci-pty names its pseudo-terminal on the status line.
# The monitor test program is loaded and run from the main window, and a
# terminal at the pseudo-terminal reads its banner, types a command and reads
# the answer while the run goes on; keys typed while the run is stopped are
# answered once it goes on again; File/eXit leaves the terminal as it was.
#
#   bash sci_pty_test.sh <path-to-zorbu> <source-dir>
set -u

. "$(dirname "$0")/lib.sh"

e2e_init "$1" "$2"
cp "$E2E_SRC/tests/runner/programs/monitor.s19" "$E2E_WORK/monitor.s19" || e2e_fail "no test program"

reader=
trap '[ -n "$reader" ] && kill "$reader" 2>/dev/null; e2e_cleanup' EXIT
got=$E2E_DIR/terminal.txt
: >"$got"

# All the terminal has received so far, CRs dropped, and a "." after it (so
# that a trailing newline counts too).
received() { tr -d '\r' <"$got"; echo .; }

# wait_terminal TEXT: waits until the terminal has received TEXT and nothing
# else: the whole text from the start, line ends as LF.
wait_terminal() {
  local deadline=$(($(date +%s) + E2E_TIMEOUT))
  until [ "$(received)" = "$1." ]; do
    [ "$(date +%s)" -ge "$deadline" ] &&
      e2e_fail "the terminal did not receive exactly \"$1\"; it has: $(od -c "$got" | head -20)"
    sleep 0.05
  done
}

run() {
  e2e_keys M-r
  e2e_wait_for "Animated run"
  e2e_keys Enter
  e2e_wait_for "Running..."
}

stop() {
  e2e_keys Escape
  e2e_wait_gone "Running..."
}

E2E_ARGS=(--sci-pty)
e2e_start_main
e2e_wait_for "SCI: /dev/pts/"
pts=$(e2e_row 24 | sed -n 's|^ SCI: \(/dev/pts/[0-9]*\).*|\1|p')
[ -c "$pts" ] || e2e_fail "no pseudo-terminal at \"$pts\" (row 24: $(e2e_row 24))"

# The terminal program's end of the line: raw, read in the background.
exec 3<>"$pts" || e2e_fail "cannot open $pts"
stty -F "$pts" raw -echo || e2e_fail "cannot set the modes of $pts"
cat <&3 >"$got" &
reader=$!

e2e_load monitor.s19 '$E000'
run
e2e_expect_row 24 "SCI: $pts"
wait_terminal $'ZMON 1.0\n> '
printf 'M E000\r' >&3
expected=$'ZMON 1.0\n> M E000\nE000: 8E 00 FF CE 10 00 86 30\n> '
wait_terminal "$expected"
stop
# Waiting for a key: the monitor's RDRF loop.
e2e_wait_field 16 5 5 '$E022'

# Typed while stopped: it waits in the line, and is answered by the next run.
printf 'X\r' >&3
sleep 0.2
[ "$(received)" = "$expected." ] || e2e_fail "the monitor answered while stopped: $(od -c "$got")"
run
wait_terminal "$expected"$'X\n?\n> '
stop
# The stop's reason stands on the status row until the next step, run or
# load brings the note back.
e2e_wait_for "Stopped by a key at"
e2e_keys Space
e2e_wait_for "SCI: $pts"

e2e_exit_by_menu
e2e_expect_quiet
e2e_pass
