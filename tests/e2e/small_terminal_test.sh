#!/bin/bash
# End to end: while the terminal is smaller than 80 x 25 only the "too small"
# message shows, and keys and clicks typed at it do nothing: a Space or F4
# does not step the loaded program, a right click opens no register edit, and
# an Enter does not close the file name box that was open under the message.
# Grown back, the screen is as it was and the keys work again.
#
#   bash small_terminal_test.sh <path-to-zorbu> <source-dir>
set -u

. "$(dirname "$0")/lib.sh"

# shrink: to 60 x 20, once the message says so.
shrink() {
  e2e_resize 60 20
  e2e_wait_for "This one is 60 x 20."
}

# grow: first to another small size, so that zorbu has taken everything typed
# at 60 x 20 before it sees a screen that fits (the resize is handled before
# input that was already waiting), then back to 80 x 25.
grow() {
  sleep 0.3
  e2e_resize 61 20
  e2e_wait_for "This one is 61 x 20."
  e2e_resize 80 25
  e2e_wait_gone "at least 80 x 25"
  e2e_wait_for " REGISTERS "
}

e2e_init "$1" "$2"
cp "$E2E_SRC/tests/tui/programs/count.s19" "$E2E_WORK/count.s19" || e2e_fail "no test program"

e2e_start_main
e2e_load count.s19 '$E000'
e2e_wait_field 16 35 14 "$(printf '%-14s' 0)"

# ---- the main loop: steps and a register edit typed blind ----
shrink
e2e_keys Space Enter F4 Space
e2e_right_click 5 16  # on PC: would open its input field
e2e_type ' '
grow
[ "$(e2e_field 16 5 5)" = '$E000' ] || e2e_fail "PC moved while too small: \"$(e2e_field 16 5 5)\""
[ "$(e2e_field 16 35 14)" = "$(printf '%-14s' 0)" ] ||
  e2e_fail "cycles counted while too small: \"$(e2e_field 16 35 14)\""
[ "$(e2e_field 2 3 5)" = '$E000' ] || e2e_fail "the code window changed: \"$(e2e_row 2)\""

# Normal input again: one Space is one step (LDS #$01FF, 3 cycles).
e2e_keys Space
e2e_wait_field 16 35 14 "$(printf '%-14s' 3)"
[ "$(e2e_field 16 5 5)" = '$E003' ] || e2e_fail "Space did not step: PC \"$(e2e_field 16 5 5)\""

# ---- a box left open: a name and Enter typed blind do not reach it ----
e2e_keys F2
e2e_wait_for "Enter filename:"
shrink
e2e_type 'nothere.s19'
e2e_keys Enter
grow
e2e_wait_for "Enter filename:"
read -r col row < <(e2e_find "Enter filename:")
[[ "$(e2e_row "$row")" != *nothere* ]] ||
  e2e_fail "the name typed while too small reached the box: \"$(e2e_row "$row")\""
# The box takes what is typed now.
e2e_type 'count.s19'
e2e_keys Enter
e2e_wait_for "Enter new PC value:"
e2e_type '$E000'
e2e_keys Enter
e2e_wait_gone "Enter new PC value:"
e2e_wait_field 16 5 5 '$E000'
e2e_keys F4
e2e_wait_field 16 35 14 "$(printf '%-14s' 3)"
[ "$(e2e_field 16 5 5)" = '$E003' ] || e2e_fail "F4 did not step: PC \"$(e2e_field 16 5 5)\""
e2e_expect_quiet
e2e_pass
