#!/bin/bash
# zorbu in a real terminal (tmux): it takes the terminal over, shows its
# screen, survives input, tells a too-small terminal to grow and resumes when
# it does, and gives the terminal back when a signal ends it.
# usage: startup_test.sh <path-to-zorbu> <source-dir>
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2"

# The main screen of a fresh start: the menu bar, the frame and the three
# window titles, as box-drawing characters.
expect_main_screen() {
  e2e_wait_for " CODE "
  e2e_expect_row 0 "File"
  e2e_expect_row 0 "Setup"
  e2e_expect_row 0 "Pins/interrupts"
  local row1 row15 row23
  row1=$(e2e_row 1)
  row15=$(e2e_row 15)
  row23=$(e2e_row 23)
  [[ "$row1" == ┌* && "$row1" == *┐ ]] || e2e_fail "row 1 is not the top of the frame: \"$row1\""
  [[ "${row1:45:1}" == ┬ ]] || e2e_fail "no ┬ at column 45 of row 1: \"$row1\""
  [[ "${row1:20:6}" == " CODE " ]] || e2e_fail "\" CODE \" not at column 20: \"$row1\""
  [[ "${row1:60:8}" == " MEMORY " ]] || e2e_fail "\" MEMORY \" not at column 60: \"$row1\""
  [[ "$row15" == ├* && "$row15" == *┤ ]] || e2e_fail "row 15 is not the middle of the frame: \"$row15\""
  [[ "${row15:34:11}" == " REGISTERS " ]] || e2e_fail "\" REGISTERS \" not at column 34: \"$row15\""
  [[ "${row15:45:1}" == ┴ ]] || e2e_fail "no ┴ at column 45 of row 15: \"$row15\""
  [[ "$row23" == └──* && "$row23" == *┘ ]] || e2e_fail "row 23 is not the bottom of the frame: \"$row23\""
  [[ "$(e2e_row 17)" == *"µs:"* ]] || e2e_fail "no µs: on row 17: \"$(e2e_row 17)\""
}

# The title box waits for its OK over the main screen (drawn in the same
# frame); Enter dismisses it.
dismiss_title() {
  e2e_wait_for " CODE "
  e2e_wait_for "[OK]"
  e2e_keys Enter
  e2e_wait_gone "[OK]"
}

expect_taken() {
  e2e_wait_flag alternate_on 1
  e2e_wait_flag mouse_sgr_flag 1
  e2e_wait_flag mouse_button_flag 1
  e2e_wait_flag cursor_flag 0
}

# ---- without a terminal: a clear message and status 1 ----
message=$("$E2E_ZORBU" </dev/null 2>&1 >/dev/null)
status=$?
[ "$status" = 1 ] || e2e_fail "without a terminal zorbu exited with status $status"
[[ "$message" == *"must both be a terminal"* ]] || e2e_fail "unclear message without a terminal: \"$message\""

# ---- 80 x 25: the screen, input, a shrink and a grow, then SIGTERM ----
e2e_start 80 25
expect_taken
dismiss_title
expect_main_screen

# Keys and mouse reports of every kind leave it running and the screen whole.
e2e_keys Up Down PageUp PageDown BTab F10 Escape
e2e_mouse_press 70 24
e2e_mouse_drag 71 24
e2e_mouse_release 71 24
e2e_type "$(printf '\033[<64;3;3M\033[?1;2c\033[99~\033[<0;999;999M\033[<0;999;999m')"
e2e_keys Escape
# Input is taken in order: once the Modify menu that Alt+M opens after all of
# it shows and closes again, everything before it has been handled.
e2e_keys M-m
e2e_wait_for "reset Cycles"
e2e_keys Escape
e2e_wait_gone "reset Cycles"
[ -n "$(e2e_pid)" ] || e2e_fail "zorbu ended after input"
expect_main_screen

e2e_resize 60 20
e2e_wait_for "at least 80 x 25"
e2e_wait_for "This one is 60 x 20."
e2e_resize 79 25
e2e_wait_for "This one is 79 x 25."
e2e_resize 80 25
e2e_wait_gone "at least 80 x 25"
expect_main_screen
# Larger than needed: the screen stays at the top left. Grown from too small,
# so that the message going proves the new size was taken.
e2e_resize 60 20
e2e_wait_for "This one is 60 x 20."
e2e_resize 100 30
e2e_wait_gone "at least 80 x 25"
expect_main_screen

e2e_signal TERM
e2e_wait_exit
[ "$E2E_STATUS" = 143 ] || e2e_fail "after SIGTERM the exit status is $E2E_STATUS, not 143"
e2e_expect_restored
e2e_expect_quiet
e2e_stop

# ---- started too small: the message, then the screen once grown; Ctrl+C ----
e2e_start 60 20
e2e_wait_for "at least 80 x 25"
e2e_wait_for "This one is 60 x 20."
e2e_resize 80 25
e2e_wait_gone "at least 80 x 25"
# This time the title box goes by a mouse click on its button.
e2e_wait_for "[OK]"
read -r col row < <(e2e_find "[OK]")
e2e_click $((col + 1)) "$row"
e2e_wait_gone "[OK]"
expect_main_screen
# Ctrl+C at the keyboard is SIGINT (the terminal keeps its interrupt key).
e2e_keys C-c
e2e_wait_exit
[ "$E2E_STATUS" = 130 ] || e2e_fail "after Ctrl+C the exit status is $E2E_STATUS, not 130"
e2e_expect_restored
e2e_expect_quiet
e2e_stop

# ---- xterm-256color: SIGHUP while too small ----
E2E_TERM=xterm-256color
e2e_start_main 80 25
expect_taken
expect_main_screen
e2e_resize 40 10
e2e_wait_for "Please make it larger."
e2e_signal HUP
e2e_wait_exit
[ "$E2E_STATUS" = 129 ] || e2e_fail "after SIGHUP the exit status is $E2E_STATUS, not 129"
e2e_expect_restored
e2e_expect_quiet
e2e_stop

# ---- the Linux console's terminal type in a plain C locale: 8 colours and
# ASCII stand-ins for the frame; SIGQUIT ----
E2E_TERM=linux E2E_LANG=C
e2e_start 80 25
e2e_wait_flag mouse_sgr_flag 1
e2e_wait_flag cursor_flag 0
dismiss_title
row1=$(e2e_row 1)
[[ "$row1" == "+-------------------"" CODE "* && "$row1" == *"+" ]] ||
  e2e_fail "row 1 is not an ASCII frame: \"$row1\""
[[ "${row1:45:1}" == "+" ]] || e2e_fail "no + at column 45 of row 1: \"$row1\""
[[ "$(e2e_row 2)" == "|"*"^"*"^" ]] || e2e_fail "row 2 has no | frame and ^ arrows: \"$(e2e_row 2)\""
[[ "$(e2e_row 17)" == *"us:"* ]] || e2e_fail "no us: on row 17: \"$(e2e_row 17)\""
e2e_signal QUIT
e2e_wait_exit
[ "$E2E_STATUS" = 131 ] || e2e_fail "after SIGQUIT the exit status is $E2E_STATUS, not 131"
e2e_expect_restored
e2e_expect_quiet
e2e_stop

e2e_pass
