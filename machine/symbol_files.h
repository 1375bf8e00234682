// The files that name a program's addresses, read into a SymbolTable: an
// ELF executable's own symbol table, an nm listing (`0000e00c t delay`, as
// m68hc11-nm prints it) and a GNU ld map file (m68hc11-ld -Map). Each takes
// the names of code and data: no absolute symbols (.equ constants), no
// section or file symbols, no undefined ones, no local labels the assembler
// makes (.L...), nothing above $FFFF.
//
// A map file lists only global names (and the linker script's `NAME = .`),
// so a program whose labels are all .global gives the same table from all
// three; its local labels come from the ELF file and nm only.
//
// Several names of one address are added in one order whatever the source:
// a name without a leading '_' before one with (the routine, not the
// linker's _etext), then global before local, then alphabetical.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "machine/elf_loader.h"
#include "machine/symbols.h"

// What reading a list of symbols gave.
struct SymbolRead {
  bool ok = false;  // false: nothing added; `error` says why
  std::string error;
  size_t taken = 0;  // the symbols the list gave (names already there included)
  // Lines of an nm listing that do not read as one (a line that is not
  // "ADDRESS TYPE NAME", "TYPE NAME" for an undefined symbol, or a "FILE:"
  // heading): skipped, counted, the first one's number kept.
  size_t bad_lines = 0;
  size_t first_bad_line = 0;
};

// The symbol table of an ELF file read_elf_program accepted, added to
// `table` (a stripped file has none: nothing added).
SymbolRead add_elf_symbols(const char* data, size_t size, const ElfProgram& program, SymbolTable& table);
// An nm listing. Types a and A (absolute), U, w and v (undefined), C
// (common) and N (debugging) are passed over, as is any type that is not
// code or data. A listing of which not one line reads is refused.
SymbolRead add_nm_symbols(std::string_view text, SymbolTable& table);
// A GNU ld map file, from its "Linker script and memory map" on: the lines
// "0x0000e00c                delay" of the input sections, and the
// linker script's "NAME = ." (also inside PROVIDE). Other assignments are
// absolute values (SIZEOF and the like) and are passed over. A text
// without that heading is refused.
SymbolRead add_map_symbols(std::string_view text, SymbolTable& table);

enum class SymbolFormat { elf, map, nm };
// The format of a symbol file by its content: ELF by its magic number, a
// map file by its "Linker script and memory map" heading, else nm.
SymbolFormat symbol_format(std::string_view bytes);
// Any of the three, by content. An ELF file is checked as a program is
// (read_elf_program); one without a symbol table is refused, as is an
// ELF file that is damaged.
SymbolRead add_symbols(std::string_view bytes, SymbolTable& table);
// The same from a file (read as read_program_file reads a program):
// "cannot open: ..." and the like in `error`.
SymbolRead add_symbol_file(const std::string& path, SymbolTable& table);

// The symbol file beside a program "DIR/NAME.EXT" (or "DIR/NAME"):
// DIR/NAME.sym when it exists, else DIR/NAME.map, else "".
std::string symbols_beside(const std::string& program);

// The symbols a program brings with it, added to `table`: an ELF program's
// own symbol table (a stripped one has none), else the list beside it
// (symbols_beside). `note` says what went wrong with a list beside it
// ("prog.sym: 2 lines do not read as symbols, from line 4"), "" when nothing
// did. `bytes` are the program file's.
void add_program_symbols(const std::string& program, std::string_view bytes, SymbolTable& table, std::string& note);

// zorbu's --symbols FILE: every load of the session takes its symbols from
// FILE instead of from the program. "" (the default): each program its own.
extern std::string symbols_file_option;

// After a program has loaded: program_symbols replaced by those of
// symbols_file_option when it is set, else by the program's own
// (add_program_symbols). `note` as there, or why FILE could not be read
// (the table is then empty).
void take_program_symbols(const std::string& program, std::string_view bytes, std::string& note);

// "prog.sym: 2 lines do not read as symbols, from line 4", or "" when every
// line read.
std::string bad_lines_note(const std::string& file, const SymbolRead& read);
