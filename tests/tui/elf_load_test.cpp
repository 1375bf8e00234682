// ELF programs on the screen: F2 reads one whatever its name and offers its
// entry point in the start PC box; a damaged one gets the error box and
// changes nothing; zorbu's --symbols gives every load its names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cpu.h"
#include "machine/code_buffer.h"
#include "machine/symbol_files.h"
#include "machine/symbols.h"
#include "memory/memory.h"
#include "tests/support/elf_builder.h"
#include "tests/support/elf_programs.h"
#include "tests/support/recording_backend.h"
#include "tests/support/scripted_backend.h"
#include "tests/support/snapshot.h"
#include "tests/support/symbols.h"
#include "tests/support/temp_dir.h"
#include "tests/tui/screen_test.h"
#include "tui/load_dialog.h"
#include "tui/main_loop.h"
#include "tui/screen_state.h"
#include "tui/zorbu_options.h"

namespace {

// LDAA #$07 at $E000, BRA * at $E002; the entry point past the first
// instruction; one symbol.
std::string small_elf() {
  return build_elf(0xE002, {{0xE000, 0xE000, std::string("\x86\x07\x20\xFE", 4), 4}},
                   {{"spin", 0xE002, elf_info(1, 2), 1}});
}

class ElfLoadScreen : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    program_symbols.clear();
    symbols_file_option.clear();
  }
  void TearDown() override {
    program_symbols.clear();
    symbols_file_option.clear();
  }
  TempDir dir;
  RecordingBackend script;
};

TEST_F(ElfLoadScreen, F2ReadsAnElfByItsContentAndOffersItsEntryPoint) {
  TempDir::write("program.bin", small_elf());
  current.PC = 0x1234;
  script.idle(1).type("program.bin").enter().idle(1).enter();  // an empty Enter takes the default
  loads19();
  EXPECT_TRUE(script.script_done());
  EXPECT_TRUE(script.showed("Enter: $E002 (ELF entry)")) << ScriptedBackend::dump();
  EXPECT_EQ(current.PC, 0xE002);
  EXPECT_EQ(emul_ptr[0xE000], 0x86);
  EXPECT_EQ(emul_ptr[0xE003], 0xFE);
  EXPECT_STREQ(screen_view.filename, "program.bin");
  EXPECT_EQ(code_buffer.code_map[0], 0xE002);
  EXPECT_EQ(std::string(code_buffer.code_array[0]).rfind("BRA", 0), 0u) << code_buffer.code_array[0];
  uint16_t address = 0;
  EXPECT_TRUE(program_symbols.find("spin", address));
  EXPECT_EQ(address, 0xE002);
  EXPECT_EQ(ScriptedBackend::row_text(24).find("ELF"), std::string::npos) << "a clean load says nothing";
}

TEST_F(ElfLoadScreen, ADamagedElfGetsTheErrorBoxTheReasonAndChangesNothing) {
  std::string elf = small_elf();
  put16(elf, 42, 31);  // the size of a program header
  TempDir::write("bad.elf", elf);
  TempDir::write("good.elf", small_elf());
  script.idle(1).type("good.elf").enter().idle(1).enter();
  loads19();
  map_ptr[0xE000].breakpoint = 1;
  current.ACCA.all = 0x99;
  emul_ptr[0xE001] = 0x55;
  const MachineSnapshot machine = MachineSnapshot::take();
  script.screens.clear();
  script.idle(1).type("bad.elf").enter().idle(1).enter();  // the error box's OK; no PC box
  loads19();
  EXPECT_TRUE(script.script_done());
  EXPECT_TRUE(script.showed("ERROR: Unable to open file"));
  EXPECT_FALSE(script.showed("Enter new PC value:"));
  EXPECT_EQ(differences(machine, MachineSnapshot::take()), "");
  EXPECT_EQ(map_ptr[0xE000].breakpoint, 1);
  uint16_t address = 0;
  EXPECT_TRUE(program_symbols.find("spin", address)) << "the symbols of the last load stay";
  EXPECT_NE(ScriptedBackend::row_text(24).find("bad.elf: damaged ELF file: program header size 31"),
            std::string::npos)
      << ScriptedBackend::row_text(24);
}

std::vector<const char*> words(std::initializer_list<const char*> args) {
  std::vector<const char*> argv{"zorbu"};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

TEST_F(ElfLoadScreen, SymbolsFromTheCommandLineForEveryLoad) {
  TempDir::write("prog.elf", small_elf());
  TempDir::write("names.sym", "0000e000 T first\n0000e002 t second\n");
  const std::vector<const char*> argv = words({"--symbols", "names.sym", "prog.elf"});
  ZorbuOptions o;
  std::string error;
  ASSERT_TRUE(parse_zorbu_options(static_cast<int>(argv.size()), argv.data(), o, error)) << error;
  EXPECT_EQ(o.symbols, "names.sym");
  EXPECT_EQ(o.program, "prog.elf");
  script.enter().idle(1).enter();  // the title box, then the start PC box
  startup(o);
  EXPECT_TRUE(script.script_done());
  EXPECT_EQ(current.PC, 0xE002);
  uint16_t address = 0;
  EXPECT_TRUE(program_symbols.find("second", address));
  EXPECT_FALSE(program_symbols.find("spin", address)) << "the option's names, not the program's";
  // F2 later takes them too.
  script.screens.clear();
  script.idle(1).type("prog.elf").enter().idle(1).enter();
  program_symbols.clear();
  loads19();
  EXPECT_TRUE(program_symbols.find("first", address));

  const std::vector<const char*> empty = words({"--symbols="});
  EXPECT_FALSE(parse_zorbu_options(static_cast<int>(empty.size()), empty.data(), o, error));
  EXPECT_EQ(error, "--symbols needs a file name");
}

// zorbu PROGRAM.elf with the linked test program: its bytes, its start PC
// box offering the entry point, its own symbols.
TEST_F(ElfLoadScreen, TheLinkedProgramFromTheCommandLine) {
  NEEDS_ELF_PROGRAMS();
  const std::map<std::string, uint16_t> sym = load_symbols(elf_program("elf_demo.sym"));
  const std::string path = elf_program("elf_demo.elf");
  const std::vector<const char*> argv = words({path.c_str()});
  ZorbuOptions o;
  std::string error;
  ASSERT_TRUE(parse_zorbu_options(static_cast<int>(argv.size()), argv.data(), o, error)) << error;
  script.enter().idle(1).enter();
  startup(o);
  EXPECT_TRUE(script.script_done());
  char offered[40];
  std::snprintf(offered, sizeof offered, "Enter: $%04X (ELF entry)", sym.at("start"));
  EXPECT_TRUE(script.showed(offered)) << ScriptedBackend::dump();
  EXPECT_EQ(current.PC, sym.at("start"));
  EXPECT_EQ(emul_ptr[sym.at("table")], 0x11);
  uint16_t address = 0;
  EXPECT_TRUE(program_symbols.find("delay", address));
  EXPECT_EQ(address, sym.at("delay"));
}

}  // namespace
