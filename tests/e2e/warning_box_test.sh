#!/bin/bash
# End to end: a single step whose store is refused (STAA into ROM) shows the
# warning box on the real screen; Enter closes it, the screen underneath comes
# back as it was, and stepping goes on.
#
#   bash warning_box_test.sh <path-to-zorbu> <source-dir>
set -u

. "$(dirname "$0")/lib.sh"

e2e_init "$1" "$2"
cp "$E2E_SRC/tests/e2e/programs/rom_write.s19" "$E2E_WORK/romw.s19" || e2e_fail "no test program"

e2e_start_main
e2e_load romw.s19 '$E000'

# LDAA #$55: no warning.
e2e_keys Space
e2e_wait_field 16 5 5 '$E002'
e2e_capture | grep -qF "WARNING" && e2e_fail "a warning after LDAA"
before=$(e2e_capture)

# STAA $E000 is refused: the box, its three lines and the OK button.
e2e_keys Space
e2e_wait_for "WARNING: Unable to write to"
field_is() { [ "$(e2e_field "$1" "$2" "${#3}")" = "$3" ] || e2e_fail "row $1 column $2 reads \"$(e2e_field "$1" "$2" "${#3}")\", expected \"$3\""; }
field_is 6 27 "WARNING: Unable to write to "
field_is 7 27 "         memory location."
field_is 8 27 "(see manual for details)"
field_is 10 38 "[OK]"
# The step waits in the box: the registers window still shows the old PC.
field_is 16 5 '$E002'

e2e_keys Enter
e2e_wait_gone "WARNING: Unable to write to"
e2e_wait_field 16 5 5 '$E005'
# The step finished after the box: the code window moved on, the status row
# names the refused write and its instruction, and outside the registers and
# code windows the screen is as it was before the step.
e2e_wait_for 'Warning 2 at $E000, PC $E002'
after=$(e2e_capture)
for row in 0 1 15; do
  [ "$(sed -n "$((row + 1))p" <<<"$before")" = "$(sed -n "$((row + 1))p" <<<"$after")" ] ||
    e2e_fail "row $row changed across the warning box"
done
# The box covered the MEMORY window's left part (rows 5 to 13), which the
# step does not redraw differently: it must be back cell for cell.
for row in $(seq 2 14); do
  b=$(sed -n "$((row + 1))p" <<<"$before")
  a=$(sed -n "$((row + 1))p" <<<"$after")
  [ "${b:44}" = "${a:44}" ] || e2e_fail "row $row right of the code window: \"${a:44}\", was \"${b:44}\""
done
e2e_capture | grep -qF "[OK]" && e2e_fail "an OK button left on screen"
e2e_capture | grep -qF "memory location." && e2e_fail "box text left on screen"
# ACCA still $55 (the store only lost its write); the ROM byte is unchanged:
# View, Memory, $E000 puts it on the MEMORY window's first row.
[ "$(e2e_field 20 7 9)" = '$55 (85) ' ] || e2e_fail "ACCA reads \"$(e2e_field 20 7 9)\""
e2e_keys M-v
e2e_wait_for "Memory  "
e2e_keys m
e2e_wait_for "Enter Memory Location:"
e2e_type '$E000'
e2e_keys Enter
e2e_wait_gone "Enter Memory Location:"
e2e_wait_field 2 47 5 '$E000'
[ "$(e2e_field 2 47 18)" = '$E000  $86   (134)' ] || e2e_fail "ROM \$E000 reads \"$(e2e_field 2 47 18)\""

# Stepping goes on: LDAB #$AA, no new box.
e2e_keys Space
e2e_wait_field 16 5 5 '$E007'
[ "$(e2e_field 21 7 4)" = '$AA ' ] || e2e_fail "ACCB reads \"$(e2e_field 21 7 4)\""
# (a box would have come up inside the step, before the registers changed)
e2e_capture | grep -qF "WARNING" && e2e_fail "a warning after LDAB"
e2e_pass
