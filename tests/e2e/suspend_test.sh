#!/bin/bash
# End to end: zorbu suspended and resumed from a job-control shell, as a
# full-screen program should be. Ctrl+Z and a SIGTSTP from outside give the
# terminal back while zorbu is stopped (the shell's screen, its modes, no
# mouse reporting, the cursor shown, the shell usable); fg takes it again and
# redraws everything, and the keys and the mouse work. A SIGSTOP, which no
# program sees, is mended on the continue. At the end File, eXit leaves the
# terminal as the shell had it.
#
#   bash suspend_test.sh <path-to-zorbu> <source-dir>
set -u

. "$(dirname "$0")/lib.sh"

# zorbu's process state letter (T while stopped).
state() { ps -o stat= -p "$1" 2>/dev/null | cut -c1; }

wait_state() {
  local pid=$1 want=$2 deadline=$(($(date +%s) + E2E_TIMEOUT))
  until [ "$(state "$pid")" = "$want" ]; do
    [ "$(date +%s)" -ge "$deadline" ] && e2e_fail "zorbu is in state \"$(state "$pid")\", expected $want"
    sleep 0.05
  done
}

# While zorbu is stopped: the terminal is the shell's again.
expect_given_back() {
  wait_state "$1" T
  e2e_wait_flag alternate_on 0
  e2e_wait_for 'e2e$'
  [ "$(e2e_flag mouse_any_flag)" = 0 ] || e2e_fail "mouse motion reporting left on while stopped"
  [ "$(e2e_flag mouse_button_flag)" = 0 ] || e2e_fail "mouse button reporting left on while stopped"
  [ "$(e2e_flag mouse_standard_flag)" = 0 ] || e2e_fail "mouse reporting left on while stopped"
  [ "$(e2e_flag mouse_sgr_flag)" = 0 ] || e2e_fail "SGR mouse reporting left on while stopped"
  [ "$(e2e_flag cursor_flag)" = 1 ] || e2e_fail "the cursor is hidden while stopped"
  [ "$(e2e_tty_modes)" = "$shell_modes" ] || e2e_fail "the terminal modes are not the shell's while stopped"
  e2e_type "echo \"still here \$((40 + $2))\""
  e2e_keys Enter
  e2e_wait_for "still here $((40 + $2))"
}

# After fg: zorbu's screen in full, the mouse reported, and input working.
expect_taken_again() {
  wait_state "$1" S
  e2e_wait_flag alternate_on 1
  e2e_wait_flag mouse_sgr_flag 1
  e2e_wait_for " REGISTERS "
  e2e_wait_field 16 5 5 '$E000'
  [ "$(e2e_tty_modes)" != "$shell_modes" ] || e2e_fail "the terminal still has the shell's modes"
  # Steps by key: INX, BRA (3 + 3 cycles); a click on the menu bar opens File.
  e2e_keys Space
  e2e_wait_field 16 5 5 '$E001'
  e2e_keys Space
  e2e_wait_field 16 5 5 '$E000'
  e2e_click 3 0
  e2e_wait_for "eXit"
  e2e_keys Escape
  e2e_wait_gone "eXit"
}

e2e_init "$1" "$2"
cp "$E2E_SRC/tests/e2e/programs/inx_loop.s19" "$E2E_WORK/loop.s19" || e2e_fail "no test program"

e2e_start_shell
shell_modes=$(e2e_tty_modes)
e2e_shell_zorbu
e2e_keys Enter          # the title box
e2e_wait_gone "[OK]"
e2e_load loop.s19 '$E000'
pid=$(e2e_pid)
[ -n "$pid" ] || e2e_fail "no zorbu process"

# ---- Ctrl+Z, then fg ----
e2e_keys C-z
expect_given_back "$pid" 1
e2e_type fg
e2e_keys Enter
expect_taken_again "$pid"

# ---- SIGTSTP from outside, then fg ----
kill -TSTP "$pid"
expect_given_back "$pid" 2
e2e_type fg
e2e_keys Enter
expect_taken_again "$pid"

# ---- SIGSTOP, which zorbu cannot see; fg continues it ----
kill -STOP "$pid"
wait_state "$pid" T
e2e_wait_for 'e2e$'
stty -F "$(_e2e_tmux display-message -p -t "$E2E_SESSION" '#{pane_tty}')" sane  # what a shell may do meanwhile
e2e_type fg
e2e_keys Enter
expect_taken_again "$pid"

# ---- leave: the terminal as the shell had it ----
e2e_keys M-f
e2e_wait_for "eXit"
e2e_type x
e2e_shell_wait_exit
[ "$E2E_STATUS" = 0 ] || e2e_fail "zorbu exited with status $E2E_STATUS"
[ "$(e2e_flag mouse_sgr_flag)" = 0 ] || e2e_fail "SGR mouse reporting left on after the exit"
[ "$(e2e_tty_modes)" = "$shell_modes" ] || e2e_fail "the terminal modes are not the shell's after the exit"
e2e_expect_quiet
e2e_pass
