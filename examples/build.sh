#!/bin/sh
# Rebuilds sum.s19 from sum.s (needs the m68hc11 binutils).
set -e
cd "$(dirname "$0")"
m68hc11-as -o sum.o sum.s
m68hc11-ld -T example.ld -o sum.elf sum.o
m68hc11-objcopy -O srec sum.elf sum.s19
m68hc11-nm -n sum.elf
rm -f sum.o sum.elf
