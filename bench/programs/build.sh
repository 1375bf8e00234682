#!/bin/sh
# Rebuilds the S19 files and symbol lists of the benchmark programs from their
# sources, and the port set portb.ports (port B's output linked "Verbose" to
# portb.out) that port.s19 runs with. The benchmarks read the checked-in
# files and never need the assembler.
set -e
cd "$(dirname "$0")"
for src in busy alu memory interrupt port short long ram calls; do
  m68hc11-as -o "$src.o" "$src.s"
  m68hc11-ld -T bench.ld -o "$src.elf" "$src.o"
  m68hc11-objcopy -O srec "$src.elf" "$src.s19"
  m68hc11-nm -n "$src.elf" | grep -v " [aA] " > "$src.sym"
  rm -f "$src.o" "$src.elf"
done

# A saved port set: five 86-byte records (ports A, B, C, D, E), little-endian:
# address, input name (13), input stream (4), input method, input interval,
# input range (2 floats), output name (13), output stream (4), output method,
# output interval, output range, six time fields. Every method 0 ("Verbose"),
# the default intervals and ranges; only port B has a file, its output.
name() { printf '%s' "$1"; head -c $((13 - ${#1})) /dev/zero; }
record() {  # address-byte output-name
  printf "\\$(printf '%03o' "$1")\\000"
  name none; head -c 4 /dev/zero; printf '\000'
  printf '\027\267\321\070'                    # 0.0001
  printf '\027\267\321\070\157\022\003\072'    # 0.0001, 0.0005
  name "$2"; head -c 4 /dev/zero; printf '\000'
  printf '\000\000\200\077'                    # 1.0
  printf '\000\000\200\077\000\000\240\100'    # 1.0, 5.0
  head -c 24 /dev/zero
}
{ record 0 none; record 4 portb.out; record 3 none; record 8 none; record 10 none; } > portb.ports
test "$(wc -c < portb.ports)" -eq 430
