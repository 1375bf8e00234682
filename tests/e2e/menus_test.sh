#!/bin/bash
# End to end: the menu bar by keyboard alone, then by mouse alone (typing only
# names and numbers). Load tests/e2e/programs/menus.s19, choose chip and mode,
# set a breakpoint in the Run menu's dialog, run to it and read the result in
# the memory window, raise IRQ from the Pins/interrupts menu and step into its
# handler, and leave through File, eXit with status 0 and the terminal
# restored.
#
#   bash menus_test.sh <path-to-zorbu> <source-dir>
set -u

. "$(dirname "$0")/lib.sh"

e2e_init "$1" "$2"
cp "$E2E_SRC/tests/e2e/programs/menus.s19" "$E2E_WORK/menus.s19" || e2e_fail "no test program"

# The end of a run at the breakpoint: PC, the current line and the count.
expect_at_breakpoint() {
  e2e_wait_field 16 5 5 '$E00C'
  e2e_wait_for '$E00C LDAB #$55'
  [ "$(e2e_field 2 47 15)" = '$0000  $64   (1' ] || e2e_fail "memory \$0000 reads \"$(e2e_field 2 47 15)\""
  e2e_expect_row 2 '(100)'
}

# Ports B and C (and PORTCL) as the register window shows them: "bus" when
# they serve as the external bus of the expanded mode (XXX XXXXX), "ports"
# when they are ports again (their values, $00 here). Port A stays a port.
expect_ports() {
  local row
  for row in 17 18 19; do
    if [ "$1" = bus ]; then
      e2e_wait_field "$row" 57 9 'XXX XXXXX'
    else
      e2e_wait_field "$row" 57 9 '$00 (0)  '
    fi
  done
  [ "$(e2e_field 16 57 9)" = '$00 (0)  ' ] || e2e_fail "PORTA reads \"$(e2e_field 16 57 9)\""
}

leave_by_file_exit() {
  e2e_wait_exit
  [ "$E2E_STATUS" = 0 ] || e2e_fail "File, eXit ended with status $E2E_STATUS"
  e2e_expect_restored
  e2e_expect_quiet
}

# ---- keyboard alone ----
e2e_start_main
e2e_load menus.s19 '$E000'

# Setup, Chip: the current chip carries the mark; Enter on MC68HC11E9, and
# the next time the list opens the mark is there (Escape closes it).
e2e_keys M-s
e2e_wait_for "cRystal freq"
e2e_keys c
e2e_wait_for "* MC68HC711E9"
e2e_keys Down Down Down Enter
e2e_wait_gone "MC68HC711E9"
e2e_keys M-s
e2e_wait_for "cRystal freq"
e2e_keys c
e2e_wait_for "MC68HC711E9"
[ "$(e2e_field 9 12 12)" = '* MC68HC11E9' ] || e2e_fail "MC68HC11E9 is not marked: \"$(e2e_row 9)\""
[ "$(e2e_field 10 12 13)" = '  MC68HC711E9' ] || e2e_fail "MC68HC711E9 is still marked: \"$(e2e_row 10)\""
e2e_keys Escape
e2e_wait_gone "MC68HC711E9"
# Setup, Mode: Down Down Enter on EXPANDED takes ports B and C for the bus;
# Enter on the first item, SINGLE CHIP, gives them back.
expect_ports ports
e2e_keys M-s
e2e_wait_for "cRystal freq"
e2e_keys m
e2e_wait_for "* SINGLE CHIP"
e2e_keys Down Down Enter
e2e_wait_gone "SINGLE CHIP"
expect_ports bus
e2e_keys M-s
e2e_wait_for "cRystal freq"
e2e_keys m
e2e_wait_for "* EXPANDED"
e2e_keys Enter
e2e_wait_gone "SINGLE CHIP"
expect_ports ports

# Run, edit Breakpoints: Tab to ADD, $E00C, Tab Tab to OK.
e2e_keys M-r
e2e_wait_for "edit Breakpoints"
e2e_keys b
e2e_wait_for "REMOVE"
e2e_keys Tab Enter
e2e_wait_for "Location:"
e2e_type '$E00C'
e2e_keys Enter
e2e_wait_gone "Location:"
e2e_wait_for '$E00C'
e2e_keys Tab Tab Enter
e2e_wait_gone "REMOVE"

# Run, Run: stops on the breakpoint's line, not yet executed.
e2e_keys M-r
e2e_wait_for "Animated run"
e2e_keys r
expect_at_breakpoint
e2e_wait_for 'B $E00C LDAB'

# Pins/interrupts, Irq: the next step ends in the handler.
e2e_keys M-p
e2e_wait_for "Strba (latch portcl)"
e2e_keys i
e2e_wait_gone "Strba (latch portcl)"
e2e_keys Space
e2e_wait_field 16 5 5 '$E012'
e2e_keys Space Space
e2e_wait_field 16 5 5 '$E016'
[ "$(e2e_field 4 47 10)" = '$0002  $77' ] || e2e_fail "memory \$0002 reads \"$(e2e_field 4 47 10)\""

# File, eXit.
e2e_keys F10
e2e_wait_for "Print code buffer to file"
e2e_keys x
leave_by_file_exit
e2e_stop

# ---- mouse alone ----
e2e_start_main
# File, Load.
e2e_click 3 0
e2e_wait_for "Print code buffer to file"
e2e_click 5 2
e2e_wait_for "Enter filename:"
e2e_type menus.s19
e2e_keys Enter
e2e_wait_for "Enter new PC value:"
e2e_type '$E000'
e2e_keys Enter
e2e_wait_field 16 5 5 '$E000'

# Setup, Mode, EXPANDED, then Setup, Mode, SINGLE CHIP.
e2e_click 11 0
e2e_wait_for "cRystal freq"
e2e_click 12 3
e2e_wait_for "* SINGLE CHIP"
e2e_click 14 8
e2e_wait_gone "SINGLE CHIP"
expect_ports bus
e2e_click 11 0
e2e_wait_for "cRystal freq"
e2e_click 12 3
e2e_wait_for "* EXPANDED"
e2e_click 14 6
e2e_wait_gone "SINGLE CHIP"
expect_ports ports

# Run, edit Breakpoints, ADD, OK.
e2e_click 38 0
e2e_wait_for "edit Breakpoints"
e2e_click 40 6
e2e_wait_for "REMOVE"
e2e_click 23 5
e2e_wait_for "Location:"
e2e_type '$E00C'
e2e_keys Enter
e2e_wait_gone "Location:"
e2e_wait_for '$E00C'
e2e_click 23 9
e2e_wait_gone "REMOVE"

# Run, Run.
e2e_click 38 0
e2e_wait_for "Animated run"
e2e_click 40 2
expect_at_breakpoint

# File, eXit.
e2e_click 3 0
e2e_wait_for "Print code buffer to file"
e2e_click 5 4
leave_by_file_exit
e2e_pass
