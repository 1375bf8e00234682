#!/bin/sh
# Rebuilds the S19 of every test program in this folder: code at $E000 (ROM
# of the default chip), the vector table at $FFD6. Needs m68hc11-as, -ld and
# -objcopy; the tests only read the checked-in S19 files.
set -e
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for src in *.s; do
  name=${src%.s}
  m68hc11-as -o "$tmp/$name.o" "$src"
  m68hc11-ld -e start -Ttext=0xE000 --section-start=.vectors=0xFFD6 -o "$tmp/$name.elf" "$tmp/$name.o"
  m68hc11-objcopy -O srec "$tmp/$name.elf" "$name.s19"
  m68hc11-nm "$tmp/$name.elf" | sort > "$name.sym"
done
