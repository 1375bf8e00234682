/* The test programs of the headless runner: code in the ROM of the default
   chip (MC68HC711E9, single chip), the vector table at $FFC0; `.ram` goes to
   internal RAM at $0000 and `.ext` to $8000, where the single-chip map has no
   memory. */
MEMORY {
  ram (rwx)   : ORIGIN = 0x0000, LENGTH = 0x0100
  ext (rx)    : ORIGIN = 0x8000, LENGTH = 0x1000
  rom (rx)    : ORIGIN = 0xE000, LENGTH = 0x1FC0
  vectors (r) : ORIGIN = 0xFFC0, LENGTH = 0x40
}
SECTIONS {
  .ram : { *(.ram) } > ram
  .ext : { *(.ext) } > ext
  .text : { *(.text) } > rom
  .vectors : { *(.vectors) } > vectors
}
