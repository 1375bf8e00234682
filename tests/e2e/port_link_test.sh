#!/bin/bash
# End to end: port B's output linked to a file in the port dialog (opened by a
# right click on the PORTB line of the registers window), a program that
# writes PORTB five times stepped through, File/eXit, and the file holds
# exactly one line per store. Then the same link made through the Modify
# menu's port chooser, and the program ended by SIGTERM: the lines written
# before the signal are in the file.
#
#   bash port_link_test.sh <path-to-zorbu> <source-dir>
set -u

. "$(dirname "$0")/lib.sh"

e2e_init "$1" "$2"
cp "$E2E_SRC/tests/e2e/programs/portb_count.s19" "$E2E_WORK/count.s19" || e2e_fail "no test program"

# 8 MHz (the default): half the cycle count before each STAB $1004.
expected='1 us 00000000
6 us 00000001
12 us 00000010
17 us 00000011
23 us 00000100'

step_to_done() {
  local i
  for i in $(seq 1 21); do e2e_keys Space; done
  e2e_wait_field 16 5 5 '$E009'
}

# ---- the dialog from the registers window, then File/eXit ----
e2e_start_main
e2e_right_click 55 17
e2e_link_port_output portb.txt
[ -f "$E2E_WORK/portb.txt" ] || e2e_fail "the dialog did not create portb.txt"
e2e_wait_field 17 74 4 '  >O'
e2e_load count.s19 '$E000'
step_to_done
e2e_wait_field 17 57 8 '$04 (4) '
e2e_exit_by_menu
e2e_expect_quiet
got=$(cat "$E2E_WORK/portb.txt")
[ "$got" = "$expected" ] || e2e_fail "portb.txt after File/eXit holds:
$got"
e2e_stop

# ---- the Modify menu's chooser, then a signal ----
e2e_start_main
e2e_keys M-m
e2e_wait_for "pOrt"
e2e_type o
e2e_wait_for "portE"
e2e_type b
e2e_link_port_output second.txt
e2e_load count.s19 '$E000'
step_to_done
e2e_signal TERM
e2e_wait_exit
[ "$E2E_STATUS" = 143 ] || e2e_fail "zorbu ended by SIGTERM with status $E2E_STATUS"
e2e_expect_restored
got=$(cat "$E2E_WORK/second.txt")
[ "$got" = "$expected" ] || e2e_fail "second.txt after SIGTERM holds:
$got"
e2e_pass
