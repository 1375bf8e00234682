// The three sources of a program's symbols (its ELF symbol table, an nm
// listing, a GNU ld map file), what each passes over, and which one a load
// takes.
#include "machine/symbol_files.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "machine/status_notes.h"
#include "memory/memory.h"
#include "tests/support/elf_builder.h"
#include "tests/support/elf_programs.h"
#include "tests/support/machine.h"
#include "tests/support/temp_dir.h"

namespace {

using Names = std::vector<std::pair<std::string, uint16_t>>;

// Flattens a table to name and address pairs in by_address() order, so comparing two results
// checks the order of the symbols as well as which ones are there.
Names names_of(const SymbolTable& t) {
  Names out;
  for (const Symbol& s : t.by_address()) out.emplace_back(s.name, s.address);
  return out;
}

// Symbol bindings as the ELF standard numbers them; elf_info() takes one of these and one of the
// types below for a symbol's info byte.
constexpr uint8_t LOCAL = 0, GLOBAL = 1, WEAK = 2;
// Symbol types of the ELF standard. FILE_ has its underscore because plain FILE is stdio's type.
constexpr uint8_t NOTYPE = 0, OBJECT = 1, FUNC = 2, SECTION = 3, FILE_ = 4, TLS = 6;

// Sixteen symbols go in and six come out. The last field of each entry is its section index: 0
// marks an undefined symbol, and indexes from 0xFF00 up are reserved, among them 0xFFF1 for
// absolute values and 0xFFF2 for common blocks. "banked" has an ordinary section but lies above
// $FFFF, and must be left out rather than cut down to $8000.
TEST(ElfSymbols, CodeAndDataOfTheUserOnly) {
  const std::string elf = build_elf(
      0xE000, {{0xE000, 0xE000, "\x39", 1}},
      {
          {".text", 0xE000, elf_info(LOCAL, SECTION), 1},
          {"prog.o", 0, elf_info(LOCAL, FILE_), 0xFFF1},
          {"REGS", 0x1000, elf_info(LOCAL, NOTYPE), 0xFFF1},  // .equ: absolute
          {"undefined", 0, elf_info(GLOBAL, NOTYPE), 0},
          {"common", 4, elf_info(GLOBAL, OBJECT), 0xFFF2},
          {"reserved", 0xE010, elf_info(GLOBAL, FUNC), 0xFF00},
          {".L1", 0xE004, elf_info(LOCAL, NOTYPE), 1},  // the assembler's own label
          {"", 0xE005, elf_info(LOCAL, NOTYPE), 1},
          {"banked", 0x18000, elf_info(GLOBAL, FUNC), 1},
          {"tls", 0x10, elf_info(GLOBAL, TLS), 1},
          {"loop", 0xE002, elf_info(LOCAL, NOTYPE), 1},
          {"main", 0xE000, elf_info(GLOBAL, FUNC), 1},
          {"_start", 0xE000, elf_info(GLOBAL, NOTYPE), 1},  // the linker's name of the same place
          {"entry", 0xE000, elf_info(LOCAL, NOTYPE), 1},
          {"counter", 0x0040, elf_info(GLOBAL, OBJECT), 2},
          {"hook", 0xE020, elf_info(WEAK, FUNC), 1},
      });
  ElfProgram program;
  std::string error;
  // add_elf_symbols() takes the program filled in here along with the raw bytes, so this read must
  // succeed first.
  ASSERT_TRUE(read_elf_program(elf.data(), elf.size(), program, error)) << error;
  SymbolTable t;
  const SymbolRead read = add_elf_symbols(elf.data(), elf.size(), program, t);
  EXPECT_TRUE(read.ok);
  // The six are loop, main, _start, entry, counter and hook. A weak symbol counts like a global
  // one, and a label without a type like a function.
  EXPECT_EQ(read.taken, 6u);
  // At $E000: without '_' first, then global before local.
  EXPECT_EQ(names_of(t), (Names{{"counter", 0x0040}, {"main", 0xE000}, {"entry", 0xE000}, {"_start", 0xE000},
                                {"loop", 0xE002}, {"hook", 0xE020}}));
}

TEST(ElfSymbols, ANameThatRunsOffItsStringTableIsPassedOver) {
  // build_elf() fills this in with the places of the section headers and the symbol table, which
  // the two patches below need.
  ElfLayout l;
  std::string elf = build_elf(0xE000, {{0xE000, 0xE000, "\x39", 1}},
                              {{"first", 0xE000, elf_info(GLOBAL, FUNC), 1}, {"last", 0xE001, elf_info(GLOBAL, FUNC), 1}}, &l);
  // The strings end without the NUL of "last"; the first symbol's name
  // points past the table.
  put32(elf, l.shoff + 80 + 20, 1 + 6 + 4);
  // A symbol entry takes 16 bytes and entry 0 is the null symbol, so this offset is the name field
  // of "first". The string table is only 11 bytes after the patch above, and 500 lies far outside
  // it.
  put32(elf, l.symtab_offset + 16, 500);
  ElfProgram program;
  std::string error;
  // Damage confined to symbol names does not make the program unreadable: the code can still be
  // loaded.
  ASSERT_TRUE(read_elf_program(elf.data(), elf.size(), program, error)) << error;
  SymbolTable t;
  add_elf_symbols(elf.data(), elf.size(), program, t);
  // Neither name may be taken in part: "last" has all four letters inside the table, but no
  // terminator there.
  EXPECT_TRUE(t.empty());
}

// Every kind of line in one listing: absolute, undefined and common symbols are left out by their
// type letter, "banked" by its address and ".L1" by its leading dot. The CR at the end of the
// "start" line must not become part of the name.
TEST(NmSymbols, TakesCodeAndDataAndCountsTheLinesThatDoNotRead) {
  SymbolTable t;
  const SymbolRead read = add_nm_symbols(
      "00001000 a REGS\n"
      "00000004 A __bss_size\n"
      "         U printf\n"
      "         w weak_ref\n"
      "0000e000 T start\r\n"
      "0000e01f t round\n"
      "00000040 B buffer\n"
      "00000041 d table\n"
      "0000e100 R text\n"
      "00000008 C common\n"
      "0000e200 W hook\n"
      "00018000 T banked\n"
      "\n"
      "prog.o:\n"
      "0000e004 t .L1\n"
      "this line is no symbol\n"
      "0000zz00 T bad\n",
      t);
  EXPECT_TRUE(read.ok);
  // Only the last two lines, 16 and 17, count as bad. The blank line and the "prog.o:" heading are
  // passed over without being counted, and so are well-formed symbols that are not wanted.
  EXPECT_EQ(read.bad_lines, 2u);
  EXPECT_EQ(read.first_bad_line, 16u);
  // Sorted by address, although the listing has the code before the data.
  EXPECT_EQ(names_of(t), (Names{{"buffer", 0x40}, {"table", 0x41}, {"start", 0xE000}, {"round", 0xE01F},
                                {"text", 0xE100}, {"hook", 0xE200}}));
  EXPECT_EQ(bad_lines_note("prog.sym", read), "prog.sym: 2 lines do not read as symbols, from line 16");

  // Some bad lines among good ones are only counted, but a text in which no line reads is refused
  // as a whole.
  SymbolTable none;
  const SymbolRead text = add_nm_symbols("Hello,\nthis is a letter.\n", none);
  EXPECT_FALSE(text.ok);
  EXPECT_EQ(text.error, "not a list of symbols (no line reads as nm's ADDRESS TYPE NAME)");
  EXPECT_TRUE(add_nm_symbols("", none).ok) << "an empty list is a list";
}

// A map file mixes symbols with sections, sizes and script assignments, all carrying hex numbers.
// A bare name after an address is taken, and so is an assignment from ".", which is a location.
// Constants, SIZEOF and computed expressions are passed over even where their value looks like an
// address: __data_image_end shows $E017 just as _etext does.
TEST(MapSymbols, TheInputSectionsNamesAndTheScriptsLocationsOnly) {
  SymbolTable t;
  const SymbolRead read = add_map_symbols(
      "Memory Configuration\n\n"
      "Name             Origin             Length             Attributes\n"
      "text             0x00008000         0x00008000         xr\n\n"
      "Linker script and memory map\n\n"
      "Address of section .text set to 0xe000\n"
      "LOAD prog.o\n"
      "                [!provide]                        PROVIDE (_stack = 0x7fff)\n"
      ".text           0x0000e000       0x13\n"
      " .text          0x0000e000       0x13 prog.o\n"
      "                0x0000e000                start\n"
      "                0x0000e00d                delay\n"
      " .text.a_long_section_name\n"
      "                0x0000e013        0x4 prog.o\n"
      "                0x000000000000e013                far_away\n"
      "                0x0000e017                        _etext = .\n"
      "                0x0000e017                PROVIDE (etext = .)\n"
      "                0x00000001                        __data_section_size = SIZEOF (.data)\n"
      "                0x0000e017                        __data_image_end = (__data_image + __data_section_size)\n"
      "                0x00007fff                PROVIDE (_stack = 0x7fff)\n"
      "                0x00018000                banked\n"
      "                0x00001100                .Lhidden\n"
      "OUTPUT(prog.elf elf32-m68hc11)\n",
      t);
  EXPECT_TRUE(read.ok);
  // far_away is taken though its address is printed with sixteen digits. At $E017 etext comes
  // before _etext, the reverse of their order in the file, by the same rule that puts names
  // without '_' first in the ELF test.
  EXPECT_EQ(names_of(t), (Names{{"start", 0xE000}, {"delay", 0xE00D}, {"far_away", 0xE013}, {"etext", 0xE017},
                                {"_etext", 0xE017}}));
  SymbolTable none;
  // A symbol line alone does not make a map: this text lacks the "Linker script and memory map"
  // heading.
  EXPECT_FALSE(add_map_symbols("0x0000e000 start\n", none).ok);
}

TEST(SymbolFiles, TheFormatIsTakenFromTheContent) {
  const std::string elf = build_elf(0xE000, {{0xE000, 0xE000, "\x39", 1}}, {{"go", 0xE000, elf_info(GLOBAL, FUNC), 1}});
  EXPECT_EQ(symbol_format(elf), SymbolFormat::elf);
  // The heading need not be on the first line.
  EXPECT_EQ(symbol_format("\nLinker script and memory map\n"), SymbolFormat::map);
  EXPECT_EQ(symbol_format("0000e000 T go\n"), SymbolFormat::nm);
  // The same single symbol in each format, so add_symbols() must both pick the right reader and
  // come to the same table.
  for (const std::string& bytes : {elf, std::string("Linker script and memory map\n   0x0000e000   go\n"),
                                   std::string("0000e000 T go\n")}) {
    SymbolTable t;
    EXPECT_TRUE(add_symbols(bytes, t).ok);
    EXPECT_EQ(names_of(t), (Names{{"go", 0xE000}}));
  }
  SymbolTable t;
  // The final false leaves out the symbol table, which is not the same as having one with no
  // entries.
  const std::string stripped = build_elf(0xE000, {{0xE000, 0xE000, "\x39", 1}}, {}, nullptr, false);
  EXPECT_EQ(add_symbols(stripped, t).error, "an ELF file without a symbol table (stripped)");
  std::string damaged = elf;
  // Offset 42 of the ELF header holds the size of one program header, 32 bytes in a 32-bit file.
  // The file is still recognised as ELF, so the error names the damage rather than the format.
  put16(damaged, 42, 20);
  EXPECT_EQ(add_symbols(damaged, t).error, "damaged ELF file: program header size 20, not 32");
  // The error does not name the file; the load's message puts the name in front.
  EXPECT_EQ(add_symbol_file("/nonexistent/prog.sym", t).error, "cannot open: No such file or directory");
}

TEST(SymbolTableAddAll, GivesWhatAddingOneByOneGives) {
  SymbolTable one, all;
  // The second list tries the edge cases against a table already filled: "c" and "d" share
  // addresses with earlier names, "a" is there already and the last name is empty.
  const std::vector<Symbol> first = {{"b", 0x20}, {"a", 0x10}}, more = {{"c", 0x10}, {"a", 0x30}, {"d", 0x20}, {"", 5}};
  for (const auto* list : {&first, &more})
    for (const Symbol& s : *list) one.add(s.name, s.address);
  all.add_all(first);
  all.add_all(more);
  EXPECT_EQ(names_of(all), names_of(one));
  // "a" keeps $10, the empty name is dropped, and names of one address stay in the order they were
  // added.
  EXPECT_EQ(names_of(all), (Names{{"a", 0x10}, {"c", 0x10}, {"b", 0x20}, {"d", 0x20}}));
}

// The linked test program, every label of which is global: its ELF file,
// the nm listing and the map file of its build name the same symbols at the
// same addresses, in the same order.
TEST(SymbolFiles, TheThreeSourcesOfOneProgramGiveTheSameTable) {
  NEEDS_ELF_PROGRAMS();
  SymbolTable from_elf, from_nm, from_map;
  for (auto [file, table] : {std::pair{"elf_demo.elf", &from_elf}, std::pair{"elf_demo.sym", &from_nm},
                             std::pair{"elf_demo.map", &from_map}}) {
    const SymbolRead read = add_symbol_file(elf_program(file), *table);
    ASSERT_TRUE(read.ok) << file << ": " << read.error;
    EXPECT_EQ(read.bad_lines, 0u) << file;
  }
  // A GNU ld map lists no local symbols, so a local label in the program would be missing from one
  // side here.
  EXPECT_EQ(names_of(from_nm), names_of(from_elf));
  EXPECT_EQ(names_of(from_map), names_of(from_elf));
  // The labels of the source, the linker's _etext, and nothing absolute.
  uint16_t address;
  for (const char* name : {"delay", "spin", "start", "done", "table", "count", "scratch", "buffer", "_etext"})
    EXPECT_TRUE(from_elf.find(name, address)) << name;
  EXPECT_FALSE(from_elf.find("PORTB", address));
  EXPECT_FALSE(from_elf.find("__bss_size", address));
  // Together with the nine names found above, this shows that the table holds nothing else.
  EXPECT_EQ(from_elf.size(), 9u);
  ASSERT_TRUE(from_elf.find("table", address));
  EXPECT_EQ(from_elf.at(address)->name, "table") << "the user's name before the linker's _etext";
  EXPECT_EQ(from_elf.at(0x0080)->name, "scratch");
}

// Keeps the messages a load reports. They pile up over all loads of a test, since clear_message()
// leaves the list alone.
class Notes final : public StatusNotes {
 public:
  void note(const char*) override {}
  void message(const char* text) override { said.push_back(text); }
  void clear_message() override {}
  std::vector<std::string> said;
};

// The symbol table, the option and the notes receiver outlive a test, so they are reset on both
// sides of it.
class LoadSymbols : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    reset_for_load();
    program_symbols.clear();
    symbols_file_option.clear();
    set_status_notes(&notes);
  }
  void TearDown() override {
    // The receiver is a member of this fixture, so it must be unhooked before the fixture is
    // destroyed.
    set_status_notes(nullptr);
    symbols_file_option.clear();
    program_symbols.clear();
  }
  TempDir dir;
  Notes notes;
  S19Load load;
};

