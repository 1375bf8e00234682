// zorbu's command line: the options as a table of arguments against results
// and messages, --help and --version before the terminal, and the start-up
// with the session's machine and a program to load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cpu.h"
#include "memory/memory.h"
#include "periph/port_files.h"
#include "periph/ports.h"
#include "machine/code_buffer.h"
#include "tui/main_loop.h"
#include "machine/settings_file.h"
#include "tui/setup_menu.h"
#include "tui/screen_state.h"
#include "tui/zorbu_options.h"
#include "tests/support/recording_backend.h"
#include "tests/runner/runner_support.h"
#include "tests/tui/screen_test.h"
#include "tests/support/temp_dir.h"

namespace {

// Takes zorbu's command line through three stages: parsing alone, the decision whether to end
// before the screen opens, and a whole start-up on a scripted terminal. Argument lists get the
// program name in front, as main would receive them, and go to the parser, to
// command_line_ends_here with both output streams captured, or through the parser to startup. The
// start-up tests write their files and queue the keys first, because startup waits at the title
// box. They then read the results from the global machine, listing and port state and from the
// settings file.
std::vector<const char*> words(std::initializer_list<const char*> args) {
  std::vector<const char*> argv{"zorbu"};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// The vector stays in a local because argv.data() must remain valid for the whole call.
bool parse(std::initializer_list<const char*> args, ZorbuOptions& options, std::string& error) {
  const std::vector<const char*> argv = words(args);
  return parse_zorbu_options(static_cast<int>(argv.size()), argv.data(), options, error);
}

// The given flags separate an option left out from one whose value happens to equal the setting,
// so a start knows which settings to override.
TEST(ZorbuOptions, NoArgumentsChooseNothing) {
  ZorbuOptions o;
  std::string error;
  ASSERT_TRUE(parse({}, o, error));
  EXPECT_EQ(o.program, "");
  EXPECT_FALSE(o.machine.chip_given);
  EXPECT_FALSE(o.machine.mode_given);
  EXPECT_FALSE(o.machine.crystal_given);
  EXPECT_FALSE(o.machine.pru);
  EXPECT_FALSE(o.help);
  EXPECT_FALSE(o.version);
}

TEST(ZorbuOptions, MachineOptionsAndTheProgramAsTheRunnerTakesThem) {
  struct Case {
    std::initializer_list<const char*> args;
    const char* program;
    int chip, mode, crystal;  // -1: not given
    bool pru;
  };
  // The expected numbers are the simulator's codes, not the text typed: a 4 MHz crystal is 1 and 8
  // MHz is 2, while chip E9 is 4 and MC68HC811E2 is 8. A value may follow as its own word or after
  // '=', and names are accepted in another case, as Bootstrap shows. After "--" even a word with
  // leading dashes is the program.
  const Case cases[] = {
      {{"prog.s19"}, "prog.s19", -1, -1, -1, false},
      {{"--mode", "expanded", "lab.s19"}, "lab.s19", -1, MODE_EXPANDED, -1, false},
      {{"--mode=Bootstrap"}, "", -1, MODE_BOOTSTRAP, -1, false},
      {{"--chip", "E9", "--crystal", "4"}, "", 4, -1, 1, false},
      {{"--chip=MC68HC811E2", "--crystal=8", "--pru", "x.s19"}, "x.s19", 8, -1, 2, true},
      {{"--chip", "1", "--mode", "single"}, "", 1, MODE_SINGLE_CHIP, -1, false},
      {{"--", "--odd.s19"}, "--odd.s19", -1, -1, -1, false},
  };
  for (const Case& c : cases) {
    ZorbuOptions o;
    std::string error;
    ASSERT_TRUE(parse(c.args, o, error)) << error;
    SCOPED_TRACE(c.program);
    EXPECT_EQ(o.program, c.program);
    EXPECT_EQ(o.machine.chip_given, c.chip != -1);
    // The value is compared only when the option was given; otherwise the flag alone counts and
    // the field is left unchecked.
    if (c.chip != -1) {
      EXPECT_EQ(o.machine.chip, c.chip);
    }
    EXPECT_EQ(o.machine.mode_given, c.mode != -1);
    if (c.mode != -1) {
      EXPECT_EQ(o.machine.mode, c.mode);
    }
    EXPECT_EQ(o.machine.crystal_given, c.crystal != -1);
    if (c.crystal != -1) {
      EXPECT_EQ(o.machine.crystal_freq, c.crystal);
    }
    EXPECT_EQ(o.machine.pru, c.pru);
  }
}

TEST(ZorbuOptions, SerialLineOptionsBesideTheOthers) {
  ZorbuOptions o;
  std::string error;
  ASSERT_TRUE(parse({"--sci-in", "keys.txt", "--mode", "expanded", "--sci-out=log.txt", "lab.s19"}, o, error))
      << error;
  EXPECT_EQ(o.sci.in, "keys.txt");
  EXPECT_EQ(o.sci.out, "log.txt");
  EXPECT_FALSE(o.sci.pty);
  EXPECT_EQ(o.program, "lab.s19");
  EXPECT_EQ(o.machine.mode, MODE_EXPANDED);
  // The same options object is used again. Since --sci-pty is refused together with a file option,
  // the names from the first parse must not count against this one.
  ASSERT_TRUE(parse({"--sci-pty", "lab.s19"}, o, error)) << error;
  EXPECT_TRUE(o.sci.pty);
}

TEST(ZorbuOptions, BadUsageIsRefusedWithAMessageNamingTheProblem) {
  struct Case {
    std::initializer_list<const char*> args;
    const char* message;
  };
  const Case cases[] = {
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--until", "0"}, "unknown option '--until'"},  // a runner option, not ours
      {{"a.s19", "b.s19"}, "more than one program given ('a.s19' and 'b.s19')"},
      {{"-"}, "cannot load a program from standard input"},
      {{"--chip"}, "--chip needs a value"},
      {{"--chip", "9"}, "--chip: '9' is not 1 to 8 or a variant name"},
      {{"--chip", "E7"}, "--chip: 'E7'"},
      {{"--mode", "normal"}, "--mode: 'normal' is not single, bootstrap or expanded"},
      {{"--crystal", "2"}, "--crystal: '2' is not 4 or 8 (MHz)"},
      {{"--pru=yes"}, "--pru takes no value"},
      {{"--help=me"}, "--help takes no value"},
      {{"--version=1"}, "--version takes no value"},
      {{"--sci-pty=1"}, "--sci-pty takes no value"},
      {{"--sci-in"}, "--sci-in needs a value"},
      {{"--sci-pty", "--sci-out", "log.txt"}, "--sci-pty"},
      {{"--sci-in", "-"}, "-"},
  };
  for (const Case& c : cases) {
    ZorbuOptions o;
    std::string error;
    EXPECT_FALSE(parse(c.args, o, error)) << c.message;
    // The message is searched for as a part of the error, so a row may quote only the piece that
    // names the problem, as "--chip: 'E7'" does.
    EXPECT_NE(error.find(c.message), std::string::npos) << "message: " << error;
  }
}

// What command_line_ends_here decided: with ended true, status is the exit code; with ended false
// the program goes on to the screen and status carries no result.
struct Ended {
  bool ended;
  int status;
  std::string out, err;
};

Ended command_line(std::initializer_list<const char*> args) {
  const std::vector<const char*> argv = words(args);
  ZorbuOptions o;
  CapturedStream out, err;
  // Starts at -1, which no test expects, so a call that ends without setting the status is
  // noticed.
  int status = -1;
  const bool ended = command_line_ends_here(static_cast<int>(argv.size()), argv.data(), o, out.file(), err.file(),
                                            status);
  return {ended, status, out.text(), err.text()};
}

TEST(ZorbuCommandLine, HelpAndVersionPrintAndEndWithZero) {
  Ended e = command_line({"--help"});
  EXPECT_TRUE(e.ended);
  EXPECT_EQ(e.status, 0);
  EXPECT_EQ(e.err, "");
  // Searching backwards from position 0 can match only at the very start, so this tests for a
  // prefix.
  EXPECT_EQ(e.out.rfind("Usage: zorbu [options] [PROGRAM.s19]\n", 0), 0u) << e.out;
  for (const char* option :
       {"--chip", "--mode", "--crystal", "--pru", "--sci-pty", "--sci-in", "--help", "--version", "Save settings"})
    EXPECT_NE(e.out.find(option), std::string::npos) << option;

  // Help wins over the other arguments: the program named here is neither loaded nor looked for.
  e = command_line({"-h", "--mode", "expanded", "prog.s19"});
  EXPECT_TRUE(e.ended);
  EXPECT_EQ(e.status, 0);
  EXPECT_EQ(e.out, zorbu_usage());

  e = command_line({"--version"});
  EXPECT_TRUE(e.ended);
  EXPECT_EQ(e.status, 0);
  // The literals join at compile time, so ZORBU_VERSION has to be a string literal macro.
  EXPECT_EQ(e.out, "zorbu " ZORBU_VERSION "\n");
  EXPECT_EQ(e.err, "");
}

TEST(ZorbuCommandLine, BadUsageEndsWithTwoOnTheErrorStream) {
  const Ended e = command_line({"--mode", "turbo", "prog.s19"});
  EXPECT_TRUE(e.ended);
  EXPECT_EQ(e.status, 2);
  EXPECT_EQ(e.out, "");
  // The parser's message is wrapped here: the program name goes in front and the hint follows on a
  // line of its own.
  EXPECT_EQ(e.err, "zorbu: --mode: 'turbo' is not single, bootstrap or expanded\nTry 'zorbu --help'.\n");
}

TEST(ZorbuCommandLine, ProgramsAndMachineOptionsGoOnToTheScreen) {
  // The first element spells out its type because a nested brace list has none to deduce from; the
  // others convert to it.
  for (auto args : {std::initializer_list<const char*>{}, {"prog.s19"}, {"--chip", "2", "--pru", "prog.s19"}}) {
    const Ended e = command_line(args);
    EXPECT_FALSE(e.ended);
    EXPECT_EQ(e.out, "");
    EXPECT_EQ(e.err, "");
  }
}

TEST(ZorbuCommandLine, APortFileThatCannotBeOpenedEndsWithTwoBeforeTheScreen) {
  TempDir dir;
  const Ended bad = command_line({"--port", "a:in=absent.txt", "prog.s19"});
  EXPECT_TRUE(bad.ended);
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("zorbu: cannot open port A input file 'absent.txt'"), std::string::npos) << bad.err;
  // This one fails on the wording of the option, not on a file: 'at' is accepted for an input, as
  // in "a:in=stim.txt,at", but not for an output.
  const Ended usage = command_line({"--port", "b:out=x,at"});
  EXPECT_TRUE(usage.ended);
  EXPECT_EQ(usage.status, 2);
  EXPECT_NE(usage.err.find("'at' is a method of an input only"), std::string::npos) << usage.err;
  // An output file is not emptied by the check.
  TempDir::write("kept.txt", "1 us 00000000\n");
  const Ended fine = command_line({"--port", "b:out=kept.txt,time=2ms"});
  EXPECT_FALSE(fine.ended) << fine.err;
  EXPECT_EQ(TempDir::read_text("kept.txt"), "1 us 00000000\n");
}

// ---- the start-up with the command line ----

using Bytes = std::vector<uint8_t>;

// The default colours, then MC68HC11E0 (1), single chip, listing after loads,
// 4 MHz, no port replacement unit, the default run options.
const Bytes e0_settings = {7,  0,  4, 2, 1, 15, 2, 14, 0, 4, 15, 2, 15, 4, 2,
                           15, 0, 14, 4, 14, 14, 4, 14, 4, 1, 1,  1, 1, 0, 0x27};

// A program at $2000 (LDAA #$2A) that sets the reset vector to it.
constexpr const char* WITH_VECTOR = "S1052000862A2A\nS105FFFE2000DD\nS9030000FC\n";
// The same program without the vector.
constexpr const char* WITHOUT_VECTOR = "S1052000862A2A\nS9032000DC\n";

class ZorbuStartupTest : public ScreenTest {
 protected:
  // Queue the script before calling this. A failed assertion returns from this helper only:
  // startup is then skipped, but the calling test carries on with its checks.
  void start(std::initializer_list<const char*> args) {
    const std::vector<const char*> argv = words(args);
    ZorbuOptions o;
    std::string error;
    ASSERT_TRUE(parse_zorbu_options(static_cast<int>(argv.size()), argv.data(), o, error)) << error;
    startup(o);
  }
  TempDir dir;
  RecordingBackend script;
};

TEST_F(ZorbuStartupTest, MachineChoicesOverTheSettingsForThisSessionOnly) {
  TempDir::write(SETTINGS_FILE, e0_settings);
  script.enter();  // the title box's OK
  start({"--chip", "E9", "--mode", "expanded", "--crystal", "8", "--pru"});
  EXPECT_TRUE(script.script_done());
  EXPECT_EQ(simulation.chip, 4);
  EXPECT_EQ(simulation.mode, MODE_EXPANDED);
  EXPECT_EQ(simulation.crystal_freq, 2);
  EXPECT_EQ(simulation.port_replacement_unit, 1);
  // The memory map follows: external RAM at $2000 in expanded mode, the
  // MC68HC11E9's ROM at $D000 and EEPROM at $B600.
  EXPECT_EQ(map_bits(0x2000) & (MAP_RAM1 | MAP_RAM2), MAP_RAM1);
  // The two bits form one code: MAP_RAM1 alone is external RAM, both together ROM, MAP_RAM2 alone
  // EEPROM, and neither no memory. Compare the masked pair whole, since a single bit cannot tell
  // ROM from the others.
  EXPECT_EQ(map_bits(0xD000) & (MAP_RAM1 | MAP_RAM2), MAP_RAM1 | MAP_RAM2);
  EXPECT_EQ(map_bits(0xB600) & (MAP_RAM1 | MAP_RAM2), MAP_RAM2);
  EXPECT_EQ(code_buffer.code_position, -1);  // no program named, none loaded
  // The start-up leaves the file alone although four of its values were overridden; only the
  // explicit save below writes them.
  EXPECT_EQ(TempDir::read(SETTINGS_FILE), e0_settings);
  // Setup, Save settings keeps the session's machine.
  save_settings();
  Bytes saved = e0_settings;
  // Bytes 24, 25, 27 and 28 hold chip, mode, crystal and port replacement unit. Byte 26, the
  // listing choice, and byte 29, the run options, must come through unchanged.
  saved[24] = 4, saved[25] = 3, saved[27] = 2, saved[28] = 1;
  EXPECT_EQ(TempDir::read(SETTINGS_FILE), saved);
}

TEST_F(ZorbuStartupTest, WithoutOptionsTheSettingsFileRules) {
  TempDir::write(SETTINGS_FILE, e0_settings);
  script.enter();
  // Even without arguments the title box appears, so the Enter queued above is still needed.
  start({});
  EXPECT_EQ(simulation.chip, 1);
  EXPECT_EQ(simulation.mode, MODE_SINGLE_CHIP);
  EXPECT_EQ(simulation.crystal_freq, 1);
  EXPECT_EQ(map_bits(0x2000) & (MAP_RAM1 | MAP_RAM2), 0);  // nothing there in single-chip mode
}

TEST_F(ZorbuStartupTest, AFirstStartWritesTheDefaultsNotTheSessionsChoices) {
  script.enter();
  start({"--chip", "1", "--mode", "bootstrap"});
  EXPECT_EQ(simulation.chip, 1);
  EXPECT_EQ(simulation.mode, MODE_BOOTSTRAP);
  const Bytes file = TempDir::read(SETTINGS_FILE);
  // A wrong size stops the test here, because the indexes below would otherwise read past the end.
  ASSERT_EQ(file.size(), 30u);
  // No settings file existed, so the defaults were written: chip 5 and single-chip mode, not the
  // chip 1 and bootstrap mode this session runs with.
  EXPECT_EQ(file[24], 5);
  EXPECT_EQ(file[25], 1);
}

TEST_F(ZorbuStartupTest, AProgramThatSetsItsResetVectorStartsThere) {
  TempDir::write("lab.s19", WITH_VECTOR);
  script.enter();
  // Expanded mode gives the program its memory: in single-chip mode there is none at $2000.
  start({"--mode", "expanded", "lab.s19"});
  EXPECT_TRUE(script.script_done());
  EXPECT_FALSE(script.showed("Enter new PC value:"));
  EXPECT_EQ(emul_ptr[0x2000], 0x86);
  // The program's second record puts $20 and $00 at $FFFE and $FFFF, and the PC is taken from
  // there, so no prompt is needed.
  EXPECT_EQ(current.PC, 0x2000);
  // Position 0 is the first line of a filled listing; -1 means that there is no listing.
  EXPECT_EQ(code_buffer.code_position, 0);
  EXPECT_EQ(code_buffer.code_map[0], 0x2000);
  EXPECT_EQ(std::string(code_buffer.code_array[0]).rfind("LDAA #$2A", 0), 0u) << code_buffer.code_array[0];
  EXPECT_TRUE(screen_view.refresh_reg_window);
}

TEST_F(ZorbuStartupTest, AProgramWithoutAVectorAsksForThePcAsF2Does) {
  TempDir::write("lab.s19", WITHOUT_VECTOR);
  // Input is consumed in the order the boxes appear: Enter for the title box, then the address and
  // the Enter that confirms it.
  script.enter().idle(1).type("$2000").enter();
  start({"--mode", "expanded", "lab.s19"});
  EXPECT_TRUE(script.script_done());
  // The closing S9 record carries $2000 as its start address, yet the prompt still appears: only a
  // loaded reset vector spares the question.
  EXPECT_TRUE(script.showed("Enter new PC value:"));
  EXPECT_EQ(current.PC, 0x2000);
  EXPECT_EQ(code_buffer.code_position, 0);
  EXPECT_EQ(code_buffer.code_map[0], 0x2000);
  EXPECT_EQ(std::string(code_buffer.code_array[0]).rfind("LDAA #$2A", 0), 0u) << code_buffer.code_array[0];
}

TEST_F(ZorbuStartupTest, AProgramWhereTheChipHasNoMemoryIsLoadedWithANote) {
  // Code in ROM at $E000 and a data byte at $2000, where single-chip mode
  // (the settings' default) has no memory.
  TempDir::write("prog.s19", "S105E000862A6A\nS104200005D6\nS105FFFEE0001D\n");
  script.enter();
  start({"prog.s19"});
  EXPECT_TRUE(script.script_done());
  // The byte reaches the memory image although the map has nothing at this address; loading
  // reports the spot instead of dropping the data.
  EXPECT_EQ(emul_ptr[0x2000], 0x05);
  EXPECT_EQ(current.PC, 0xE000);
  EXPECT_EQ(code_buffer.code_map[0], 0xE000);
  // The note goes to the bottom row rather than into a box, so the script needs no second Enter.
  EXPECT_NE(ScriptedBackend::row_text(24).find("$2000"), std::string::npos) << ScriptedBackend::row_text(24);
}

TEST_F(ZorbuStartupTest, AProgramThatCannotBeOpenedShowsErrorOneAndLoadsNothing) {
  script.enter().idle(1).enter();  // the title box, then the error box
  start({"absent.s19"});
  EXPECT_TRUE(script.script_done());
  EXPECT_TRUE(script.showed("ERROR: Unable to open file"));
  EXPECT_FALSE(script.showed("Enter new PC value:"));
  // A failed open skips both the PC prompt and the listing, so these keep the values of a start
  // without a program.
  EXPECT_EQ(code_buffer.code_position, -1);
  EXPECT_EQ(current.PC, 0);
}

TEST_F(ZorbuStartupTest, PortOptionsLinkThePortsAfterTheStartUp) {
  TempDir::write(SETTINGS_FILE, e0_settings);  // 4 MHz: a cycle is 1 us
  TempDir::write("stim.txt", "100 04\n");
  script.enter();
  start({"--port", "a:in=stim.txt,at", "--port", "b:out=pb.txt,time=1024cycles", "--port", "b:out=pb2.txt"});
  EXPECT_TRUE(script.script_done());
  EXPECT_STREQ(porta_info.input_filename, "stim.txt");
  EXPECT_NE(porta_info.input, nullptr);
  EXPECT_EQ(porta_info.input_method, PORT_AT);
  // The later --port for port B's output wins; its method is its own.
  EXPECT_STREQ(portb_info.output_filename, "pb2.txt");
  EXPECT_EQ(portb_info.output_method, PORT_VERBOSE);
  // 1024 cycles of 1 us are 1024e-6 seconds, the time given with the first b:out, although the
  // method now in force is the verbose one.
  EXPECT_FLOAT_EQ(portb_info.output_interval, 1024e-6f);
  EXPECT_TRUE(timed_port_links_active);
  // The port state is global and would keep its files open after the test, so close them before
  // the fixture's temporary directory is destroyed.
  close_all_port_files();
}

}  // namespace
