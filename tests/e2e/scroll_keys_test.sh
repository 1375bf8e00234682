#!/bin/bash
# End to end: the keyboard scrolls the windows as tmux sends the keys. Up and
# Down move the CODE window a line, PgUp and PgDn 13 lines; Ctrl with them
# (ESC [ 1 ; 5 A, ESC [ 5 ; 5 ~ ...) moves the MEMORY window. Nothing steps.
#
#   bash scroll_keys_test.sh <path-to-zorbu> <source-dir>
set -u

. "$(dirname "$0")/lib.sh"

# The address shown on the first row of each window.
code_first() { e2e_field 2 3 5; }
memory_first() { e2e_field 2 47 5; }

e2e_init "$1" "$2"
cp "$E2E_SRC/tests/tui/programs/count.s19" "$E2E_WORK/count.s19" || e2e_fail "no test program"

e2e_start_main
# Before a program is loaded the code keys do nothing: the window stays blank
# and the memory window where it was. Ctrl+Down after them shows when they
# have been read, and moves the memory window by its one line.
e2e_keys Down PageDown C-Down
e2e_wait_field 2 47 5 '$0001'
for row in $(seq 2 14); do
  [ "$(e2e_field "$row" 1 43)" = "$(printf '%43s' '')" ] ||
    e2e_fail "the code window shows \"$(e2e_field "$row" 1 43)\" on row $row before a load"
done
[ "$(e2e_field 16 5 5)" = '$0000' ] || e2e_fail "PC changed before a load: \"$(e2e_field 16 5 5)\""
e2e_keys C-Up
e2e_wait_field 2 47 5 '$0000'
e2e_load count.s19 '$E000'
[ "$(code_first)" = '$E000' ] || e2e_fail "the code window does not start at \$E000: \"$(e2e_row 2)\""

# Three steps list $E000, $E003, $E005 and $E006.
for cycles in 3 5 7; do
  e2e_keys Space
  e2e_wait_field 16 35 14 "$(printf '%-14s' "$cycles")"
done
[ "$(e2e_field 5 3 5)" = '$E006' ] || e2e_fail "row 5 does not list \$E006: \"$(e2e_row 5)\""

e2e_keys Down
e2e_wait_field 2 3 5 '$E003'
e2e_keys Down Down
e2e_wait_field 2 3 5 '$E006'
e2e_keys Up
e2e_wait_field 2 3 5 '$E005'
# A page down goes past the listed lines into the code ahead (the twelfth
# instruction after $E006: $E015 on are $00s, a byte each), a page up comes
# back 13 lines.
e2e_keys PageDown
e2e_wait_field 2 3 5 '$E018'
e2e_keys PageUp
e2e_wait_field 2 3 5 '$E005'
e2e_keys PageUp  # stops at the first line
e2e_wait_field 2 3 5 '$E000'
[ "$(memory_first)" = '$0000' ] || e2e_fail "the code keys moved the memory window: \"$(e2e_row 2)\""

e2e_keys C-Down
e2e_wait_field 2 47 5 '$0001'
e2e_keys C-PageDown
e2e_wait_field 2 47 5 '$000E'
e2e_keys C-PageUp C-PageUp
e2e_wait_field 2 47 5 '$FFF4'
e2e_keys C-Up
e2e_wait_field 2 47 5 '$FFF3'
[ "$(code_first)" = '$E000' ] || e2e_fail "the memory keys moved the code window: \"$(e2e_row 2)\""
[ "$(e2e_field 16 5 5)" = '$E006' ] || e2e_fail "PC changed: \"$(e2e_field 16 5 5)\""
[ "$(e2e_field 16 35 14)" = "$(printf '%-14s' 7)" ] || e2e_fail "cycles changed: \"$(e2e_field 16 35 14)\""
e2e_expect_quiet
e2e_pass
