#!/bin/bash
# End to end: after a load the CODE window is full, the loaded line and the
# instructions that follow it in memory, with the targets of the branches
# beside them; a turn of the mouse wheel (SGR button 64 up, 65 down) scrolls
# the window under the pointer, three lines a notch.
#
#   bash code_ahead_test.sh <path-to-zorbu> <source-dir>
set -u

. "$(dirname "$0")/lib.sh"

# A notch of the wheel at a 0-based cell.
wheel() { e2e_type "$(printf '\033[<%d;%d;%dM' "$1" $(($2 + 1)) $(($3 + 1)))"; }

e2e_init "$1" "$2"
cp "$E2E_SRC/tests/tui/programs/count.s19" "$E2E_WORK/count.s19" || e2e_fail "no test program"

e2e_start_main
e2e_load count.s19 '$E000'
# Thirteen lines: count.s19 from $E000 to its last byte at $E014, then the
# $00 after it.
addresses=('$E000' '$E003' '$E005' '$E006' '$E007' '$E008' '$E00A' '$E00C' '$E00F' '$E011' '$E013' '$E014' '$E015')
row=2
for address in "${addresses[@]}"; do
  e2e_wait_field "$row" 3 5 "$address"
  row=$((row + 1))
done
e2e_expect_row 2 '$E000 LDS #$01FF'
e2e_expect_row 7 '$E008 BNE $FFFC (-4) -> $E006'
e2e_expect_row 10 '$E00F BSR $02 ($E013)'
e2e_expect_row 11 '$E011 BRA $FFFE (-2) -> $E011'
e2e_expect_row 14 '$E015 ??? UNKNOWN OPCODE ???'

# The wheel over the MEMORY window: down a notch, then up two.
e2e_wait_field 2 47 5 '$0000'
wheel 65 60 6
e2e_wait_field 2 47 5 '$0003'
wheel 64 60 6
wheel 64 60 6
e2e_wait_field 2 47 5 '$FFFD'
[ "$(e2e_field 2 3 5)" = '$E000' ] || e2e_fail "the wheel over MEMORY moved the code window: \"$(e2e_row 2)\""

# Over the CODE window, within its lines; over the registers, nothing.
wheel 65 20 8
e2e_wait_field 2 3 5 '$E006'
wheel 64 20 8
e2e_wait_field 2 3 5 '$E000'
wheel 65 20 18
e2e_keys C-Down  # read after the wheel's turn: once it shows, the turn was taken
e2e_wait_field 2 47 5 '$FFFE'
[ "$(e2e_field 2 3 5)" = '$E000' ] || e2e_fail "the wheel over REGISTERS moved the code window: \"$(e2e_row 2)\""
[ "$(e2e_field 16 5 5)" = '$E000' ] || e2e_fail "PC changed: \"$(e2e_field 16 5 5)\""
e2e_expect_quiet
e2e_pass
