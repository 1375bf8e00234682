/* The benchmark programs: code in the ROM of the default chip (MC68HC711E9,
   single chip) at $E000, or in its RAM at $0100 (section .ramtext), the
   vector table at $FFC0. */
MEMORY {
  ram (rwx)   : ORIGIN = 0x0100, LENGTH = 0x100
  rom (rx)    : ORIGIN = 0xE000, LENGTH = 0x1FC0
  vectors (r) : ORIGIN = 0xFFC0, LENGTH = 0x40
}
SECTIONS {
  .ramtext : { *(.ramtext) } > ram
  .text : { *(.text) } > rom
  .vectors : { *(.vectors) } > vectors
}
