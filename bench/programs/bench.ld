/* The benchmark programs: code in the ROM of the default chip (MC68HC711E9,
   single chip) at $E000, the vector table at $FFC0. */
MEMORY {
  rom (rx)    : ORIGIN = 0xE000, LENGTH = 0x1FC0
  vectors (r) : ORIGIN = 0xFFC0, LENGTH = 0x40
}
SECTIONS {
  .text : { *(.text) } > rom
  .vectors : { *(.vectors) } > vectors
}
