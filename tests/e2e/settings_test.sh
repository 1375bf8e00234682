#!/bin/bash
# The settings file ZORBU.CFG in a real terminal: written with the defaults
# on a first start, read on the next (a colour and expanded mode in force),
# written by the colour dialog's OK, and a start that cannot create it ends
# with status 1, its message and the terminal given back.
# usage: settings_test.sh <path-to-zorbu> <source-dir>
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2"

CFG=$E2E_WORK/ZORBU.CFG

# The pane with its colours (SGR sequences), all rows.
capture_colours() { _e2e_tmux capture-pane -p -e -t "$E2E_SESSION" 2>/dev/null; }

# The settings file's bytes as decimal numbers on one line.
cfg_bytes() { od -An -v -tu1 "$CFG" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }

# write_cfg N...: the settings file from decimal byte values.
write_cfg() {
  local b out=""
  for b in "$@"; do out+=$(printf '\\%03o' "$b"); done
  printf "$out" >"$CFG"
}

DEFAULTS="7 0 4 2 1 15 2 14 0 4 15 2 15 4 2 15 0 14 4 14 14 4 14 4 5 1 1 2 0 39"
# In the xterm palette the text-mode colours are exact: blue (1) is 19,
# cyan (3) is 37, red (4) is 124.
BLUE_BG="48;5;19m"
CYAN_BG="48;5;37m"
RED_BG="48;5;124m"

# ---- first start: the defaults are written, the screen is blue ----
e2e_start_main
[ -f "$CFG" ] || e2e_fail "no ZORBU.CFG after the first start"
[ "$(cfg_bytes)" = "$DEFAULTS" ] || e2e_fail "ZORBU.CFG holds \"$(cfg_bytes)\", not the defaults"
capture_colours | grep -qF "$BLUE_BG" || e2e_fail "no blue screen background"
e2e_expect_row 17 'PORTB: $'

# ---- the colour dialog: "5" three times, then OK by Enter ----
e2e_keys M-o
e2e_wait_for "tOggle code display"
e2e_keys c
e2e_wait_for "5> Screen background"
e2e_type 555
e2e_keys Enter
e2e_wait_gone "5> Screen background"
expected=$(echo "$DEFAULTS" | awk '{ $5 = 4; print }')
[ "$(cfg_bytes)" = "$expected" ] || e2e_fail "after OK ZORBU.CFG holds \"$(cfg_bytes)\", not \"$expected\""
capture_colours | grep -qF "$RED_BG" || e2e_fail "the screen was not redrawn in red"
capture_colours | grep -qF "$BLUE_BG" && e2e_fail "blue is still on the screen"
e2e_expect_row 0 "Options"
e2e_signal TERM
e2e_wait_exit
e2e_expect_quiet
e2e_stop

# ---- the next start reads it; Setup, Mode, EXPANDED; Save settings;
# File, eXit ----
e2e_start_main
capture_colours | grep -qF "$RED_BG" || e2e_fail "the saved red background is not in force"
e2e_expect_row 17 'PORTB: $'
e2e_keys M-s
e2e_wait_for "cRystal freq"
e2e_keys m
e2e_wait_for "SINGLE CHIP"
e2e_keys Down Down Enter
e2e_wait_gone "SINGLE CHIP"
e2e_wait_for "PORTB: XXX XXXXX"
e2e_keys M-s
e2e_wait_for "Save settings"
e2e_keys s
e2e_wait_gone "Save settings"
expected=$(echo "$DEFAULTS" | awk '{ $5 = 4; $26 = 3; print }')
[ "$(cfg_bytes)" = "$expected" ] || e2e_fail "after Save settings ZORBU.CFG holds \"$(cfg_bytes)\", not \"$expected\""
e2e_keys F10
e2e_wait_for "Print code buffer to file"
e2e_keys x
e2e_wait_exit
[ "$E2E_STATUS" = 0 ] || e2e_fail "File, eXit ended with status $E2E_STATUS"
e2e_expect_restored
e2e_expect_quiet
e2e_stop

# ---- and the next start is in expanded mode ----
e2e_start_main
e2e_wait_for "PORTB: XXX XXXXX"
e2e_expect_row 18 "PORTC: XXX XXXXX"
capture_colours | grep -qF "$RED_BG" || e2e_fail "the red background is not in force"
e2e_signal TERM
e2e_wait_exit
e2e_stop

# ---- a file of another run: cyan screen, expanded mode ----
write_cfg 7 0 4 2 3 15 2 14 0 4 15 2 15 4 2 15 0 14 4 14 14 4 14 4 5 3 1 2 0 39
e2e_start_main
capture_colours | grep -qF "$CYAN_BG" || e2e_fail "the cyan background of the file is not in force"
capture_colours | grep -qF "$BLUE_BG" && e2e_fail "the default blue is on the screen"
e2e_expect_row 17 "PORTB: XXX XXXXX"
e2e_expect_row 18 "PORTC: XXX XXXXX"
e2e_expect_row 19 "PORTCL: XXX XXXXX"
e2e_expect_row 16 'PORTA: $'
[ "$(cfg_bytes)" = "7 0 4 2 3 15 2 14 0 4 15 2 15 4 2 15 0 14 4 14 14 4 14 4 5 3 1 2 0 39" ] ||
  e2e_fail "reading the file changed it: \"$(cfg_bytes)\""
e2e_signal TERM
e2e_wait_exit
e2e_expect_quiet
e2e_stop

# ---- a damaged file: short, colours above 15, no such chip, mode or crystal ----
write_cfg 200 16 4 2 3 15 2 14 0 4 15 2 15 4 2 15 0 14 4 14 14 4 14 4 9 7
e2e_start_main
e2e_wait_for "PORTB:"
[ -n "$(e2e_pid)" ] || e2e_fail "zorbu ended on a damaged settings file"
e2e_keys Space F4
e2e_signal TERM
e2e_wait_exit
[ "$E2E_STATUS" = 143 ] || e2e_fail "after SIGTERM the status is $E2E_STATUS"
e2e_expect_quiet
e2e_stop

# ---- the file cannot be created: a directory of its name ----
rm -f "$CFG"
mkdir "$CFG"
e2e_start
e2e_wait_exit
[ "$E2E_STATUS" = 1 ] || e2e_fail "the exit status is $E2E_STATUS, not 1"
e2e_capture | grep -qxF "Unable to create file ZORBU.CFG" ||
  e2e_fail "no \"Unable to create file ZORBU.CFG\" line on the terminal"
e2e_expect_restored
e2e_expect_quiet
e2e_stop

e2e_pass
