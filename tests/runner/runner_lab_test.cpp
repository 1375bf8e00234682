// zorbu-run setting up a lab exercise: register values and memory bytes
// after the load, a monitor and a user program loaded together, the stop
// before the closing SWI, and failures reported as JSON too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cpu.h"
#include "memory/memory.h"
#include "tests/runner/runner_support.h"
#include "tests/support/machine.h"
#include "tests/support/temp_dir.h"

namespace {

std::string lab_program(const std::string& name) {
  return std::string(ZORBU_SOURCE_DIR) + "/examples/lab/" + name;
}

// Addresses from the programs' .sym files.
constexpr uint16_t MAXOF_SWI = 0x200C, MAXOF_COUNT = 0x2019, MAXOF_TABLE = 0x201A, MAXOF_MAX = 0x2022;
constexpr uint16_t BITCOUNT_SWI = 0x2009, BITCOUNT_VALUE = 0x2024, BITCOUNT_ONES = 0x2026;
constexpr uint16_t MONITOR_START = 0xE000, MONITOR_BACK = 0xE006;
constexpr uint16_t STACK_TOP = 0x1FFF;  // where the course's monitor puts the stack

std::string hex(unsigned value, int digits) {
  char text[8];
  std::snprintf(text, sizeof text, "$%0*X", digits, value);
  return text;
}

// A program that loads one NOP at $0100 and sets no start address: the
// other tests' instructions come from pokes.
constexpr const char* NOP_PROGRAM = "S104010001F9\nS9030000FC\n";

class RunnerLabTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    TempDir::write("nop.s19", NOP_PROGRAM);
  }
  TempDir dir;

  // A lab program as the board runs it: expanded mode, the monitor's stack,
  // started at $2000, stopped before its closing SWI.
  RunnerOutput run_lab(const std::string& program, std::vector<std::string> extra) {
    // No --pc: the program's S9 record gives its start.
    std::vector<std::string> args{"--mode", "expanded", "--set", "SP=" + hex(STACK_TOP, 4), "--stop-on-swi"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(lab_program(program));
    return run_vector(args);
  }
  // zorbu-run with these arguments, and `input` as its standard input.
  static RunnerOutput run_vector(const std::vector<std::string>& args, const std::string& input = "") {
    std::vector<std::string> words{"zorbu-run"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    CapturedStream out, err;
    std::string bytes = input;
    FILE* in = fmemopen(bytes.data(), bytes.size(), "r");
    if (!in) in = std::fopen("/dev/null", "r");  // fmemopen refuses an empty buffer
    const int status = headless_main(static_cast<int>(argv.size()), argv.data(), out.file(), err.file(), in);
    std::fclose(in);
    return {status, out.text(), err.text()};
  }
};

// ---- the lab programs reach their results ----

TEST_F(RunnerLabTest, MaxOfATablePokedIntoMemory) {
  struct Case {
    std::vector<std::string> pokes;
    uint8_t max;
    uint8_t count;  // entries looked at
  };
  const Case cases[] = {
      {{}, 200, 4},  // the assembled table: 3, 200, 17, 99
      {{"--poke", "$2019=01"}, 3, 1},
      {{"--poke", "$2019=03", "--poke", "$201A=050706"}, 7, 3},
      {{"--poke=$2019=08", "--poke", "$201A=0102030405060708"}, 8, 8},
      {{"--poke", "$201A=FF"}, 255, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.pokes));
    std::vector<std::string> extra = c.pokes;
    const RunnerOutput o = run_lab("maxof.s19", extra);
    EXPECT_EQ(o.status, RUN_OK) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(value_of(o.out, "stop"), "swi");
    EXPECT_EQ(value_of(o.out, "PC"), hex(MAXOF_SWI, 4));  // before the SWI, not through it
    EXPECT_EQ(emul_ptr[MAXOF_MAX], c.max);
    EXPECT_EQ(value_of(o.out, "A"), hex(c.max, 2));
    EXPECT_EQ(value_of(o.out, "X"), hex(MAXOF_TABLE + c.count, 4));
    EXPECT_EQ(value_of(o.out, "SP"), hex(STACK_TOP, 4));  // the subroutine returned
    EXPECT_EQ(emul_ptr[MAXOF_COUNT], c.count);
  }
}

