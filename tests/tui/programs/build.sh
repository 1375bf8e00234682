#!/bin/sh
# Rebuilds the S19 files of the test programs from their sources (code at
# $E000, entry _start, a .vectors section from $FFF2, the IRQ vector), in
# this folder or in the folder given. The tests use
# the checked-in S19 files and never need the assembler.
set -e
cd "${1:-$(dirname "$0")}"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for src in *.s; do
  name=${src%.s}
  m68hc11-as -o "$tmp/$name.o" "$src"
  m68hc11-ld -Ttext 0xE000 --section-start=.vectors=0xFFF2 -e _start -o "$tmp/$name.elf" "$tmp/$name.o"
  m68hc11-objcopy -O srec "$tmp/$name.elf" "$tmp/$name.s19"
  # The header record names the temporary file; keep only the data and end.
  grep -v '^S0' "$tmp/$name.s19" > "$name.s19"
done
