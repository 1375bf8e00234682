// zorbu-run's profile and its address options by name: the instructions and
// cycles of each symbol's stretch against counts worked out by hand from the
// program's instructions, an interrupt handler and a WAI among them; symbols
// for every address option, and the message for an unknown one.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "memory/memory.h"
#include "tests/runner/runner_support.h"
#include "tests/support/machine.h"
#include "tests/support/symbols.h"
#include "tests/support/temp_dir.h"

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// profile.s's symbols (profile.sym), as the load of profile.s19 gives them.
const std::string PROFILE = runner_program("profile.s19");

// zorbu-run with these arguments (the program name is added).
RunnerOutput run_runner_vector(const std::vector<std::string>& args) {
  std::vector<const char*> argv{"zorbu-run"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  CapturedStream out, err;
  const int status = headless_main(static_cast<int>(argv.size()), argv.data(), out.file(), err.file());
  return {status, out.text(), err.text()};
}

void use_program_symbols(const std::string& sym) {
  program_symbols.clear();
  for (const auto& [name, address] : load_symbols(sym)) program_symbols.add(name, address);
}

class RunnerProfileTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    use_program_symbols(runner_program("profile.sym"));
  }
  void TearDown() override { program_symbols.clear(); }
};

// ---- the stretches ----

TEST(Profiler, EachAddressCountsInTheStretchOfTheLastSymbolAtOrBelowIt) {
  SymbolTable t;
  t.add("main", 0x1000);
  t.add("entry", 0x1000);  // a second name of $1000: the stretch is main's
  t.add("sub", 0x1010);
  t.add("after", 0xFFFF);
  t.add("unused", 0x2000);  // never runs: no line
  Profiler p(t);
  p.executed(0x0FFF, 4);  // below every symbol
  p.executed(0x1000, 3);
  p.executed(0x100F, 2);  // the last address of main's stretch
  p.executed(0x1010, 6);
  p.halted(1);  // halted steps: where the last instruction ran
  p.halted(1);
  p.executed(0xFFFF, 5);
  const std::vector<ProfileLine> lines = p.lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1].name, "main");
  EXPECT_EQ(lines[1].instructions, 2u);
  EXPECT_EQ(lines[1].cycles, 5u);
  // Most cycles first; main and after tie at 5: the lower address first.
  CapturedStream out;
  ASSERT_TRUE(write_profile(out.file(), lines));
  EXPECT_EQ(out.text(), "sub 1 8\nmain 2 5\nafter 1 5\n(none) 1 4\n");
}

TEST(Profiler, WithoutSymbolsEverythingIsNone) {
  Profiler p{SymbolTable{}};
  p.executed(0x0000, 2);
  p.executed(0xE000, 3);
  const std::vector<ProfileLine> lines = p.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].name, "(none)");
  EXPECT_EQ(lines[0].instructions, 2u);
  EXPECT_EQ(lines[0].cycles, 5u);
}

// ---- the hand-counted program ----

// Cycles from the instruction timing tables:
//   start: LDS # 3, CLI 2, LDAA # 2, STAA dir 3, LDAB # 2 = 5 instructions, 12
//   loop, three times: BSR 6, JSR ext 6, DECB 2, BNE 3 = 4, 17; then JSR dir 5:
//     13 instructions, 56 cycles
//   (none): the RTS at $0040 that start wrote: 1, 5
//   fill, three calls: LDAA # 2, STAA dir 3, RTS 5 = 3, 10: 9, 30
//   delay, three calls: LDX # 3, four times DEX 3 + BNE 3, RTS 5 = 10, 32:
//     30 instructions, 96 cycles
// 58 instructions and 199 cycles to `idle`.
constexpr const char* PROFILE_TO_IDLE =
    "delay 30 96\n"
    "loop 13 56\n"
    "fill 9 30\n"
    "start 5 12\n"
    "(none) 1 5\n";

