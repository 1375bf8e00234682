#!/bin/bash
# What the status row says about a run: the breakpoint it stopped on, the
# pace of an animated run (measured over two seconds), the key that ended it.
set -u

. "$(dirname "$0")/lib.sh"

e2e_init "$1" "$2"
cp "$E2E_SRC/tests/e2e/programs/inx_loop.s19" "$E2E_WORK/inx.s19" || e2e_fail "no test program"

inx() { e2e_field 21 35 5 | tr -d ' ()'; }

e2e_start_main
e2e_load inx.s19 '$E000'

# A breakpoint on the BRA at $E001: Run, edit Breakpoints, ADD.
e2e_keys M-r
e2e_wait_for "edit Breakpoints"
e2e_type b
e2e_wait_for "REMOVE"
e2e_keys Tab Enter
e2e_wait_for "Location:"
e2e_type '$E001'
e2e_keys Enter
e2e_wait_for '$E001'
e2e_keys Tab Tab Enter
e2e_wait_gone "REMOVE"

# Run: it stops before the BRA, and says so.
e2e_keys M-r
e2e_wait_for "Animated run"
e2e_type r
e2e_wait_for 'Breakpoint at $E001'
e2e_wait_field 16 5 5 '$E001'

# The next step takes the reason away.
e2e_keys Space
e2e_wait_gone 'Breakpoint at $E001'

# Remove the breakpoint again (REMOVE is the second button).
e2e_keys M-r
e2e_wait_for "edit Breakpoints"
e2e_type b
e2e_wait_for "REMOVE"
e2e_keys Tab Tab Enter
e2e_wait_for "Location:"
e2e_type '$E001'
e2e_keys Enter
e2e_keys Tab Enter
e2e_wait_gone "REMOVE"

# An animated run at its default pace, ten instructions a second: over two
# seconds about twenty instructions, ten of them INX.
before=$((16#$(e2e_field 21 31 4)))
e2e_keys M-r
e2e_wait_for "Animated run"
e2e_type a
e2e_wait_for "Animated run, 10 instructions a second"
sleep 2
e2e_keys Escape
e2e_wait_for "Stopped by a key at"
after=$((16#$(e2e_field 21 31 4)))
counted=$((after - before))
echo "animated run: $counted INX in two seconds" >&2
[ "$counted" -ge 7 ] && [ "$counted" -le 13 ] ||
  e2e_fail "an animated run of two seconds executed $counted INX, expected about 10"

e2e_exit_by_menu
e2e_pass
