// zorbu-run with ELF programs: straight from m68hc11-ld, stripped or not,
// from a file or standard input, started at the entry point; a damaged one
// refused; the symbols a run takes, and --symbols over them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "machine/symbols.h"
#include "tests/runner/runner_support.h"
#include "tests/support/elf_builder.h"
#include "tests/support/elf_programs.h"
#include "tests/support/machine.h"
#include "tests/support/symbols.h"
#include "tests/support/temp_dir.h"

namespace {

// Runs ELF and S-record programs through the command-line runner inside the test process and
// checks the exit status, both output streams and the symbols left behind. A test finds or builds
// its files, calls run_runner or headless_main, then picks registers and memory out of the printed
// result with value_of. The runs fill the global program_symbols and the tests read it afterwards,
// so the fixture empties it before and after each test.
std::string hex4(uint16_t v) {
  // A 16-bit value needs at most four hex digits, so the prefix, the digits and the terminator
  // take seven of the eight bytes: 0x80 gives "0x0080".
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", v);
  return text;
}

// Keeps the order by_address gives, so comparing the whole list also catches an extra name or a
// missing one.
std::vector<std::string> names_of(const SymbolTable& t) {
  std::vector<std::string> out;
  for (const Symbol& s : t.by_address()) out.push_back(s.name);
  return out;
}

class RunnerElf : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    program_symbols.clear();
  }
  void TearDown() override { program_symbols.clear(); }
};

// The test program run to `done` (A = table's $11 + scratch's $22; B counted
// down by delay), with and without its symbols, from the entry point.
TEST_F(RunnerElf, ALinkedProgramRunsFromItsEntryPointStrippedOrNot) {
  NEEDS_ELF_PROGRAMS();
  // The addresses come from a separate list, so the stripped program can be stopped at the same
  // place as the full one.
  const std::map<std::string, uint16_t> sym = load_symbols(elf_program("elf_demo.sym"));
  const std::string done = hex4(sym.at("done"));
  for (const char* file : {"elf_demo.elf", "elf_demo.stripped.elf"}) {
    const RunnerOutput r = run_runner({"--until", done, "--dump", "0x80:4", elf_program(file)});
    EXPECT_EQ(r.status, RUN_OK) << file << ": " << r.err;
    EXPECT_EQ(r.err, "") << file;
    EXPECT_EQ(value_of(r.out, "stop"), "until") << file;
    EXPECT_EQ(value_of(r.out, "PC"), "$" + done.substr(2)) << file;
    EXPECT_EQ(value_of(r.out, "A"), "$33") << file;
    EXPECT_EQ(value_of(r.out, "B"), "$00") << file;
    EXPECT_EQ(value_of(r.out, "SP"), "$00FF") << file;
    EXPECT_EQ(value_of(r.out, "mem[$0080]"), "22 33 00 00") << file << ": the .bss zeroed, buffer written";
    // The full program runs first and fills the table, so the stripped one also shows that a run
    // drops the names of the run before it.
    EXPECT_EQ(program_symbols.empty(), std::string(file) == "elf_demo.stripped.elf") << file;
  }
  uint16_t address = 0;
  run_runner({"--until", done, elf_program("elf_demo.elf")});
  EXPECT_TRUE(program_symbols.find("delay", address));
  EXPECT_EQ(address, sym.at("delay"));

  // From standard input, the same.
  std::FILE* in = std::fopen(elf_program("elf_demo.elf").c_str(), "rb");
  ASSERT_NE(in, nullptr);
  const char* argv[] = {"zorbu-run", "--until", done.c_str(), "-"};
  CapturedStream out, err;
  const int status = headless_main(4, argv, out.file(), err.file(), in);
  std::fclose(in);
  EXPECT_EQ(status, RUN_OK) << err.text();
  EXPECT_EQ(value_of(out.text(), "A"), "$33");
  EXPECT_TRUE(program_symbols.find("delay", address));
}

