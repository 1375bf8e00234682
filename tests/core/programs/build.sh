#!/bin/sh
# Rebuilds the S19 of every test program in this folder with binutils-m68hc1x
# (m68hc11-as, m68hc11-ld, m68hc11-objcopy). The S19 files are checked in;
# the tests never run the assembler.
set -e
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for src in *.s; do
  name=${src%.s}
  m68hc11-as -o "$tmp/$name.o" "$src"
  m68hc11-ld -T program.ld -o "$tmp/$name.elf" "$tmp/$name.o"
  m68hc11-objcopy -O srec "$tmp/$name.elf" "$name.s19"
  echo "built $name.s19"
done
