#!/bin/sh
# Rebuilds the S19 files of the runner tests from their sources. The tests
# read the checked-in S19 files and never need the assembler. nos1.s19 is
# written by hand: an S0 header and an S9 end record, no S1 data.
set -e
cd "$(dirname "$0")"
for src in trace mix halt warn busy timer zerovec monitor long_run selfmod profile; do
  m68hc11-as -o "$src.o" "$src.s"
  m68hc11-ld -T runner.ld -o "$src.elf" "$src.o"
  m68hc11-objcopy -O srec "$src.elf" "$src.s19"
  m68hc11-nm -n "$src.elf" | grep -v " [aA] " > "$src.sym"
  rm -f "$src.o" "$src.elf"
done
