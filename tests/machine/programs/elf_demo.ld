/* The ELF test program: code and a table in ROM, .data in RAM at $0000
   with its image in ROM after the table, .ramdata and .bss in RAM from
   $0080 (one segment: its bytes, then zeros). */
OUTPUT_FORMAT("elf32-m68hc11")
OUTPUT_ARCH(m68hc11)
ENTRY(start)
MEMORY
{
  ram (rwx)  : ORIGIN = 0x0000, LENGTH = 0x0080
  zram (rwx) : ORIGIN = 0x0080, LENGTH = 0x0080
  rom (rx)   : ORIGIN = 0xE000, LENGTH = 0x1000
}
SECTIONS
{
  .text : { *(.text) _etext = .; } > rom
  .rodata : { *(.rodata) } > rom
  .data : { *(.data) } > ram AT> rom
  .ramdata : { *(.ramdata) } > zram
  .bss : { *(.bss) } > zram
  __bss_size = SIZEOF(.bss);
}
