// zorbu-run's command line: numbers, every option, and what bad usage says.
#include <gtest/gtest.h>

#include <vector>

#include "memory/memory.h"
#include "machine/warning_texts.h"
#include "tests/runner/runner_support.h"
#include "tests/support/machine.h"

namespace {

// Checks how zorbu-run turns its command line into a RunOptions, and what it prints when the line
// is refused or asks only for help or the version. Most tests go through parse, which puts the
// program name in front as argv[0] and hands the words to parse_run_options; the array has no null
// at its end, so the count alone bounds it. The later tests use run_runner instead, because exit
// status and the split between standard output and the error stream exist only there. Tables of
// cases carry the boundaries: a value accepted in one table often has its neighbour refused in
// another.
bool parse(std::initializer_list<const char*> args, RunOptions& options, std::string& error) {
  std::vector<const char*> argv{"zorbu-run"};
  argv.insert(argv.end(), args.begin(), args.end());
  return parse_run_options(static_cast<int>(argv.size()), argv.data(), options, error);
}

// The maximum is inclusive and belongs to the caller: "8" passes with a maximum of 8 and "9" does
// not. Signs, leading spaces, exponents and trailing letters are refused, as is a prefix with no
// digits after it.
TEST(RunnerNumbers, DecimalAndBothHexFormsWithinTheirRange) {
  struct Case {
    const char* text;
    uint64_t max;
    bool ok;
    uint64_t value;
  };
  // The 64-bit rows catch wraparound. 18446744073709551616 is 2^64, which would wrap to 0, and
  // 0x1FFFFFFFFFFFFFFFF has 17 digits, whose low 64 bits alone equal UINT64_MAX and would look
  // valid if the top digit were lost.
  const Case cases[] = {
      {"0", 0xFFFF, true, 0},
      {"57344", 0xFFFF, true, 0xE000},
      {"0xE000", 0xFFFF, true, 0xE000},
      {"0XfFfF", 0xFFFF, true, 0xFFFF},
      {"$e0ff", 0xFFFF, true, 0xE0FF},
      {"65535", 0xFFFF, true, 0xFFFF},
      {"8", 8, true, 8},
      {"9", 8, false, 0},
      {"65536", 0xFFFF, false, 0},
      {"$10000", 0xFFFF, false, 0},
      {"18446744073709551615", UINT64_MAX, true, UINT64_MAX},
      {"18446744073709551616", UINT64_MAX, false, 0},
      {"0xFFFFFFFFFFFFFFFF", UINT64_MAX, true, UINT64_MAX},
      {"0x1FFFFFFFFFFFFFFFF", UINT64_MAX, false, 0},
      {"", 0xFFFF, false, 0},
      {"$", 0xFFFF, false, 0},
      {"0x", 0xFFFF, false, 0},
      {"-1", 0xFFFF, false, 0},
      {"+5", 0xFFFF, false, 0},
      {"12a", 0xFFFF, false, 0},
      {"0xE0G0", 0xFFFF, false, 0},
      {" 5", 0xFFFF, false, 0},
      {"1e3", 0xFFFF, false, 0},
  };
  for (const Case& c : cases) {
    // The start value differs from every expected one, so an accepted "0" proves that the result
    // was really written. For refused text the value is not checked, and the 0 in those rows is
    // only a filler.
    uint64_t value = 12345;
    EXPECT_EQ(parse_number(c.text, c.max, value), c.ok) << "'" << c.text << "'";
    if (c.ok) {
      EXPECT_EQ(value, c.value) << "'" << c.text << "'";
    }
  }
}

TEST(RunnerOptions, EveryOptionLandsInItsField) {
  RunOptions o;
  std::string error;
  // Mixes "--option value" with "--option=value", and decimal with both hexadecimal forms.
  // --stop-on-sci-idle stands before the --sci-in it depends on, so that dependency can be judged
  // only after all the words are read.
  ASSERT_TRUE(parse({"--pc", "0xE000", "--chip", "711e20", "--mode", "bootstrap", "--crystal", "4", "--pru",
                     "--max-cycles=5000", "--max-instructions", "$100", "--until", "0xE0FF", "--until=57600",
                     "--stop-on-warning", "--stop-on-sci-idle", "--sci-in", "keys.txt", "--irq-at", "100", "--xirq-at", "$20", "--reset-at", "300", "--json",
                     "--dump", "$0040:16", "--dump=0xFFFE:2", "--trace", "-", "prog.s19"},
                    o, error))
      << error;
  // One program only: the "-" after --trace is taken as that option's value, not as standard input
  // for a program.
  EXPECT_EQ(o.programs, std::vector<std::string>{"prog.s19"});
  EXPECT_TRUE(o.pc_given);
  EXPECT_EQ(o.pc, 0xE000);
  EXPECT_EQ(o.machine.chip, 7);
  EXPECT_EQ(o.machine.mode, MODE_BOOTSTRAP);
  // The field holds a code, not megahertz: --crystal 4 is stored as 1.
  EXPECT_EQ(o.machine.crystal_freq, 1);
  EXPECT_TRUE(o.machine.pru);
  EXPECT_EQ(o.max_cycles, 5000u);
  EXPECT_EQ(o.max_instructions, 256u);
  // Repeated --until options add up instead of replacing each other; 57600 is 0xE100.
  EXPECT_EQ(o.until, (std::vector<uint16_t>{0xE0FF, 0xE100}));
  EXPECT_TRUE(o.stop_on_warning);
  EXPECT_TRUE(o.stop_on_sci_idle);
  EXPECT_EQ(o.sci.in, "keys.txt");
  // The size is asserted first because the lines below index the vector. Events keep the order of
  // the command line and are not sorted by time: cycle 100 stays ahead of cycle $20, which is 32.
  ASSERT_EQ(o.events.size(), 3u);
  EXPECT_EQ(o.events[0].cycle, 100u);
  EXPECT_EQ(o.events[0].pin, Pin::irq);
  EXPECT_EQ(o.events[1].cycle, 0x20u);
  EXPECT_EQ(o.events[1].pin, Pin::xirq);
  EXPECT_EQ(o.events[2].pin, Pin::reset);
  EXPECT_TRUE(o.json);
  ASSERT_EQ(o.dumps.size(), 2u);
  EXPECT_EQ(o.dumps[0].address, 0x0040);
  EXPECT_EQ(o.dumps[0].length, 16u);
  EXPECT_EQ(o.dumps[1].address, 0xFFFE);
  EXPECT_TRUE(o.trace);
  EXPECT_EQ(o.trace_path, "-");
}

// Chip, mode and crystal are written out here and must change along with the defaults, while the
// instruction limit is compared with its constant and follows it.
TEST(RunnerOptions, DefaultsAreTheSettingsDefaultsAndASafeLimit) {
  RunOptions o;
  std::string error;
  ASSERT_TRUE(parse({"prog.s19"}, o, error));
  EXPECT_FALSE(o.pc_given);
  EXPECT_EQ(o.machine.chip, 5);
  EXPECT_EQ(o.machine.mode, MODE_SINGLE_CHIP);
  EXPECT_EQ(o.machine.crystal_freq, 2);
  EXPECT_FALSE(o.machine.pru);
  EXPECT_EQ(o.max_instructions, DEFAULT_MAX_INSTRUCTIONS);
  EXPECT_FALSE(o.trace);
  EXPECT_FALSE(o.json);
}

TEST(RunnerOptions, ChipsByNumberAndByEveryFormOfTheirName) {
  // Chip numbers start at 1 and index chip_names directly; 0 and 9, just outside the range, are
  // among the refused cases further down.
  for (int chip = 1; chip <= 8; ++chip) {
    const std::string full = chip_names[chip];
    // Cuts the name from the front: MC68HC11E9 gives 68HC11E9 and then 11E9. substr throws if a
    // name is shorter than the offset, so a new entry in chip_names must have at least six
    // characters.
    std::vector<std::string> names = {std::to_string(chip), full, full.substr(2), full.substr(6)};
    // The shortest form is tried only for names that begin with MC68HC11. Cutting eight characters
    // from a name such as MC68HC711E20 would leave "1E20", which is no chip's name.
    if (full.rfind("MC68HC11", 0) == 0) names.push_back(full.substr(8));  // "E9"
    for (const std::string& name : names) {
      RunOptions o;
      std::string error;
      ASSERT_TRUE(parse({"--chip", name.c_str(), "p.s19"}, o, error)) << name << ": " << error;
      EXPECT_EQ(o.machine.chip, chip) << name;
    }
  }
}

TEST(RunnerOptions, ADashAndAnythingAfterDoubleDashIsTheProgram) {
  RunOptions o;
  std::string error;
  ASSERT_TRUE(parse({"--json", "--", "--odd-name.s19"}, o, error)) << error;
  EXPECT_EQ(o.programs, std::vector<std::string>{"--odd-name.s19"});
  // Parses into the same RunOptions as before, and the list must then hold "-" alone: programs
  // from an earlier parse do not carry over.
  ASSERT_TRUE(parse({"-"}, o, error)) << error;
  EXPECT_EQ(o.programs, std::vector<std::string>{"-"});
}

TEST(RunnerOptions, BadUsageIsRefusedWithAMessageNamingTheProblem) {
  struct Case {
    // Initialising the array directly keeps each list's backing storage alive as long as cases.
    // Moving these rows into a std::vector would leave the lists pointing at storage that is gone
    // after the statement.
    std::initializer_list<const char*> args;
    const char* message_part;
  };
  // Several rows sit one step past a limit: a dump length of 65537, A=256, or 17 bytes from $FFF0,
  // where 16 would end exactly at $FFFF. A malformed number is reported as such even when its
  // digits are also too large, as 99999999999999999999x shows.
  const Case cases[] = {
      {{}, "no program"},
      {{"--bogus", "p.s19"}, "unknown option '--bogus'"},
      {{"-x", "p.s19"}, "unknown option '-x'"},
      {{"p.s19", "--pc"}, "--pc needs a value"},
      {{"--pc", "0x10000", "p.s19"}, "--pc: '0x10000' is not an address"},
      {{"--pc", "9start", "p.s19"}, "--pc: '9start' is not an address"},  // a name starts with a letter
      {{"--until", "-3", "p.s19"}, "--until: '-3'"},
      {{"--chip", "0", "p.s19"}, "--chip: '0'"},
      {{"--chip", "9", "p.s19"}, "--chip: '9'"},
      {{"--chip", "E7", "p.s19"}, "--chip: 'E7'"},
      {{"--chip", "7E9", "p.s19"}, "--chip: '7E9'"},
      {{"--mode", "normal", "p.s19"}, "--mode: 'normal'"},
      {{"--crystal", "2", "p.s19"}, "--crystal: '2'"},
      {{"--max-cycles", "lots", "p.s19"}, "--max-cycles: 'lots' is not a number"},
      {{"--max-instructions", "", "p.s19"}, "--max-instructions: ''"},
      // A number too large for the count names the limit.
      {{"--max-instructions", "99999999999999999999", "p.s19"},
       "--max-instructions: '99999999999999999999' is too large; the largest is 18446744073709551615"},
      {{"--max-cycles", "0x10000000000000000", "p.s19"}, "'0x10000000000000000' is too large; the largest is"},
      {{"--reset-at", "$1FFFFFFFFFFFFFFFF", "p.s19"}, "'$1FFFFFFFFFFFFFFFF' is too large"},
      {{"--max-cycles", "99999999999999999999x", "p.s19"}, "'99999999999999999999x' is not a number"},
      {{"--max-cycles", "$", "p.s19"}, "--max-cycles: '$' is not a number"},
      {{"--irq-at", "0x", "p.s19"}, "--irq-at: '0x'"},
      {{"--dump", "0x40", "p.s19"}, "--dump: '0x40' is not ADDR:LEN"},
      {{"--dump", "0x40:0", "p.s19"}, "--dump: '0' is not a length"},
      {{"--dump", "0x40:65537", "p.s19"}, "--dump: '65537' is not a length"},
      {{"--dump", "0x1FFFF:1", "p.s19"}, "--dump: '0x1FFFF' is not an address"},
      {{"--trace", "", "p.s19"}, "--trace needs a file name"},
      {{"--json=yes", "p.s19"}, "--json takes no value"},
      {{"--stop-on-swi=1", "p.s19"}, "--stop-on-swi takes no value"},
      {{"--stop-on-sci-idle", "p.s19"}, "--stop-on-sci-idle needs --sci-in"},
      {{"--stop-on-sci-idle=1", "--sci-in", "k.txt", "p.s19"}, "--stop-on-sci-idle takes no value"},
      {{"--set", "PC", "p.s19"}, "--set: 'PC' is not REG=VALUE"},
      {{"--set", "Q=1", "p.s19"}, "--set: 'Q' is not a register (PC, SP, A, B, D, X, Y or CCR)"},
      {{"--set", "=1", "p.s19"}, "--set: '' is not a register"},
      {{"--set", "SPX=1", "p.s19"}, "--set: 'SPX' is not a register"},
      {{"--set", "A=256", "p.s19"}, "--set A: '256' is not a number from 0 to 255"},
      {{"--set", "ccr=$100", "p.s19"}, "--set ccr: '$100' is not a number from 0 to 255"},
      {{"--set", "PC=0x10000", "p.s19"}, "--set PC: '0x10000' is not a number from 0 to 65535"},
      {{"--set", "X=", "p.s19"}, "--set X: '' is not a number"},
      {{"--set", "Y=-1", "p.s19"}, "--set Y: '-1' is not a number"},
      {{"--set", "SP=stack", "p.s19"}, "--set SP: 'stack' is not a number"},  // a symbol for PC alone
      {{"p.s19", "--set"}, "--set needs a value"},
      {{"--poke", "2000", "p.s19"}, "--poke: '2000' is not ADDR=HEXBYTES"},
      {{"--poke", "$2000=123", "p.s19"}, "--poke: '123' is not bytes as pairs of hexadecimal digits"},
      {{"--poke", "$2000=", "p.s19"}, "--poke: '' is not bytes as pairs"},
      {{"--poke", "$2000=0G", "p.s19"}, "--poke: '0G' is not bytes as pairs"},
      {{"--poke", "$2000=$05", "p.s19"}, "--poke: '$05' is not bytes as pairs"},
      {{"--poke", "$2000=05 06", "p.s19"}, "--poke: '05 06' is not bytes as pairs"},
      {{"--poke", "$10000=05", "p.s19"}, "--poke: '$10000' is not an address"},
      {{"--poke", "$ram=05", "p.s19"}, "--poke: '$ram' is not an address"},
      {{"--poke", "$FFFF=0102", "p.s19"}, "--poke: 2 bytes from $FFFF run past $FFFF"},
      {{"--poke", "0xFFF0=000102030405060708090A0B0C0D0E0F10", "p.s19"}, "--poke: 17 bytes from $FFF0 run past"},
      {{"--version=2"}, "--version takes no value"},
  };
  for (const Case& c : cases) {
    RunOptions o;
    std::string error;
    EXPECT_FALSE(parse(c.args, o, error)) << c.message_part;
    // Looks for the text anywhere in the message, so a row may quote just the part that matters
    // and the rest of the wording stays free to change.
    EXPECT_NE(error.find(c.message_part), std::string::npos) << "message: " << error;
  }
}

TEST(RunnerOptions, SeveralProgramsInTheirOrderAndStandardInputOnce) {
  RunOptions o;
  std::string error;
  // An option may stand between programs without disturbing their order.
  ASSERT_TRUE(parse({"monitor.s19", "--stop-on-swi", "lab.s19", "-"}, o, error)) << error;
  EXPECT_EQ(o.programs, (std::vector<std::string>{"monitor.s19", "lab.s19", "-"}));
  EXPECT_TRUE(o.stop_on_swi);
  // Standard input can be read through only once, so a second "-" is refused even with a file
  // between the two.
  EXPECT_FALSE(parse({"-", "a.s19", "-"}, o, error));
  EXPECT_NE(error.find("standard input (-) given as a program more than once"), std::string::npos) << error;
}

// Names are matched without regard to case, and the longer forms ACCA, ACCB, ACCD, INX and INY
// reach the same registers. The largest values that fit, such as A=255 and D=$FFFF, pass here; 256
// for A is refused in the bad usage table.
TEST(RunnerOptions, SetTakesEachRegisterByNameWithinItsWidth) {
  struct Case {
    const char* arg;
    SetRegister reg;
    uint16_t value;
  };
  const Case cases[] = {
      {"PC=0x2000", SetRegister::PC, 0x2000}, {"sp=$1FFF", SetRegister::SP, 0x1FFF}, {"A=255", SetRegister::A, 255},
      {"b=0x7f", SetRegister::B, 0x7F},       {"D=$FFFF", SetRegister::D, 0xFFFF},   {"X=0", SetRegister::X, 0},
      {"Y=4660", SetRegister::Y, 0x1234},     {"CCR=$D0", SetRegister::CCR, 0xD0},   {"ACCA=1", SetRegister::A, 1},
      {"ACCB=2", SetRegister::B, 2},          {"accd=3", SetRegister::D, 3},         {"INX=4", SetRegister::X, 4},
      {"INY=5", SetRegister::Y, 5},
  };
  for (const Case& c : cases) {
    RunOptions o;
    std::string error;
    ASSERT_TRUE(parse({"--set", c.arg, "p.s19"}, o, error)) << c.arg << ": " << error;
    ASSERT_EQ(o.sets.size(), 1u) << c.arg;
    EXPECT_EQ(o.sets[0].reg, c.reg) << c.arg;
    EXPECT_EQ(o.sets[0].value, c.value) << c.arg;
  }
  // Repeatable, in the order given, also as --set=REG=VALUE.
  RunOptions o;
  std::string error;
  // In --set=D=0x0102 the first equals sign ends the option and the second belongs to its value.
  // Order matters because A is the high byte of D: D=0x0102 followed by A=9 makes $0902, while the
  // reverse leaves $0102.
  ASSERT_TRUE(parse({"--set=D=0x0102", "--set", "A=9", "p.s19"}, o, error)) << error;
  ASSERT_EQ(o.sets.size(), 2u);
  EXPECT_EQ(o.sets[0].reg, SetRegister::D);
  EXPECT_EQ(o.sets[1].reg, SetRegister::A);
}

TEST(RunnerOptions, PokeTakesPairsOfHexDigitsUpToTheLastAddress) {
  struct Case {
    const char* arg;
    uint16_t address;
    std::vector<uint8_t> bytes;
  };
  // The two sides of the equals sign are read differently. An address without a prefix is decimal,
  // so 8192 is $2000, but the bytes are bare hexadecimal pairs, so 2000 after the sign is $20 and
  // $00.
  const Case cases[] = {
      {"$202E=05", 0x202E, {0x05}},
      {"0x2018=0607", 0x2018, {0x06, 0x07}},
      {"8192=aBcD", 0x2000, {0xAB, 0xCD}},
      {"$FFFE=2000", 0xFFFE, {0x20, 0x00}},  // ends exactly at $FFFF
      {"0=00", 0x0000, {0x00}},
  };
  for (const Case& c : cases) {
    RunOptions o;
    std::string error;
    ASSERT_TRUE(parse({"--poke", c.arg, "p.s19"}, o, error)) << c.arg << ": " << error;
    ASSERT_EQ(o.pokes.size(), 1u);
    EXPECT_EQ(o.pokes[0].address, c.address) << c.arg;
    EXPECT_EQ(o.pokes[0].bytes, c.bytes) << c.arg;
  }
}

TEST(RunnerOptions, BadUsageExitsWithTwoAndPointsToHelp) {
  const RunnerOutput r = run_runner({"--crystal", "16", "prog.s19"});
  EXPECT_EQ(r.status, RUN_USAGE);
  EXPECT_EQ(r.out, "");
  // Compared whole, unlike the parse errors above, to pin the program name in front and the hint
  // on its own line.
  EXPECT_EQ(r.err, "zorbu-run: --crystal: '16' is not 4 or 8 (MHz)\nTry 'zorbu-run --help'.\n");
}

TEST(RunnerOptions, VersionNeedsNoProgram) {
  const RunnerOutput r = run_runner({"--version"});
  EXPECT_EQ(r.status, RUN_OK);
  // ZORBU_VERSION must expand to a string literal, since it is joined to its neighbours at compile
  // time.
  EXPECT_EQ(r.out, "zorbu-run " ZORBU_VERSION "\n");
  EXPECT_EQ(r.err, "");
}

TEST(RunnerOptions, WithJsonBadUsageIsAlsoOneJsonObject) {
  // --json after the bad option, which the parse never reaches.
  RunnerOutput r = run_runner({"--set", "Q=1", "--json", "p.s19"});
  EXPECT_EQ(r.status, RUN_USAGE);
  // The object carries the message without the program name or the help hint, and the error stream
  // still gets the full text, so both readers are served.
  EXPECT_EQ(r.out,
            "{\"stop\":\"error\",\"status\":2,\"message\":\"--set: 'Q' is not a register (PC, SP, A, B, D, X, Y or "
            "CCR)\"}\n");
  EXPECT_EQ(r.err, "zorbu-run: --set: 'Q' is not a register (PC, SP, A, B, D, X, Y or CCR)\nTry 'zorbu-run --help'.\n");
  // After "--" it is a program name, not the option.
  r = run_runner({"--bogus", "--", "--json"});
  EXPECT_EQ(r.status, RUN_USAGE);
  // The status is still a usage error because of --bogus, but no JSON appears.
  EXPECT_EQ(r.out, "");
}

TEST(RunnerOptions, HelpNamesEveryOptionAndNeedsNoProgram) {
  const RunnerOutput r = run_runner({"--help"});
  EXPECT_EQ(r.status, RUN_OK);
  EXPECT_EQ(r.err, "");
  // This list is kept by hand, so a new option is checked only once it is added here. --sci-in and
  // --sci-out are looked for in the SCI tests.
  for (const char* option : {"--pc", "--chip", "--mode", "--crystal", "--pru", "--max-cycles", "--max-instructions",
                             "--until", "--stop-on-warning", "--irq-at", "--xirq-at", "--reset-at", "--json",
                             "--dump", "--trace", "--help", "--version", "--set", "--poke", "--stop-on-swi",
                             "--stop-on-sci-idle", "Exit status"})
    EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

// A number without a text gives an empty string, whether it lies inside the range, like 3, or off
// either end, like -1 and 16.
TEST(RunnerWarningTexts, OneLineJoinsTheRowsWithoutTheManualHint) {
  EXPECT_EQ(warning_line(1), "WARNING: Unable to read from memory location. Assuming 0 for now.");
  EXPECT_EQ(warning_line(2), "WARNING: Unable to write to memory location.");
  EXPECT_EQ(warning_line(7), "WARNING: Programming EEPROM not implemented");
  EXPECT_EQ(warning_line(15), "WARNING: Parallel IO system not implemented");
  EXPECT_EQ(warning_line(3), "");
  EXPECT_EQ(warning_line(0), "");
  EXPECT_EQ(warning_line(16), "");
  EXPECT_EQ(warning_line(-1), "");
}

}  // namespace
