#!/bin/bash
# End to end: start zorbu, dismiss the title, load tests/tui/programs/count.s19
# with F2, start it at $E000 and step it with Space and F4, reading PC, ACCA,
# the CCR bits and the cycle count off the screen after every step.
#
#   bash load_step_test.sh <path-to-zorbu> <source-dir>
set -u

. "$(dirname "$0")/lib.sh"

e2e_init "$1" "$2"
cp "$E2E_SRC/tests/tui/programs/count.s19" "$E2E_WORK/count.s19" || e2e_fail "no test program"

e2e_start
e2e_wait_for "ZORBU - 3.1"
e2e_keys Enter
e2e_wait_gone "ZORBU - 3.1"
e2e_wait_for " REGISTERS "

e2e_load count.s19 '$E000'
e2e_wait_field 16 35 1 '0'
# The first instruction is listed and highlighted in the code window.
[ "$(e2e_field 2 3 5)" = '$E000' ] || e2e_fail "the code window does not list \$E000 first"

# key, then PC, ACCA as "$xx (d)", the eight CCR bits SXHINZVC and the cycles.
steps=(
  "Space \$E003 \$00_(0) 01010000 3"
  "F4    \$E005 \$03_(3) 01010000 5"
  "Space \$E006 \$03_(3) 01010100 7"
  "F4    \$E007 \$03_(3) 01010000 9"
  "Space \$E008 \$02_(2) 01010000 11"
  "F4    \$E006 \$02_(2) 01010000 14"
  "Space \$E007 \$02_(2) 01010000 16"
  "Space \$E008 \$01_(1) 01010000 18"
  "F4    \$E006 \$01_(1) 01010000 21"
  "Space \$E007 \$01_(1) 01010000 23"
  "F4    \$E008 \$00_(0) 01010100 25"
  "Space \$E00A \$00_(0) 01010100 28"
  "F4    \$E00C \$00_(0) 01010100 31"
  "Space \$E00F \$00_(0) 01010000 34"
  "F4    \$E013 \$00_(0) 01010000 40"
  "Space \$E014 \$03_(3) 01010000 42"
  "F4    \$E011 \$03_(3) 01010000 47"
  "Space \$E011 \$03_(3) 01010000 50"
)
n=0
for step in "${steps[@]}"; do
  read -r key pc acca ccr cycles <<<"$step"
  n=$((n + 1))
  e2e_keys "$key"
  # The cycle count changes on every step: once it shows, the rest is drawn.
  e2e_wait_field 16 35 14 "$(printf '%-14s' "$cycles")"
  [ "$(e2e_field 16 5 5)" = "$pc" ] || e2e_fail "step $n ($key): PC reads \"$(e2e_field 16 5 5)\", expected $pc"
  [ "$(e2e_field 20 7 13)" = "$(printf '%-13s' "${acca/_/ }")" ] ||
    e2e_fail "step $n ($key): ACCA reads \"$(e2e_field 20 7 13)\", expected ${acca/_/ }"
  [ "$(e2e_field 16 17 8)" = "$ccr" ] || e2e_fail "step $n ($key): CCR reads \"$(e2e_field 16 17 8)\", expected $ccr"
done

# The subroutine returned: the stack pointer is back at $01FF; INX holds $1234.
[ "$(e2e_field 18 5 5)" = '$01FF' ] || e2e_fail "SP reads \"$(e2e_field 18 5 5)\""
[ "$(e2e_field 21 30 5)" = '$1234' ] || e2e_fail "INX reads \"$(e2e_field 21 30 5)\""
e2e_pass
