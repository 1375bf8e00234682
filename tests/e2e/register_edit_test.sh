#!/bin/bash
# End to end: register edits by right-click, each click sent as one write
# (press and release together, as a quick click may arrive): ACCA takes the
# low byte of 300, ACCD splits into ACCA and ACCB, a CCR bit flips once per
# click, PC moves the current code line, INX takes a hexadecimal value.
#
#   bash register_edit_test.sh <path-to-zorbu> <source-dir>
set -u

. "$(dirname "$0")/lib.sh"

# edit COL ROW FIELD_COL TEXT: right-click (COL, ROW), wait for the cleared
# field, type TEXT and Enter.
edit() {
  e2e_right_click "$1" "$2"
  e2e_wait_field "$2" "$3" 3 '   '
  e2e_type "$4"
  e2e_keys Enter
}

e2e_init "$1" "$2"
cp "$E2E_SRC/tests/tui/programs/count.s19" "$E2E_WORK/count.s19" || e2e_fail "no test program"

e2e_start_main
e2e_load count.s19 '$E000'

edit 3 20 7 300
e2e_wait_field 20 7 9 '$2C (44) '

edit 3 22 7 '$12FF'
e2e_wait_field 22 7 13 '$12FF (4863) '
[ "$(e2e_field 20 7 9)" = '$12 (18) ' ] || e2e_fail "ACCA reads \"$(e2e_field 20 7 9)\""
[ "$(e2e_field 21 7 10)" = '$FF (255) ' ] || e2e_fail "ACCB reads \"$(e2e_field 21 7 10)\""

# Each quick click flips its bit once: C on, C off again, then N on.
e2e_right_click 24 16
e2e_wait_field 16 17 8 01010001
e2e_right_click 24 16
e2e_wait_field 16 17 8 01010000
e2e_right_click 21 16
e2e_wait_field 16 17 8 01011000

edit 27 21 30 '$BEEF'
e2e_wait_field 21 30 5 '$BEEF'

# PC: the registers window and the code window follow.
edit 2 16 5 '$E006'
e2e_wait_field 16 5 5 '$E006'
e2e_wait_for '$E006 INCB'
e2e_keys Space
e2e_wait_field 16 5 5 '$E007'
[ "$(e2e_field 21 7 10)" = '$00 (0)   ' ] || e2e_fail "INCB: ACCB reads \"$(e2e_field 21 7 10)\""
e2e_pass
