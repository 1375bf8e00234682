#!/bin/bash
# End to end: F2 takes a file name longer than its 12-cell field. The box
# shows the end of the name as it is typed; the program loads and the code
# window lists it.
#
#   bash long_names_test.sh <path-to-zorbu> <source-dir>
set -u

. "$(dirname "$0")/lib.sh"

e2e_init "$1" "$2"
cp "$E2E_SRC/tests/tui/programs/count.s19" "$E2E_WORK/fibonacci.s19" || e2e_fail "no test program"

e2e_start_main
e2e_wait_for " REGISTERS "

e2e_keys F2
e2e_wait_for "Enter filename:"
e2e_type fibonacci.s19
# Thirteen characters in twelve cells: the first one has scrolled out.
e2e_wait_field 7 28 12 'ibonacci.s19'
e2e_keys Enter
e2e_wait_for "Enter new PC value:"
e2e_type '$E000'
e2e_keys Enter
e2e_wait_gone "Enter new PC value:"
e2e_wait_field 16 5 5 '$E000'
e2e_expect_quiet

# The program's first instruction, LDS #$01FF at $E000, heads the code window.
[ "$(e2e_field 2 3 5)" = '$E000' ] || e2e_fail "the code window does not list \$E000 first"
e2e_row 2 | grep -qF 'LDS #$01FF' || e2e_fail "the code window's first line reads \"$(e2e_row 2)\""
if e2e_capture | grep -qF "ERROR"; then e2e_fail "an error box opened"; fi
e2e_pass