TEST_F(RunnerLabTest, BitCountKeepsAAndXAcrossItsSubroutine) {
  struct Case {
    const char* value;
    uint8_t ones;
  };
  const Case cases[] = {{"F00F", 8}, {"0000", 0}, {"FFFF", 16}, {"8001", 2}, {"1234", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const RunnerOutput o =
        run_lab("bitcount.s19", {"--set", "X=$ABCD", "--poke", std::string("$2024=") + c.value, "--json",
                                 "--dump", "$2024:3"});
    EXPECT_EQ(o.status, RUN_OK) << o.err;
    const unsigned value = static_cast<unsigned>(std::stoul(c.value, nullptr, 16));
    EXPECT_NE(o.out.find("\"stop\":\"swi\""), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\"PC\":" + std::to_string(BITCOUNT_SWI) + ","), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\"A\":" + std::to_string(value >> 8) + ","), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\"B\":" + std::to_string(c.ones) + ","), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\"X\":" + std::to_string(0xABCD) + ","), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\"SP\":" + std::to_string(STACK_TOP) + ","), std::string::npos) << o.out;
    const std::string bytes = "\"bytes\":[" + std::to_string(value >> 8) + "," + std::to_string(value & 0xFF) +
                              "," + std::to_string(c.ones) + "]";
    EXPECT_NE(o.out.find(bytes), std::string::npos) << o.out;
    EXPECT_EQ(emul_ptr[BITCOUNT_ONES], c.ones);
    EXPECT_EQ(peek_word(BITCOUNT_VALUE), value);
  }
}

TEST_F(RunnerLabTest, WithoutTheMonitorsStackTheSubroutineCallWritesWhereNoMemoryIs) {
  // SP = 0: JSR pushes its return address at $0000 and $FFFF, the read-only
  // vector area, and returns through whatever $FFFF holds.
  const RunnerOutput o = run_vector({"--mode", "expanded", "--set", "PC=$2000", "--stop-on-swi",
                                     "--stop-on-warning", lab_program("bitcount.s19")});
  EXPECT_EQ(o.status, RUN_WARNING);
  EXPECT_NE(o.err.find("PC=$2003 WARNING: Unable to write to memory location. (warning 2)"), std::string::npos)
      << o.err;
}

TEST_F(RunnerLabTest, WarningsShownCountedOrNeither) {
  // STAA $E000; BRA back, in internal RAM: every store to ROM raises
  // warning 2; 7 instructions make 4 of them.
  const std::vector<std::string> base{"--poke", "$0100=B7E00020FB", "--set", "PC=$0100", "--max-instructions", "7"};
  struct Case {
    const char* shown;  // nullptr: the option not given
    int lines;          // warning lines on the error stream
    const char* total;  // the error stream's total line, or ""
  };
  const Case cases[] = {
      {nullptr, 4, ""}, {"all", 4, ""}, {"count", 0, "zorbu-run: 4 warnings\n"}, {"none", 0, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown ? c.shown : "default");
    for (bool json : {false, true}) {
      std::vector<std::string> args = base;
      if (c.shown) args.insert(args.end(), {"--warnings", c.shown});
      if (json) args.push_back("--json");
      args.push_back("nop.s19");
      const RunnerOutput o = run_vector(args);
      EXPECT_EQ(o.status, RUN_LIMIT) << o.err;
      int lines = 0;
      for (size_t at = 0; (at = o.err.find("(warning 2)\n", at)) != std::string::npos; ++at) ++lines;
      EXPECT_EQ(lines, c.lines) << o.err;
      if (c.lines == 0) {
        EXPECT_EQ(o.err, c.total);
      }
      if (json) {
        EXPECT_NE(o.out.find("\"warnings\":4"), std::string::npos) << o.out;
      } else {
        EXPECT_EQ(value_of(o.out, "warnings"), "4");
      }
    }
  }
  const RunnerOutput bad = run_vector({"--warnings", "some", "nop.s19"});
  EXPECT_EQ(bad.status, RUN_USAGE);
  EXPECT_NE(bad.err.find("--warnings takes all, count or none, not 'some'"), std::string::npos) << bad.err;
}

// ---- --stop-on-swi ----