// With an IRQ at cycle 40 and another at cycle 1000, and on to `done`. The
// first comes before the BNE at cycle 40 in the first delay and is taken
// after it: irq_h's INC ext 6 and RTI 12 count under irq_h, not delay. At
// `idle` the count is 199 + 18 = 217; the WAI takes 14 (to 231), then waits
// a cycle a step: the steps that start at 231 to 1000, 770 cycles, the last
// of which raises the second IRQ; the WAI's stretch has 1 instruction and
// 14 + 770 cycles. irq_h runs again (18), its RTI returns to `done`: 1019
// cycles, 63 instructions, 63 + 770 steps.
constexpr const char* PROFILE_WITH_IRQ =
    "idle 1 784\n"
    "delay 30 96\n"
    "loop 13 56\n"
    "irq_h 4 36\n"
    "fill 9 30\n"
    "start 5 12\n"
    "(none) 1 5\n";

TEST_F(RunnerProfileTest, CountsPerRoutineMatchTheHandCount) {
  struct Case {
    std::vector<std::string> args;
    const char* profile;
    const char* cycles;
    const char* instructions;
  };
  const Case cases[] = {
      {{"--until", "idle"}, PROFILE_TO_IDLE, "199", "58"},
      {{"--until", "done", "--irq-at", "40", "--irq-at", "1000"}, PROFILE_WITH_IRQ, "1019", "833"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--profile", "-", PROFILE});
    const RunnerOutput o = run_runner_vector(args);
    EXPECT_EQ(o.status, RUN_OK) << o.err;
    EXPECT_EQ(o.err, "");
    // The profile's lines, then the final state.
    const std::string profile = c.profile;
    ASSERT_EQ(o.out.substr(0, profile.size()), profile) << o.out;
    EXPECT_EQ(o.out.substr(profile.size(), 3), "PC=");
    EXPECT_EQ(value_of(o.out, "stop"), "until");
    EXPECT_EQ(value_of(o.out, "cycles"), c.cycles);
    EXPECT_EQ(value_of(o.out, "instructions"), c.instructions);
    EXPECT_EQ(value_of(o.out, "SP"), "$01FF");
  }
  EXPECT_EQ(emul_ptr[0x0081], 2);  // ticks: both IRQs served
}

TEST_F(RunnerProfileTest, TheRunIsTheSameWithAndWithoutTheProfile) {
  TempDir dir;
  const RunnerOutput with = run_runner(
      {"--until", "done", "--irq-at", "40", "--irq-at", "1000", "--profile", "-", "--trace", "with.txt", PROFILE});
  const RunnerOutput plain =
      run_runner({"--until", "done", "--irq-at", "40", "--irq-at", "1000", "--trace", "plain.txt", PROFILE});
  ASSERT_EQ(plain.status, RUN_OK) << plain.err;
  EXPECT_EQ(with.out, std::string(PROFILE_WITH_IRQ) + plain.out);
  EXPECT_EQ(read_file("with.txt"), read_file("plain.txt"));
  EXPECT_NE(read_file("plain.txt"), "");
  // Both on standard output: the trace's lines, the profile's, the final state.
  const RunnerOutput both = run_runner({"--until", "idle", "--profile", "-", "--trace", "-", PROFILE});
  const RunnerOutput trace = run_runner({"--until", "idle", "--trace", "-", PROFILE});
  const size_t state = trace.out.find("PC=");
  ASSERT_NE(state, std::string::npos);
  EXPECT_EQ(both.out, trace.out.substr(0, state) + PROFILE_TO_IDLE + trace.out.substr(state));
}

TEST_F(RunnerProfileTest, WithJsonTheProfileIsAlsoAnArray) {
  const RunnerOutput o = run_runner({"--json", "--until", "idle", "--profile", "-", PROFILE});
  EXPECT_EQ(o.status, RUN_OK) << o.err;
  const std::string lines = PROFILE_TO_IDLE;
  ASSERT_EQ(o.out.substr(0, lines.size()), lines);
  // The JSON object is the last line, whole.
  const std::string json = o.out.substr(lines.size());
  EXPECT_EQ(json.find('\n'), json.size() - 1) << json;
  EXPECT_EQ(json.rfind("{\"stop\":\"until\",\"status\":0,", 0), 0u) << json;
  EXPECT_NE(json.find(",\"dumps\":[],\"profile\":[{\"name\":\"delay\",\"instructions\":30,\"cycles\":96},"
                      "{\"name\":\"loop\",\"instructions\":13,\"cycles\":56},"
                      "{\"name\":\"fill\",\"instructions\":9,\"cycles\":30},"
                      "{\"name\":\"start\",\"instructions\":5,\"cycles\":12},"
                      "{\"name\":\"(none)\",\"instructions\":1,\"cycles\":5}]}\n"),
            std::string::npos)
      << json;

  // Into a file, the JSON on standard output alone; without --profile, no
  // "profile" at all.
  TempDir dir;
  const RunnerOutput to_file = run_runner({"--json", "--until", "idle", "--profile", "prof.txt", PROFILE});
  EXPECT_EQ(to_file.status, RUN_OK) << to_file.err;
  EXPECT_EQ(read_file("prof.txt"), lines);
  EXPECT_EQ(to_file.out, json);
  const RunnerOutput without = run_runner({"--json", "--until", "idle", PROFILE});
  EXPECT_EQ(without.out.find("\"profile\":"), std::string::npos) << without.out;
}

TEST_F(RunnerProfileTest, TheProfileFileIsNeverAFileTheRunNeeds) {
  TempDir dir;
  TempDir::write("copy.s19", read_file(PROFILE));
  TempDir::write("copy.sym", read_file(runner_program("profile.sym")));  // its symbols, beside it
  TempDir::write("keep.txt", "kept\n");  // emptied as the trace file, then refused as the profile's
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"--profile", "copy.s19", "copy.s19"}, "the profile file 'copy.s19' is the program 'copy.s19'; choose another name"},
      {{"--profile", "./copy.s19", "copy.s19"}, "the profile file './copy.s19' is the program"},
      {{"--trace", "keep.txt", "--profile", "keep.txt", "copy.s19"},
       "the profile file 'keep.txt' is the trace file 'keep.txt'; choose another name"},
      {{"--trace", "new.txt", "--profile", "./new.txt", "copy.s19"},
       "the profile file './new.txt' is the trace file"},
      {{"--profile", "no/such/dir.txt", "copy.s19"},
       "cannot open profile file 'no/such/dir.txt': No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::vector<std::string> args{"--until", "idle"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunnerOutput o = run_runner_vector(args);
    EXPECT_EQ(o.status, RUN_USAGE);
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(read_file("copy.s19"), read_file(PROFILE));  // the program untouched
  }
}