// Puts $AA and $BB at $0100 and $0101. The count 05 covers two address bytes, two data bytes and
// the checksum; 05+01+00+AA+BB is $16B, and the complement of its low byte $6B is $94.
const char* const S19 = "S1050100AABB94\nS9030000FC\n";

TEST_F(LoadSymbols, AnS19TakesNameSymElseNameMapBesideIt) {
  TempDir::write("prog.s19", S19);
  TempDir::write("prog.map", "Linker script and memory map\n                0x00000100                from_map\n");
  ASSERT_TRUE(load_s19_noted("prog.s19", load));
  EXPECT_EQ(names_of(program_symbols), (Names{{"from_map", 0x100}}));

  // prog.map is still there, so this shows that the .sym file wins, and that its names replace
  // those of the load before.
  TempDir::write("prog.sym", "00000100 T from_sym\n00000101 t next\nnonsense\n");
  ASSERT_TRUE(load_s19_noted("prog.s19", load));
  EXPECT_EQ(names_of(program_symbols), (Names{{"from_sym", 0x100}, {"next", 0x101}}));
  // One message after two loads: taking the map file instead of a missing .sym is not worth a
  // note.
  ASSERT_EQ(notes.said.size(), 1u);
  EXPECT_EQ(notes.said[0], "prog.sym: 1 line does not read as symbols, from line 3");

  // A program without a list beside it has no symbols.
  TempDir::write("other.s19", S19);
  ASSERT_TRUE(load_s19_noted("other.s19", load));
  EXPECT_TRUE(program_symbols.empty());
  // Without an extension: NAME.sym all the same.
  TempDir::write("prog", S19);
  ASSERT_TRUE(load_s19_noted("prog", load));
  EXPECT_EQ(program_symbols.size(), 2u);
}