TEST_F(RunnerLabTest, StopOnSwiStopsBeforeAnySwiEvenOneWrittenAsItRuns) {
  // LDAA #$3F; STAA $0110; JMP $0110 in internal RAM: the SWI is stored by
  // the program itself.
  const std::vector<std::string> base{"--poke", "$0100=863FB701107E0110", "--set", "PC=$0100", "--set", "SP=$01FF"};
  std::vector<std::string> args = base;
  args.insert(args.end(), {"--stop-on-swi", "nop.s19"});
  RunnerOutput o = run_vector(args);
  EXPECT_EQ(o.status, RUN_OK) << o.err;
  EXPECT_EQ(value_of(o.out, "stop"), "swi");
  EXPECT_EQ(value_of(o.out, "PC"), "$0110");
  EXPECT_EQ(value_of(o.out, "SP"), "$01FF");
  EXPECT_EQ(value_of(o.out, "instructions"), "3");
  EXPECT_EQ(value_of(o.out, "cycles"), "9");  // LDAA 2, STAA 4, JMP 3: the SWI's 14 not counted

  // Without it the SWI executes: nine bytes stacked, the I bit set.
  args = base;
  args.insert(args.end(), {"--max-instructions", "4", "nop.s19"});
  o = run_vector(args);
  EXPECT_EQ(value_of(o.out, "stop"), "max-instructions");
  EXPECT_EQ(value_of(o.out, "SP"), "$01F6");
  EXPECT_EQ(value_of(o.out, "cycles"), "23");
}

TEST_F(RunnerLabTest, AProgramThatStartsOnItsSwiRunsNothing) {
  const RunnerOutput o =
      run_vector({"--poke", "$0040=3F", "--set", "PC=$0040", "--stop-on-swi", "nop.s19"});
  EXPECT_EQ(o.status, RUN_OK) << o.err;
  EXPECT_EQ(value_of(o.out, "stop"), "swi");
  EXPECT_EQ(value_of(o.out, "PC"), "$0040");
  EXPECT_EQ(value_of(o.out, "instructions"), "0");
  EXPECT_EQ(value_of(o.out, "cycles"), "0");
}

TEST_F(RunnerLabTest, AStopAddressOnTheSwiIsReportedAsTheStopAddress) {
  const RunnerOutput o = run_lab("maxof.s19", {"--until", "$200C"});
  EXPECT_EQ(value_of(o.out, "stop"), "until");
  EXPECT_EQ(value_of(o.out, "PC"), "$200C");
}

// ---- --set and --poke ----

TEST_F(RunnerLabTest, SetAndPokeComeAfterTheLoadInTheOrderGiven) {
  // maxof's table starts 3, 200: a poke replaces the loaded bytes; a later
  // --set replaces an earlier one; D sets both accumulators.
  const RunnerOutput o =
      run_vector({"--mode", "expanded", "--set", "PC=$2019", "--set", "PC=$2000", "--set", "D=$1234", "--set",
                  "B=$56", "--set", "Y=$0102", "--set", "CCR=$C1", "--set", "SP=$1FFF", "--poke", "$201A=09",
                  "--max-instructions", "0", lab_program("maxof.s19")});
  EXPECT_EQ(o.status, RUN_LIMIT) << o.err;
  EXPECT_EQ(value_of(o.out, "PC"), "$2000");
  EXPECT_EQ(value_of(o.out, "A"), "$12");
  EXPECT_EQ(value_of(o.out, "B"), "$56");
  EXPECT_EQ(value_of(o.out, "Y"), "$0102");
  EXPECT_EQ(value_of(o.out, "CCR"), "$C1");
  EXPECT_EQ(value_of(o.out, "SP"), "$1FFF");
  EXPECT_EQ(emul_ptr[MAXOF_TABLE], 0x09);
  EXPECT_EQ(emul_ptr[MAXOF_TABLE + 1], 200);
}

