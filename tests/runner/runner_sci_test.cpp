// zorbu-run --sci-in and --sci-out: a small monitor (programs/monitor.s)
// booted with its keystrokes from a file, its answers in a file or on
// standard output; the default without the options; bad usage.
#include <gtest/gtest.h>

#include <string>

#include "periph/sci.h"
#include "tests/runner/runner_support.h"
#include "tests/support/machine.h"
#include "tests/support/temp_dir.h"

namespace {

class RunnerSciTest : public MachineTest {
 protected:
  static std::string read_file(const char* name) {
    bool exists = false;
    const std::vector<uint8_t> b = TempDir::read(name, &exists);
    return exists ? std::string(b.begin(), b.end()) : "<missing>";
  }
  const std::string monitor = runner_program("monitor.s19");
  TempDir dir;
};

// The monitor's first bytes: LDS #$00FF, LDX #$1000, LDAA #$30.
const std::string transcript =
    "ZMON 1.0\r\n"
    "> M E000\r\n"
    "E000: 8E 00 FF CE 10 00 86 30\r\n"
    "> X\r\n"
    "?\r\n"
    "> ";

TEST_F(RunnerSciTest, MonitorAnswersTheKeysOfAFileIntoAFile) {
  TempDir::write("keys.txt", "M E000\rX\r");
  const RunnerOutput r =
      run_runner({"--sci-in", "keys.txt", "--sci-out", "answers.txt", "--max-cycles", "2000000", monitor});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(read_file("answers.txt"), transcript);
  // The keys have run out: the monitor waits at its RDRF loop until the limit.
  EXPECT_EQ(value_of(r.out, "stop"), "max-cycles");
  EXPECT_EQ(value_of(r.out, "PC"), "$E022");
  EXPECT_EQ(value_of(r.out, "warnings"), "0");
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(sci_active) << "switched off after the run";
}

TEST_F(RunnerSciTest, AnswersOnStandardOutputPutTheFinalStateOnTheErrorStream) {
  TempDir::write("keys.txt", "M E000\rX\r");
  const RunnerOutput r = run_runner({"--sci-in=keys.txt", "--sci-out=-", "--max-cycles", "2000000", monitor});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, transcript);
  EXPECT_EQ(value_of(r.err, "stop"), "max-cycles");
  EXPECT_EQ(value_of(r.err, "PC"), "$E022");
}

TEST_F(RunnerSciTest, AKeyTypedAheadOfTheBannerIsNotLost) {
  // Typed before the monitor has said anything; it is read after the banner
  // and the prompt, and answered.
  TempDir::write("keys.txt", "Q\r");
  const RunnerOutput r = run_runner({"--sci-in", "keys.txt", "--sci-out", "-", "--max-cycles", "200000", monitor});
  EXPECT_EQ(r.out, "ZMON 1.0\r\n> Q\r\n?\r\n> ");
}

TEST_F(RunnerSciTest, StopOnSciIdleEndsOnceEveryKeyIsReadAndTheLineIsQuiet) {
  struct Case {
    const char* what;
    const char* keys;
    std::string program;
    const char* stop;
    int status;
  };
  const Case cases[] = {
      {"the monitor has answered every key", "M E000\rX\r", monitor, "sci-idle", 0},
      {"no keys at all: quiet from the start", "", monitor, "sci-idle", 0},
      {"keys that a program without the SCI never reads", "M\r", runner_program("busy.s19"), "max-cycles", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir::write("keys.txt", c.keys);
    const RunnerOutput r = run_runner(
        {"--sci-in", "keys.txt", "--sci-out", "answers.txt", "--stop-on-sci-idle", "--max-cycles", "3000000", c.program});
    EXPECT_EQ(value_of(r.out, "stop"), c.stop);
    EXPECT_EQ(r.status, c.status);
  }
  // The run ends 100 character times (of 2080 cycles) after the last byte
  // of the answer went out, give or take the character time between looks.
  TempDir::write("keys.txt", "M E000\rX\r");
  const RunnerOutput r = run_runner({"--sci-in", "keys.txt", "--sci-out", "answers.txt", "--stop-on-sci-idle", monitor});
  EXPECT_EQ(read_file("answers.txt"), transcript);
  const uint64_t ended = std::stoull(value_of(r.out, "cycles"));
  ASSERT_GT(ended, 102u * 2080u);
  for (const uint64_t before : {100u, 102u}) {
    run_runner({"--sci-in", "keys.txt", "--sci-out", "answers.txt", "--max-cycles",
                std::to_string(ended - before * 2080u), monitor});
    EXPECT_EQ(read_file("answers.txt") == transcript, before == 100u) << before << " characters before the end";
  }
}

TEST_F(RunnerSciTest, OutputAloneAndNoInput) {
  const RunnerOutput r = run_runner({"--sci-out", "answers.txt", "--max-cycles", "200000", monitor});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(read_file("answers.txt"), "ZMON 1.0\r\n> ");
}

TEST_F(RunnerSciTest, AnInterruptDrivenProgramEndsInItsWaitOnceTheInputHasEnded) {
  TempDir::write("keys.txt", "Hello\r");
  const std::string echo = std::string(ZORBU_SOURCE_DIR) + "/tests/periph/programs/sci_echo.s19";
  const RunnerOutput r = run_runner({"--sci-in", "keys.txt", "--sci-out", "-", echo});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "HELLO\r") << "the last echo is sent before the run ends";
  EXPECT_EQ(value_of(r.err, "stop"), "wait");
}

