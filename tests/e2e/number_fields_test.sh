#!/bin/bash
# End to end: the start PC box after F2 offers the program's reset vector
# and an empty Enter takes it; Modify, Memory shows the byte of the location
# chosen, and Escape in its value field writes nothing; the title box says
# how to quit, and Alt+F, X does.
#
#   bash number_fields_test.sh <path-to-zorbu> <source-dir>
set -u

. "$(dirname "$0")/lib.sh"

e2e_init "$1" "$2"
# INX; BRA to itself at $E100, the reset vector pointing there, and an S9
# record of $E000 that the vector wins over.
printf 'S106E1000820FDF3\nS105FFFEE1001C\nS903E0001C\n' >"$E2E_WORK/vector.s19"

e2e_start
e2e_wait_for "ZORBU - 3.1"
e2e_capture | grep -qE "Alt\+F, X +quit" || e2e_fail "the title box does not say how to quit"
e2e_keys Enter
e2e_wait_gone "ZORBU - 3.1"
e2e_wait_for " REGISTERS "

e2e_keys F2
e2e_wait_for "Enter filename:"
e2e_type vector.s19
e2e_keys Enter
e2e_wait_for "Enter new PC value:"
e2e_wait_for 'Enter: $E100 (reset vector)'
e2e_keys Enter
e2e_wait_gone "Enter new PC value:"
e2e_wait_field 16 5 5 '$E100'
e2e_capture | grep -qF "checksum" && e2e_fail "the test program has a bad checksum"
e2e_wait_for '$E100 INX'

# Modify, Memory, $E100: the box shows the byte there; Escape leaves it.
e2e_keys M-m
e2e_wait_for "Memory       "
e2e_keys m
e2e_wait_for "Enter location:"
e2e_type '$E100'
e2e_keys Enter
e2e_wait_for 'Enter value:'
e2e_wait_for '$E100 = $08 (8)'
e2e_type '$FF'
e2e_keys Escape
e2e_wait_gone 'Enter value:'
# View, Memory, $E100 puts the byte on the MEMORY window's first row.
e2e_keys M-v
e2e_wait_for "Memory  "
e2e_keys m
e2e_wait_for "Enter Memory Location:"
e2e_type '$E100'
e2e_keys Enter
e2e_wait_gone "Enter Memory Location:"
e2e_wait_field 2 47 5 '$E100'
[ "$(e2e_field 2 47 16)" = '$E100  $08   (8)' ] || e2e_fail "\$E100 reads \"$(e2e_field 2 47 16)\" after Escape"
# The program still steps from there: INX.
e2e_keys Space
e2e_wait_field 21 30 5 '$0001'

e2e_exit_by_menu
e2e_pass