TEST_F(RunnerLabTest, PokesReachRomAndTheRegisterBlockWithoutSideEffectsOrWarnings) {
  // TFLG1 clears the flags written as 1 when the program writes it; a poke
  // stores the byte as it is. $E000 is ROM in single-chip mode.
  const RunnerOutput o = run_vector({"--poke", "$1023=F0", "--poke", "$E000=3F", "--pc", "$E000", "--stop-on-swi",
                                     "--dump", "$1023:1", "--dump", "$E000:1", "nop.s19"});
  EXPECT_EQ(o.status, RUN_OK) << o.err;
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(value_of(o.out, "warnings"), "0");
  EXPECT_NE(o.out.find("mem[$1023]=F0\n"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("mem[$E000]=3F\n"), std::string::npos) << o.out;
}

TEST_F(RunnerLabTest, ASetPcGivesTheStartOfAProgramWithoutOne) {
  const RunnerOutput o = run_vector({"--set", "PC=$0100", "--max-instructions", "1", "nop.s19"});
  EXPECT_EQ(o.status, RUN_LIMIT) << o.err;
  EXPECT_EQ(value_of(o.out, "PC"), "$0101");  // one NOP
  EXPECT_EQ(value_of(o.out, "cycles"), "2");
}

// ---- several programs ----

TEST_F(RunnerLabTest, AMonitorAndAUserProgramLoadedTogether) {
  // The monitor sets the reset vector and the stack and starts the program
  // at $2000; the program's SWI comes back to the monitor through $FFF6.
  RunnerOutput o = run_vector({"--mode", "expanded", "--stop-on-swi", lab_program("monitor.s19"),
                               lab_program("bitcount.s19")});
  EXPECT_EQ(o.status, RUN_OK) << o.err;
  EXPECT_EQ(value_of(o.out, "stop"), "swi");
  EXPECT_EQ(value_of(o.out, "PC"), hex(BITCOUNT_SWI, 4));
  EXPECT_EQ(value_of(o.out, "SP"), hex(STACK_TOP, 4));
  EXPECT_EQ(emul_ptr[BITCOUNT_ONES], 8);

  o = run_vector({"--mode", "expanded", "--until", hex(MONITOR_BACK, 4), "--json", lab_program("monitor.s19"),
                  lab_program("bitcount.s19")});
  EXPECT_EQ(o.status, RUN_OK) << o.err;
  EXPECT_NE(o.out.find("\"stop\":\"until\""), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("\"PC\":" + std::to_string(MONITOR_BACK) + ","), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("\"SP\":" + std::to_string(STACK_TOP - 9) + ","), std::string::npos) << o.out;
  // The report names the program run, the last one.
  EXPECT_NE(o.out.find("\"program\":\"" + lab_program("bitcount.s19") + "\""), std::string::npos) << o.out;
  EXPECT_EQ(peek_word(0xFFFE), MONITOR_START);
}

TEST_F(RunnerLabTest, ALaterProgramOverwritesAnEarlierOneWhereTheyMeet) {
  TempDir::write("first.s19", "S1060040AABBCC88\nS9030000FC\n");
  TempDir::write("second.s19", "S1060041DDEEFFEE\nS9030000FC\n");
  const RunnerOutput o = run_vector({"--pc", "0", "--max-instructions", "0", "--dump", "$0040:3", "first.s19",
                                     "second.s19"});
  EXPECT_EQ(o.status, RUN_LIMIT) << o.err;
  EXPECT_NE(o.out.find("mem[$0040]=AA DD EE\n"), std::string::npos) << o.out;
}

TEST_F(RunnerLabTest, AMissingProgramAmongSeveralIsNamed) {
  const RunnerOutput o = run_vector({"--pc", "0", lab_program("monitor.s19"), "/nonexistent/lab.s19"});
  EXPECT_EQ(o.status, RUN_USAGE);
  EXPECT_EQ(o.err, "zorbu-run: program '/nonexistent/lab.s19': cannot open: No such file or directory\n");
  EXPECT_EQ(o.out, "");
}

// ---- the start address ----

TEST_F(RunnerLabTest, WithoutAResetVectorTheLastProgramsS9RecordGivesTheStart) {
  TempDir::write("at0100.s19", "S104010001F9\nS9030100FB\n");  // NOP at $0100, S9 $0100
  TempDir::write("at0180.s19", "S10401800179\nS90301807B\n");  // NOP at $0180, S9 $0180
  TempDir::write("nos9.s19", "S10401C00139\n");                // NOP at $01C0, no S9
  TempDir::write("s9zero.s19", "S10401C00139\nS9030000FC\n");  // S9 $0000: no start
  struct Case {
    std::vector<std::string> programs;
    const char* pc;      // nullptr: no start
    const char* reason;  // without a start: what the message says of the S9 records
  };
  const Case cases[] = {
      {{"at0100.s19"}, "$0100", nullptr},
      {{"at0100.s19", "at0180.s19"}, "$0180", nullptr},
      {{"at0180.s19", "at0100.s19"}, "$0100", nullptr},
      // The last program's record only.
      {{"at0100.s19", "nos9.s19"}, nullptr,
       ", and the last of them, 'nos9.s19', has no S9 record; only the last program's S9 record counts, not the "
       "$0100 of 'at0100.s19';"},
      {{"s9zero.s19"}, nullptr, ", and its S9 record gives no start address ($0000);"},
      {{"nos9.s19"}, nullptr, " and has no S9 record;"},
      {{"at0100.s19", "s9zero.s19"}, nullptr,
       ", and the last S9 record, of 's9zero.s19', gives no start address ($0000); only the last program's S9 "
       "record counts, not the $0100 of 'at0100.s19';"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.programs));
    std::vector<std::string> args{"--max-instructions", "0"};
    args.insert(args.end(), c.programs.begin(), c.programs.end());
    const RunnerOutput o = run_vector(args);
    if (c.pc) {
      EXPECT_EQ(o.status, RUN_LIMIT) << o.err;
      EXPECT_EQ(value_of(o.out, "PC"), c.pc);
    } else {
      EXPECT_EQ(o.status, RUN_USAGE);
      EXPECT_NE(o.err.find(std::string("set the reset vector at $FFFE-$FFFF") + c.reason +
                           " give the start address with --pc\n"),
                std::string::npos)
          << o.err;
      EXPECT_EQ(o.out, "");
    }
  }
  // Several programs are all named in the message.
  const RunnerOutput o = run_vector({"at0100.s19", "nos9.s19", "s9zero.s19"});
  EXPECT_EQ(o.err,
            "zorbu-run: programs 'at0100.s19', 'nos9.s19' and 's9zero.s19' do not set the reset vector at "
            "$FFFE-$FFFF, and the last S9 record, of 's9zero.s19', gives no start address ($0000); only the "
            "last program's S9 record counts, not the $0100 of 'at0100.s19'; give the start address with --pc\n");
}

