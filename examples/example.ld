/* zorbu-run's example: code in the ROM of the default chip, reset vector. */
MEMORY {
  rom (rx)    : ORIGIN = 0xE000, LENGTH = 0x1FC0
  vectors (r) : ORIGIN = 0xFFFE, LENGTH = 2
}
SECTIONS {
  .text : { *(.text) } > rom
  .vectors : { *(.vectors) } > vectors
}
