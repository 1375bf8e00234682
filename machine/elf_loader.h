// ELF executables as programs: what the GNU linker for the 68HC11
// (m68hc11-ld) writes, a 32-bit big-endian ELF file for machine 70. Its
// loadable segments go into the memory image as S1 records do, and its
// entry point is the program's start as an S9 record's address is.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "machine/s19_loader.h"

// Whether the bytes start with ELF's magic number, 7F 'E' 'L' 'F': such a
// file is read as ELF whatever its name, and never as S-records.
bool is_elf(const char* data, size_t size);

// One PT_LOAD segment: `file_size` bytes from `offset` of the file go to
// `address` (its physical address, where m68hc11-objcopy puts them in an
// S19 too), then `zero_size` zero bytes. The zeros are there only when the
// segment runs where it loads (physical and virtual address equal): a
// segment loaded in one place to run in another (initialised data kept in
// ROM) is an image the program's start-up code copies, and its zero part
// (the .bss) is that code's to clear.
struct ElfSegment {
  uint32_t offset = 0;
  uint16_t address = 0;
  uint32_t file_size = 0;
  uint32_t zero_size = 0;
};

// A file that read_elf_program accepted: where everything is, every offset
// and size already checked against the file.
struct ElfProgram {
  uint16_t entry = 0;
  std::vector<ElfSegment> segments;  // in the order of the program headers
  // The first SHT_SYMTAB section and the string table it links to; none in
  // a stripped file.
  bool has_symbols = false;
  uint32_t symtab_offset = 0, symtab_count = 0;
  uint32_t strtab_offset = 0, strtab_size = 0;
};

// Checks every header field the loader and the symbol reader use (magic,
// class, byte order, versions, type, machine, header sizes, the program and
// section header tables, each segment and the symbol table inside the file,
// without overflow): true with the layout, or false with what is wrong in
// `error`, such as "damaged ELF file: segment 2 runs past the end of the
// file". Nothing is touched either way.
bool read_elf_program(const char* data, size_t size, ElfProgram& program, std::string& error);

// The file checked, then its segments into the memory image. The load's
// report is an S19Load as S1 records would give it: `elf` set, `written`
// and `unmapped` the segments' bytes, `s9_address` the entry point
// (`has_s9` set). A file refused (`ok` false, the reason in `error`) has
// written nothing.
S19Load load_elf_bytes(const char* data, size_t size);

// A program of either kind, told apart by its content: ELF by its magic
// number, anything else as S-records (load_s19_bytes, unchanged).
S19Load load_program_bytes(const char* data, size_t size);
// read_program_file, then load_program_bytes.
S19Load load_program_file(const char* path);