TEST_F(RunnerLabTest, AResetVectorBeatsTheS9RecordAndPcBeatsBoth) {
  // The monitor's records set $FFFE; the lab program's S9 says $2000.
  RunnerOutput o = run_vector({"--mode", "expanded", "--max-instructions", "0", lab_program("maxof.s19"),
                               lab_program("monitor.s19")});
  EXPECT_EQ(value_of(o.out, "PC"), hex(MONITOR_START, 4)) << o.err;
  o = run_vector({"--mode", "expanded", "--max-instructions", "0", "--pc", "$2003", lab_program("monitor.s19"),
                  lab_program("maxof.s19")});
  EXPECT_EQ(value_of(o.out, "PC"), "$2003") << o.err;
}

// ---- standard input ----

TEST_F(RunnerLabTest, ADashReadsAProgramFromStandardInput) {
  const std::string maxof = TempDir::read_text(lab_program("maxof.s19").c_str());
  ASSERT_NE(maxof, "");
  RunnerOutput o = run_vector({"--mode", "expanded", "--set", "SP=$1FFF", "--stop-on-swi", "--poke", "$201A=FE",
                               "--json", "-"},
                              maxof);
  EXPECT_EQ(o.status, RUN_OK) << o.err;
  EXPECT_NE(o.out.find("\"stop\":\"swi\""), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("\"program\":\"-\""), std::string::npos) << o.out;
  EXPECT_EQ(emul_ptr[MAXOF_MAX], 0xFE);

  // Between files: the monitor, then the lab program from standard input.
  o = run_vector({"--mode", "expanded", "--stop-on-swi", lab_program("monitor.s19"), "-"}, maxof);
  EXPECT_EQ(o.status, RUN_OK) << o.err;
  EXPECT_EQ(value_of(o.out, "PC"), hex(MAXOF_SWI, 4));
  EXPECT_EQ(value_of(o.out, "SP"), hex(STACK_TOP, 4));
  EXPECT_EQ(emul_ptr[MAXOF_MAX], 200);
}

