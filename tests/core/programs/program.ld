/* Test programs: code and tables from $2000 (external RAM in expanded mode). */
OUTPUT_FORMAT("elf32-m68hc11")
OUTPUT_ARCH(m68hc11)
ENTRY(_start)
MEMORY
{
  ram (rwx) : ORIGIN = 0x2000, LENGTH = 0x1000
}
SECTIONS
{
  .text : { *(.text) *(.data) } > ram
}
