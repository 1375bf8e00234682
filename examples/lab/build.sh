#!/bin/sh
# Rebuilds the S19 files of the lab programs from their sources. The lab
# programs are linked as the course's boards link them: the m68hc11elfb
# emulation, whose script takes the memory banks from memory.x (code and
# data from $2000), the S9 record giving the entry _start, no reset vector.
# monitor.s is the ROM at $E000 with its vectors from $FFF6. The tests read
# the checked-in S19 and symbol files and never need the assembler.
set -e
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for src in *.s; do
  name=${src%.s}
  m68hc11-as -o "$tmp/$name.o" "$src"
  if [ "$name" = monitor ]; then
    m68hc11-ld -Ttext 0xE000 --section-start=.vectors=0xFFF6 -e _start -o "$tmp/$name.elf" "$tmp/$name.o"
  else
    # (the default script also names an eeprom bank, which memory.x leaves out)
    m68hc11-ld -m m68hc11elfb -L . -o "$tmp/$name.elf" "$tmp/$name.o" 2>/dev/null
  fi
  m68hc11-objcopy -O srec "$tmp/$name.elf" "$tmp/$name.s19"
  grep -v '^S0' "$tmp/$name.s19" > "$name.s19"
  m68hc11-nm -n "$tmp/$name.elf" | grep -v " [aA] " | grep -v " __" > "$name.sym"
done