TEST_F(RunnerLabTest, StandardInputThatIsNoProgramIsRefused) {
  for (const std::string& input : {std::string(), std::string("hello\n")}) {
    const RunnerOutput o = run_vector({"--pc", "0", "-"}, input);
    EXPECT_EQ(o.status, RUN_USAGE);
    EXPECT_EQ(o.err, "zorbu-run: program from standard input: not an S-record file\n");
  }
  const RunnerOutput o = run_vector({"--sci-in", "-", "nop.s19", "-"});
  EXPECT_EQ(o.status, RUN_USAGE);
  EXPECT_NE(o.err.find("standard input cannot be both a program (-) and the SCI's input (--sci-in -)"),
            std::string::npos)
      << o.err;
}

TEST_F(RunnerLabTest, RecordsOutsideTheChipsMemoryAreSaidAndTheRunGoesOn) {
  // Single-chip mode has no memory at $2000: the program is refused nothing,
  // but the user is told.
  const RunnerOutput o = run_vector({"--max-instructions", "1", lab_program("maxof.s19")});
  EXPECT_EQ(o.status, RUN_LIMIT);
  EXPECT_NE(o.err.find("program '" + lab_program("maxof.s19") + "': records at $2000-$2022 fall outside"),
            std::string::npos)
      << o.err;
}

// ---- failures with --json ----

TEST_F(RunnerLabTest, FailuresWithJsonAreOneObjectBesidesTheMessage) {
  RunnerOutput o = run_vector({"--json", "/nonexistent/lab.s19"});
  EXPECT_EQ(o.status, RUN_USAGE);
  EXPECT_EQ(o.out,
            "{\"stop\":\"error\",\"status\":2,\"message\":\"program '/nonexistent/lab.s19': cannot open: No such "
            "file or directory\"}\n");
  EXPECT_EQ(o.err, "zorbu-run: program '/nonexistent/lab.s19': cannot open: No such file or directory\n");

  o = run_vector({"--json", "--ports", "/nonexistent/lab.set", "--pc", "0", "nop.s19"});
  EXPECT_EQ(o.status, RUN_USAGE);
  EXPECT_EQ(o.out,
            "{\"stop\":\"error\",\"status\":2,\"message\":\"cannot open port set '/nonexistent/lab.set': No such "
            "file or directory\"}\n");
}

TEST_F(RunnerLabTest, ATraceThatCannotBeWrittenFailsTheRun) {
  // /dev/full opens, but every write to it fails: here at the end of a run
  // too short to fill the trace's buffer.
  for (const bool json : {false, true}) {
    SCOPED_TRACE(json);
    std::vector<std::string> args{"--trace",  "/dev/full", "--poke", "$0100=20FE",  // BRA *
                                  "--set",    "PC=$0100",  "--max-instructions", "10"};
    if (json) args.push_back("--json");
    args.push_back("nop.s19");
    const RunnerOutput o = run_vector(args);
    EXPECT_EQ(o.status, RUN_USAGE);
    EXPECT_EQ(o.err, "zorbu-run: cannot write trace file '/dev/full': No space left on device\n");
    EXPECT_EQ(o.out, json ? "{\"stop\":\"error\",\"status\":2,\"message\":\"cannot write trace file '/dev/full': No "
                            "space left on device\"}\n"
                          : "");
  }
}

TEST_F(RunnerLabTest, SerialOutputThatCannotBeWrittenKeepsTheFinalStateInTheJsonObject) {
  // The runner tests' monitor prints its banner through the SCI.
  const RunnerOutput o =
      run_vector({"--json", "--sci-out", "/dev/full", "--max-cycles", "200000", runner_program("monitor.s19")});
  EXPECT_EQ(o.status, RUN_USAGE);
  EXPECT_NE(o.err.find("zorbu-run: cannot write SCI output '/dev/full': No space left on device"), std::string::npos)
      << o.err;
  EXPECT_EQ(o.out.rfind("{\"stop\":\"output-failed\",\"status\":2,\"PC\":", 0), 0u) << o.out;
  EXPECT_NE(o.out.find(",\"message\":\"cannot write SCI output '/dev/full': No space left on device\"}\n"),
            std::string::npos)
      << o.out;
  EXPECT_EQ(o.out.find('\n'), o.out.size() - 1) << "one line";
}

}  // namespace