TEST_F(RunnerProfileTest, AProfileThatCannotBeWrittenFailsTheRunAfterItsFinalState) {
  const RunnerOutput o = run_runner({"--json", "--until", "idle", "--profile", "/dev/full", PROFILE});
  EXPECT_EQ(o.status, RUN_USAGE);
  EXPECT_NE(o.err.find("cannot write profile file '/dev/full': No space left on device"), std::string::npos)
      << o.err;
  EXPECT_EQ(o.out.rfind("{\"stop\":\"until\",\"status\":2,", 0), 0u) << o.out;
  EXPECT_NE(o.out.find("\"message\":\"cannot write profile file '/dev/full'"), std::string::npos) << o.out;
}

// ---- symbols for addresses ----

TEST_F(RunnerProfileTest, EveryAddressOptionTakesASymbol) {
  struct Case {
    std::vector<std::string> args;
    const char* pc;            // where the run stops
    const char* instructions;  // how many ran
    const char* dump;          // the first mem[] line, if any
  };
  // start $E000, loop $E00A, idle $E014, fill $E017 (86 05 97 80 39),
  // filled $0080, ticks $0081.
  const Case cases[] = {
      {{"--until", "fill"}, "$E017", "6", ""},
      {{"--until", "$E017"}, "$E017", "6", ""},  // numbers as before
      {{"--until", "done", "--until", "fill"}, "$E017", "6", ""},
      {{"--pc", "loop", "--set", "SP=$01FF", "--until", "fill"}, "$E017", "1", ""},
      {{"--set", "PC=loop", "--set", "SP=$01FF", "--until", "fill"}, "$E017", "1", ""},
      {{"--pc", "idle", "--set", "PC=loop", "--set", "SP=$01FF", "--until", "fill"}, "$E017", "1", ""},
      {{"--until", "idle", "--dump", "fill:5"}, "$E014", "58", "mem[$E017]=86 05 97 80 39"},
      {{"--until", "idle", "--dump", "filled:2"}, "$E014", "58", "mem[$0080]=05 00"},
      {{"--poke", "ticks=07", "--dump", "filled:2", "--pc", "fill", "--max-instructions", "2"},
       "$E01B",
       "2",
       "mem[$0080]=05 07"},
      // fill's LDAA #5 made LDAA #9 by a poke at its name.
      {{"--until", "idle", "--poke", "fill=8609", "--dump", "$0080:1"}, "$E014", "58", "mem[$0080]=09"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::vector<std::string> args = c.args;
    args.push_back(PROFILE);
    const RunnerOutput o = run_runner_vector(args);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(value_of(o.out, "PC"), c.pc) << o.out;
    EXPECT_EQ(value_of(o.out, "instructions"), c.instructions);
    if (*c.dump) {
      EXPECT_NE(o.out.find(std::string(c.dump) + "\n"), std::string::npos) << o.out;
    }
  }
}

TEST_F(RunnerProfileTest, AnUnknownSymbolIsABadUsageNamingTheNearestOnes) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"--pc", "strat"}, "--pc: unknown symbol 'strat' (nearest: start, "},
      {{"--until", "dne"}, "--until: unknown symbol 'dne' (nearest: done, "},
      {{"--until", "idle", "--until", "Fill"}, "--until: unknown symbol 'Fill' (nearest: fill, "},
      {{"--dump", "fil:2"}, "--dump: unknown symbol 'fil' (nearest: fill, "},
      {{"--poke", "tick=01"}, "--poke: unknown symbol 'tick' (nearest: ticks, "},
      {{"--set", "PC=lop"}, "--set PC: unknown symbol 'lop' (nearest: loop, "},
      // A name's bytes past $FFFF, known only once its address is.
      {{"--poke", "irq_h=" + std::string(2 * (0x10000 - 0xE023 + 1), '0')},
       "--poke: 8158 bytes from irq_h ($E023) run past $FFFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    for (bool json : {false, true}) {
      std::vector<std::string> args = c.args;
      if (json) args.push_back("--json");
      args.push_back(PROFILE);
      const RunnerOutput o = run_runner_vector(args);
      EXPECT_EQ(o.status, RUN_USAGE);
      EXPECT_EQ(o.err.rfind(std::string("zorbu-run: ") + c.message, 0), 0u) << o.err;
      EXPECT_NE(o.err.find("Try 'zorbu-run --help'."), std::string::npos);
      EXPECT_EQ(o.out, json ? "{\"stop\":\"error\",\"status\":2,\"message\":\"" +
                                  o.err.substr(11, o.err.find('\n') - 11) + "\"}\n"
                            : "");
    }
  }
  // A program without symbols says so.
  program_symbols.clear();
  TempDir dir;
  TempDir::write("nop.s19", "S104010001F9\nS9030000FC\n");
  const RunnerOutput o = run_runner({"--pc", "0x100", "--until", "done", "nop.s19"});
  EXPECT_EQ(o.status, RUN_USAGE);
  EXPECT_EQ(o.err.rfind("zorbu-run: --until: unknown symbol 'done' (the program has no symbols)\n", 0), 0u)
      << o.err;
}

TEST(RunnerProfileOptions, ProfileNeedsAFileAndShareStandardOutputOnlyWithTheTrace) {
  struct Case {
    std::vector<std::string> args;
    const char* message;  // "" when the command line is good
  };
  const Case cases[] = {
      {{"--profile", "", "p.s19"}, "--profile needs a file name (or - for standard output)"},
      {{"p.s19", "--profile"}, "--profile needs a value"},
      {{"--profile", "-", "--sci-out", "-", "p.s19"},
       "--profile - and --sci-out - cannot both write to standard output"},
      {{"--profile", "-", "--trace", "-", "p.s19"}, ""},
      {{"--profile=-", "--sci-out", "out.txt", "p.s19"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::vector<const char*> argv{"zorbu-run"};
    for (const std::string& a : c.args) argv.push_back(a.c_str());
    RunOptions o;
    std::string error;
    const bool ok = parse_run_options(static_cast<int>(argv.size()), argv.data(), o, error);
    EXPECT_EQ(ok, !*c.message) << error;
    if (*c.message) {
      EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    if (ok) {
      EXPECT_TRUE(o.profile);
      EXPECT_EQ(o.profile_path, "-");
    }
  }
}

}  // namespace