TEST_F(RunnerSciTest, WithoutTheOptionsTheRegistersWarnAsBefore) {
  const RunnerOutput r = run_runner({"--max-cycles", "2000", monitor});
  EXPECT_EQ(r.status, 1);
  // STAA BAUD,X is the fourth instruction, at $E008 after 3 + 3 + 2 cycles.
  EXPECT_EQ(r.err.rfind("zorbu-run: cycles=8 PC=$E008 WARNING: SCI subsystem not implemented (warning 5)\n", 0), 0u)
      << r.err;
  EXPECT_EQ(r.out.find("ZMON"), std::string::npos);
  EXPECT_NE(value_of(r.out, "warnings"), "0");
  // SCSR reads $C0 as stored by the reset, so TDRE is always set: the whole
  // banner and prompt go as plain writes of SCDR, the last one the prompt's
  // space, and the monitor then waits for an RDRF that never comes.
  const RunnerOutput dump = run_runner({"--max-cycles", "2000", "--dump", "0x102E:2", monitor});
  EXPECT_NE(dump.out.find("mem[$102E]=C0 20"), std::string::npos) << dump.out;
  EXPECT_EQ(value_of(dump.out, "PC"), "$E022");
}

TEST_F(RunnerSciTest, BadSciOptionsAreUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"--sci-in", "missing.txt"}, "zorbu-run: cannot open SCI input 'missing.txt': No such file or directory"},
      {{"--sci-in", "."}, "zorbu-run: cannot read SCI input '.': it is a directory"},
      {{"--sci-out", "no/such/dir/out.txt"}, "zorbu-run: cannot open SCI output 'no/such/dir/out.txt'"},
      {{"--sci-in="}, "zorbu-run: --sci-in needs a file name (or - for standard input)"},
      {{"--sci-out"}, "zorbu-run: --sci-out needs a value"},
      {{"--trace", "-", "--sci-out", "-"}, "--trace - and --sci-out - cannot both write to standard output"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> words{"zorbu-run"};
    words.insert(words.end(), c.args.begin(), c.args.end());
    if (c.args.size() != 1 || c.args[0] != "--sci-out") words.push_back(monitor);
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    CapturedStream out, err;
    const int status = headless_main(static_cast<int>(argv.size()), argv.data(), out.file(), err.file());
    EXPECT_EQ(status, 2);
    EXPECT_NE(err.text().find(c.message), std::string::npos) << err.text();
    EXPECT_EQ(out.text(), "");
    EXPECT_FALSE(sci_active);
  }
}

TEST_F(RunnerSciTest, OutputThatCannotBeWrittenIsReported) {
  const RunnerOutput r = run_runner({"--sci-out", "/dev/full", "--max-cycles", "200000", monitor});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("zorbu-run: cannot write SCI output '/dev/full': No space left on device"), std::string::npos)
      << r.err;
  // The run stops at the write that failed; the final state is still reported.
  EXPECT_EQ(value_of(r.out, "stop"), "output-failed");
}

TEST_F(RunnerSciTest, HelpNamesTheOptions) {
  const RunnerOutput r = run_runner({"--help"});
  EXPECT_NE(r.out.find("--sci-in FILE"), std::string::npos);
  EXPECT_NE(r.out.find("--sci-out FILE"), std::string::npos);
}

}  // namespace