TEST_F(RunnerElf, ADamagedElfIsABadProgramNamedInTheMessage) {
  TempDir dir;
  std::string elf = build_elf(0xE000, {{0xE000, 0xE000, "\x20\xFE", 2}});
  // Offset 16 of an ELF header is e_type, just after the identification bytes; 1 is ET_REL, a
  // relocatable object, where a linked executable has 2.
  put16(elf, 16, 1);
  TempDir::write("prog.o", elf);
  const RunnerOutput r = run_runner({"prog.o"});
  EXPECT_EQ(r.status, RUN_USAGE);
  EXPECT_EQ(r.err,
            "zorbu-run: program 'prog.o': an ELF object file, not an executable (link it with m68hc11-ld first)\n");
  const RunnerOutput json = run_runner({"--json", "prog.o"});
  EXPECT_NE(json.out.find("an ELF object file"), std::string::npos) << json.out;
}

TEST_F(RunnerElf, AnS19TakesTheListBesideItAndSeveralProgramsAllTheirNames) {
  TempDir dir;
  TempDir::write("monitor.s19", "S1050100AABB94\nS9030000FC\n");
  TempDir::write("monitor.sym", "00000100 T monitor\n00001000 a REGS\nnot a symbol\n");
  TempDir::write("user.elf", build_elf(0xE000, {{0xE000, 0xE000, "\x20\xFE", 2}}, {{"user", 0xE000, elf_info(1, 2), 1}}));
  const RunnerOutput r = run_runner({"--max-instructions", "3", "monitor.s19", "user.elf"});
  EXPECT_EQ(r.status, RUN_LIMIT) << r.err;
  // The bytes 20 FE are a branch to itself, so after three instructions the PC is still the entry
  // point.
  EXPECT_EQ(value_of(r.out, "PC"), "$E000") << "the last program's entry point";
  EXPECT_EQ(r.err, "zorbu-run: monitor.sym: 1 line does not read as symbols, from line 3\n");
  EXPECT_EQ(names_of(program_symbols), (std::vector<std::string>{"monitor", "user"}));
}

TEST_F(RunnerElf, SymbolsFromTheOptionOverTheProgramsOwn) {
  TempDir dir;
  TempDir::write("user.elf", build_elf(0xE000, {{0xE000, 0xE000, "\x20\xFE", 2}}, {{"user", 0xE000, elf_info(1, 2), 1}}));
  TempDir::write("user.map", "Linker script and memory map\n                0x0000e000                mapped\n");
  const RunnerOutput r = run_runner({"--max-instructions", "1", "--symbols", "user.map", "user.elf"});
  EXPECT_EQ(r.status, RUN_LIMIT) << r.err;
  // Both names stand for $E000, yet only the map's is left: the option's list replaces the
  // program's own symbols and is not merged with them.
  EXPECT_EQ(names_of(program_symbols), (std::vector<std::string>{"mapped"}));

  const RunnerOutput missing = run_runner({"--symbols", "none.sym", "user.elf"});
  EXPECT_EQ(missing.status, RUN_USAGE);
  EXPECT_EQ(missing.err, "zorbu-run: symbols 'none.sym': cannot open: No such file or directory\n");
  // One unreadable line among good ones, as in monitor.sym above, earns only a note; a file with
  // no readable line is an error.
  TempDir::write("letter.txt", "Dear reader,\nhello.\n");
  const RunnerOutput text = run_runner({"--symbols", "letter.txt", "user.elf"});
  EXPECT_EQ(text.status, RUN_USAGE);
  EXPECT_EQ(text.err,
            "zorbu-run: symbols 'letter.txt': not a list of symbols (no line reads as nm's ADDRESS TYPE NAME)\n");
  // An empty value after the equals sign is refused as it stands; user.elf is not taken as the
  // missing name.
  const RunnerOutput empty = run_runner({"--symbols=", "user.elf"});
  EXPECT_EQ(empty.status, RUN_USAGE);
  EXPECT_NE(empty.err.find("--symbols needs a file name"), std::string::npos) << empty.err;
}

}  // namespace