TEST_F(LoadSymbols, AFailedLoadKeepsTheSymbolsOfTheLastOne) {
  TempDir::write("prog.s19", S19);
  TempDir::write("prog.sym", "00000100 T kept\n");
  ASSERT_TRUE(load_s19_noted("prog.s19", load));
  // Each of the three loads that follow fails at a different stage: no file, no data in it, and a
  // program for the wrong machine.
  EXPECT_FALSE(load_s19_noted("missing.s19", load));
  TempDir::write("text.s19", "hello\n");
  TempDir::write("text.sym", "00000200 T never\n");
  load_s19_noted("text.s19", load);  // read, but no S1 record: nothing loaded
  std::string elf = build_elf(0xE000, {{0xE000, 0xE000, "\x39", 1}}, {{"never", 0xE000, elf_info(GLOBAL, FUNC), 1}});
  // Offset 18 is the machine field of the ELF header, so the file is well formed but not for this
  // processor. Its symbol "never" must not get in.
  put16(elf, 18, 4);
  TempDir::write("bad.elf", elf);
  EXPECT_FALSE(load_s19_noted("bad.elf", load));
  EXPECT_EQ(names_of(program_symbols), (Names{{"kept", 0x100}}));
}

TEST_F(LoadSymbols, AnElfProgramTakesItsOwnTableAndTheOptionOverridesEveryLoad) {
  TempDir::write("prog.elf", build_elf(0xE000, {{0xE000, 0xE000, "\x39", 1}}, {{"own", 0xE000, elf_info(GLOBAL, FUNC), 1}}));
  TempDir::write("prog.sym", "0000e000 T beside\n");
  ASSERT_TRUE(load_s19_noted("prog.elf", load));
  EXPECT_EQ(names_of(program_symbols), (Names{{"own", 0xE000}})) << "not the list beside it";
  TempDir::write("bare.elf", build_elf(0xE000, {{0xE000, 0xE000, "\x39", 1}}, {}, nullptr, false));
  TempDir::write("bare.sym", "0000e000 T beside\n");
  // The list beside a stripped ELF file is not used in place of its missing table, and "own" from
  // the load before is gone.
  ASSERT_TRUE(load_s19_noted("bare.elf", load));
  EXPECT_TRUE(program_symbols.empty()) << "stripped: none";

  TempDir::write("names.map", "Linker script and memory map\n  0x0000e000   chosen\n");
  symbols_file_option = "names.map";
  ASSERT_TRUE(load_s19_noted("prog.elf", load));
  EXPECT_EQ(names_of(program_symbols), (Names{{"chosen", 0xE000}}));
  TempDir::write("prog.s19", S19);
  ASSERT_TRUE(load_s19_noted("prog.s19", load));
  // The S19 fills only $0100 and $0101, so the names of the option's file are not held against
  // what was loaded.
  EXPECT_EQ(names_of(program_symbols), (Names{{"chosen", 0xE000}}));
  // Nothing was reported up to here, not even for the stripped file.
  EXPECT_TRUE(notes.said.empty());

  symbols_file_option = "gone.sym";
  ASSERT_TRUE(load_s19_noted("prog.s19", load)) << "the program loads without its symbols";
  // prog.sym lies beside the program but does not stand in for the option's missing file, and
  // "chosen" does not stay behind either.
  EXPECT_TRUE(program_symbols.empty());
  ASSERT_EQ(notes.said.size(), 1u);
  EXPECT_EQ(notes.said[0], "gone.sym: cannot open: No such file or directory");
}

}  // namespace
