#!/bin/bash
# An ELF program from the linker, loaded from the command line: it starts at
# its entry point (the start PC box offers it), and the CODE window names the
# subroutine being stepped once the program reaches it.
set -u

. "$(dirname "$0")/lib.sh"

e2e_init "$1" "$2"
elf=$(dirname "$E2E_ZORBU")/elf_programs/elf_demo.elf
if [ ! -f "$elf" ]; then
  echo "SKIP: no linked ELF program at $elf (the m68hc11 binutils were not found)"
  exit 77
fi
cp "$elf" "$E2E_WORK/demo.elf" || e2e_fail "cannot copy the program"

E2E_ARGS=(demo.elf)
e2e_start_main
e2e_wait_for "Enter: \$E006 (ELF entry)"
e2e_keys Enter
e2e_wait_gone "Enter new PC value:"
e2e_wait_field 16 5 5 '$E006'
e2e_expect_row 2 'start:'
e2e_capture | grep -qF 'delay:' && e2e_fail "delay is named before the program reaches it"

# LDS, LDAA table, ADDA scratch, JSR delay: the fourth step enters delay.
e2e_keys Space Space Space
e2e_wait_field 16 5 5 '$E00F'
e2e_capture | grep -F 'JSR $E000' | grep -qF -- '-> delay' || e2e_fail "the call does not name its target"
e2e_keys Space
e2e_wait_field 16 5 5 '$E000'
row=$(e2e_capture | grep -F '$E000 LDAB #$03') || e2e_fail "no line of delay's first instruction"
grep -qF 'delay:' <<<"$row" || e2e_fail "delay's line is not named: $row"

e2e_exit_by_menu
e2e_pass
