// zorbu-run on the test programs: the same final states as the interactive
// stepping path, the checked-in trace, the stop conditions, the pins, the
// warnings and the load errors.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/cpu.h"
#include "memory/memory.h"
#include "memory/warnings.h"
#include "periph/interrupts.h"
#include "periph/port_files.h"
#include "periph/ports.h"
#include "periph/timer.h"
#include "machine/code_buffer.h"
#include "machine/s19_loader.h"
#include "machine/port_set.h"
#include "tui/interactive_run.h"
#include "machine/startup.h"
#include "tui/screen_state.h"
#include "runner/runner_trace.h"
#include "tests/runner/runner_support.h"
#include "tests/support/symbols.h"
#include "tests/tui/screen_test.h"
#include "tests/support/snapshot.h"
#include "tests/support/temp_dir.h"

namespace {

// Addresses from the programs' .sym files.
constexpr uint16_t TRACE_LOOP = 0xE00B, TRACE_DONE = 0xE01C;
constexpr uint16_t MIX_DONE = 0xE0C8;
constexpr uint16_t HALT_AFTER_STOP = 0xE006, HALT_DONE = 0xE008;
constexpr uint16_t WAI_ENTRY = 0xE00A;
constexpr uint16_t WARN_DONE = 0xE00F;

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}


class RunnerTest : public ScreenTest {
 protected:
  // zorbu-run in-process: parse, load, run. The machine is left as the run
  // ends it.
  RunResult run_headless(const std::vector<std::string>& args, FILE* trace = nullptr) {
    std::vector<const char*> argv{"zorbu-run"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    RunOptions options;
    std::string error;
    EXPECT_TRUE(parse_run_options(static_cast<int>(argv.size()), argv.data(), options, error)) << error;
    EXPECT_TRUE(load_program(options, stderr, error)) << error;
    return run_loaded(options, trace, nullptr);
  }

  // The interactive path: the program started with this chip and mode in
  // its settings file, the loader's reset and records, the PC typed in, the
  // first line decoded, then `steps` single steps of the code window.
  // `before_step` may raise pins as the pins menu does between steps.
  template <typename Hook>
  void step_with_hook(const std::string& program, uint16_t pc, uint64_t steps, Hook before_step,
                      uint8_t chip = 5, uint8_t mode = MODE_SINGLE_CHIP) {
    reset_all_records();
    simulation.chip = chip;
    simulation.mode = mode;
    // the start-up after the settings are read
    build_machine();
    reset_for_load();
    ASSERT_TRUE(read_s19_file(program.c_str()));
    current.PC = pc;
    decode_line(current.PC);
    for (uint64_t i = 0; i < steps; ++i) {
      before_step(i);
      execute_line();
    }
  }
  void step_interactively(const std::string& program, uint16_t pc, uint64_t steps, uint8_t chip = 5,
                          uint8_t mode = MODE_SINGLE_CHIP) {
    step_with_hook(program, pc, steps, [](uint64_t) {}, chip, mode);
  }
};

// ---- the same final states as the stepping path ----

std::string source_file(const std::string& relative) { return std::string(ZORBU_SOURCE_DIR) + "/" + relative; }

uint16_t word_at(uint16_t address) { return peek_word(address); }

TEST_F(RunnerTest, ProgramsReachTheStepsFinalStateAtTheirStopAddress) {
  struct Case {
    std::string program;
    std::vector<std::string> machine;  // chip and mode options
    uint16_t start, done;
  };
  const std::vector<std::string> expanded_e9 = {"--chip", "4", "--mode", "expanded"};
  const Case cases[] = {
      {runner_program("trace.s19"), {}, 0xE000, TRACE_DONE},
      {runner_program("mix.s19"), {}, 0xE000, MIX_DONE},
      {runner_program("halt.s19"), {}, 0xE000, HALT_DONE},  // ends in the STOP before it
      {runner_program("warn.s19"), {}, 0xE000, WARN_DONE},
      // the instruction-set tests' programs, at their final branch to itself
      {source_file("tests/core/programs/bcd_counter.s19"), expanded_e9, 0x2000, 0x2040},
      {source_file("tests/core/programs/checksum.s19"), expanded_e9, 0x2000, 0x203F},
      {source_file("tests/core/programs/divtab.s19"), expanded_e9, 0x2000, 0x203F},
      {source_file("tests/core/programs/fib_recursive.s19"), expanded_e9, 0x2000, 0x2013},
      {source_file("tests/core/programs/mul16.s19"), expanded_e9, 0x2000, 0x202D},
      // 16-bit accesses over their own address byte and the register block's edges
      {source_file("tests/core/programs/word_edges.s19"), expanded_e9, 0x2000, 0x2046},
      // the interrupt tests' SWI and trap round trips
      {source_file("tests/periph/programs/swi_trap.s19"), {}, 0xE000, 0xE01B},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    char pc[8], until[8];
    std::snprintf(pc, sizeof pc, "$%04X", c.start);
    std::snprintf(until, sizeof until, "$%04X", c.done);
    std::vector<std::string> args = c.machine;
    args.insert(args.end(), {"--pc", pc, "--until", until, "--max-instructions", "1000000", c.program});
    const RunResult r = run_headless(args);
    ASSERT_NE(r.reason, StopReason::max_instructions);
    const MachineSnapshot headless = MachineSnapshot::take();

    step_interactively(c.program, c.start, r.instructions, c.machine.size() ? 4 : 5,
                       c.machine.size() ? MODE_EXPANDED : MODE_SINGLE_CHIP);
    EXPECT_EQ(differences(headless, MachineSnapshot::take()), "");
  }
}

TEST_F(RunnerTest, InstructionSetProgramsGiveTheirKnownResults) {
  const std::string expanded[] = {"--chip", "MC68HC11E9", "--mode", "expanded", "--pc", "0x2000"};
  auto run = [&](const char* name, const char* done) {
    std::vector<std::string> args(std::begin(expanded), std::end(expanded));
    args.insert(args.end(), {"--until", done, "--stop-on-warning", source_file(std::string("tests/core/programs/") + name)});
    return run_headless(args).reason;
  };
  EXPECT_EQ(run("bcd_counter.s19", "0x2040"), StopReason::until);
  EXPECT_EQ(word_at(0x0040), 0x1357);
  EXPECT_EQ(run("checksum.s19", "0x203F"), StopReason::until);
  EXPECT_EQ(word_at(0x0040), 0x1D18);
  EXPECT_EQ(run("fib_recursive.s19", "0x2013"), StopReason::until);
  EXPECT_EQ(word_at(0x0040), 144);
  EXPECT_EQ(word_at(0x0042), 465);
  EXPECT_EQ(current.SP, 0x01FF);
  // A direct STD over its own address byte sends its second byte where the
  // new address byte says, and leaves the JMP after it alone.
  // (Its reads of CONFIG, the last register, warn.)
  std::vector<std::string> args(std::begin(expanded), std::end(expanded));
  args.insert(args.end(), {"--until", "0x2046", source_file("tests/core/programs/word_edges.s19")});
  EXPECT_EQ(run_headless(args).reason, StopReason::until);
  EXPECT_EQ(emul_ptr[0x0051], 0x44);
  EXPECT_EQ(emul_ptr[0x0045], 0x55);
  EXPECT_EQ(emul_ptr[0x0052], 0x7E);
  EXPECT_EQ(emul_ptr[0x0060], 0xA5);  // $0FFF of the word across $0FFF/$1000
  EXPECT_EQ(emul_ptr[0x0063], 0x5A);  // $1040 of the word across $103F/$1040
}

TEST_F(RunnerTest, MixedProgramLeavesItsResultsInRam) {
  const RunResult r = run_headless({"--until", "0xE0C8", runner_program("mix.s19")});
  EXPECT_EQ(r.reason, StopReason::until);
  const std::array<uint8_t, 32> expected = {
      0x86, 0xCE, 0xB8, 0x00, 0x2A, 0x00, 0x8E, 0x00, 0x06, 0x80, 0x00, 0xFF, 0x01, 0x00, 0x00, 0xFF,
      0x21, 0x33, 0x74, 0x00, 0xBE, 0xEF, 0x43, 0x00, 0xFA, 0x00, 0x0A, 0x22, 0x12, 0x45, 0x02, 0x00};
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(emul_ptr[0x40 + i], expected[i]) << "at $" << 0x40 + i;
}

TEST_F(RunnerTest, TimerProgramsMatchTheStepPathInstructionForInstruction) {
  struct Case {
    std::string program;
    uint16_t counter;  // a count the program's interrupt handler keeps
    unsigned at_least;
  };
  // 5000 instructions, mostly BRA of 3 cycles: some 15000 cycles.
  const Case cases[] = {
      {runner_program("timer.s19"), 0x0000, 50},                        // OC2 every 200 cycles
      {source_file("tests/periph/programs/rti_ticks.s19"), 0x0000, 1},  // RTI every 8192 cycles
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const RunResult r = run_headless({"--max-instructions", "5000", c.program});
    EXPECT_EQ(r.reason, StopReason::max_instructions);
    EXPECT_EQ(r.instructions, 5000u);
    const MachineSnapshot headless = MachineSnapshot::take();
    EXPECT_GE(headless.image[c.counter], c.at_least) << "the interrupt handler ran";

    step_interactively(c.program, peek_word(0xFFFE), 5000);
    EXPECT_EQ(differences(headless, MachineSnapshot::take()), "");
  }
}

TEST_F(RunnerTest, PinsRaisedAtACycleMatchThePinsRaisedBetweenSteps) {
  // WAI, then IRQ at cycle 40: the clock runs while the processor waits, so
  // the pin comes during the wait, at its own cycle.
  const std::string path = runner_program("halt.s19");
  const RunResult r = run_headless({"--pc", "0xE00A", "--irq-at", "40", "--until", "0xE013", path});
  EXPECT_EQ(r.reason, StopReason::until);
  const MachineSnapshot headless = MachineSnapshot::take();
  EXPECT_EQ(headless.image[0x30], 0x77) << "the IRQ handler ran";
  EXPECT_EQ(headless.regs.ACCA.all, 3) << "execution went on after the WAI";

  // At the keyboard: Irq from the pins menu before the first step that
  // starts at cycle 40 or later, as the runner raises it.
  bool raised = false;
  step_with_hook(path, WAI_ENTRY, r.instructions, [&](uint64_t) {
    if (!raised && current.CYCLES >= 40) {
      interrupt_flags.irq = 1;
      raised = true;
    }
  });
  EXPECT_TRUE(raised);
  EXPECT_EQ(differences(headless, MachineSnapshot::take()), "");
}

// ---- the trace ----

TEST_F(RunnerTest, TraceOfTheShortProgramIsTheCheckedInTrace) {
  CapturedStream trace;
  run_headless({"--until", "0xE01C", runner_program("trace.s19")}, trace.file());
  EXPECT_EQ(trace.text(), read_text(runner_program("trace.expected")));
}

TEST_F(RunnerTest, TraceTextIsTheCodeWindowLineOfEachStep) {
  const std::string path = runner_program("mix.s19");
  CapturedStream trace;
  const RunResult r = run_headless({"--until", "0xE0C8", path}, trace.file());
  std::vector<std::string> lines;
  std::istringstream in(trace.text());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), r.instructions) << "SWI and the trap are taken within their steps";

  // The code window shows "$%4.4X %s" for the current line, the next step.
  std::vector<std::string> window;
  step_with_hook(path, 0xE000, r.instructions, [&](uint64_t) {
    char shown[40];
    std::snprintf(shown, sizeof shown, "$%4.4X %s", code_buffer.code_map[code_buffer.code_position], code_buffer.code_array[code_buffer.code_position]);
    window.push_back(shown);
  });
  ASSERT_EQ(window.size(), lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    // cycles (10 wide), two blanks, then the window's line padded to its width
    const std::string text = lines[i].substr(12, 35);
    EXPECT_EQ(text.substr(0, window[i].size()), window[i]) << "step " << i;
    EXPECT_EQ(text.find_first_not_of(' ', window[i].size()), std::string::npos) << "step " << i;
  }
}

TEST_F(RunnerTest, TraceOfCodeThatRewritesItselfShowsEachPassAsItIs) {
  // The same address holds a different instruction from pass to pass: each
  // line is the text of the bytes there at that step, as the code window
  // shows it.
  const std::string path = runner_program("selfmod.s19");
  const uint16_t done = load_symbols(runner_program("selfmod.sym")).at("done");
  CapturedStream trace;
  const RunResult r = run_headless({"--until", std::to_string(done), path}, trace.file());
  ASSERT_EQ(r.reason, StopReason::until);
  std::vector<std::string> lines;
  std::istringstream in(trace.text());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), r.instructions);
  std::vector<std::string> window;
  step_with_hook(path, 0xE000, r.instructions, [&](uint64_t) {
    char shown[40];
    std::snprintf(shown, sizeof shown, "$%4.4X %-29s", code_buffer.code_map[code_buffer.code_position], code_buffer.code_array[code_buffer.code_position]);
    window.push_back(shown);
  });
  std::vector<std::string> at_0080, at_0082;
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].substr(12, 35), window[i]) << "step " << i;
    if (lines[i].compare(12, 5, "$0080") == 0) at_0080.push_back(lines[i].substr(18, 9));
    if (lines[i].compare(12, 5, "$0082") == 0) at_0082.push_back(lines[i].substr(18, 4));
  }
  EXPECT_EQ(at_0080, (std::vector<std::string>{"LDAA #$00", "LDAA #$06", "LDAA #$05", "LDAA #$04", "LDAA #$03",
                                               "LDAA #$02"}));
  EXPECT_EQ(at_0082, (std::vector<std::string>{"INCA", "DECA", "INCA", "DECA", "INCA", "DECA"}));
}

TEST(TraceLine, IsTheDocumentedFormat) {
  struct Case {
    uint32_t cycles;
    uint16_t pc;
    const char* text;
    uint8_t a, b, ccr;
    uint16_t x, y, sp;
  };
  const Case cases[] = {
      {0, 0x0000, "", 0x00, 0x00, 0x00, 0x0000, 0x0000, 0x0000},
      {9, 0xE000, "NOP", 0x0F, 0xA0, 0xD4, 0x0001, 0xFFFF, 0x01FF},
      {1234567890, 0xFFFF, "BRSET $12,X %00110100 $56", 0xFF, 0x7E, 0xFF, 0xABCD, 0x1234, 0x8000},
      {4294967295u, 0x1000, "??? UNKNOWN OPCODE ???", 0x80, 0x01, 0x10, 0x00FF, 0xFF00, 0x0100},
      {100, 0x0100, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012", 0x5A, 0xA5, 0x00, 0x0F0F, 0xF0F0, 0x1111},  // 29 characters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    current.ACCA.all = c.a;
    current.ACCB.all = c.b;
    current.CCR.all = c.ccr;
    current.INX = c.x;
    current.INY = c.y;
    current.SP = c.sp;
    char expected[TRACE_LINE_SIZE];
    const int n = std::snprintf(expected, sizeof expected, "%10u  $%4.4X %-29s  A=%02X B=%02X X=%04X Y=%04X SP=%04X CCR=%02X",
                                c.cycles, c.pc, c.text, c.a, c.b, c.x, c.y, c.sp, c.ccr);
    char line[TRACE_LINE_SIZE];
    ASSERT_EQ(format_trace_line(line, c.cycles, c.pc, c.text), n);
    EXPECT_EQ(std::string(line, static_cast<size_t>(n)), std::string(expected));
  }
}

TEST_F(RunnerTest, ATraceChangesNothingInTheRun) {
  const std::string path = runner_program("warn.s19");
  const RunResult plain = run_headless({"--until", "0xE00F", path});
  const MachineSnapshot without = MachineSnapshot::take();
  CapturedStream trace;
  const RunResult traced = run_headless({"--until", "0xE00F", path}, trace.file());
  EXPECT_EQ(differences(without, MachineSnapshot::take()), "");
  EXPECT_EQ(traced.instructions, plain.instructions);
  EXPECT_EQ(traced.warnings, plain.warnings) << "the disassembly's reads are not the program's";
}

// ---- stop addresses, limits, halts ----

TEST_F(RunnerTest, StopAddressStopsBeforeItsInstructionExceptAtTheStart) {
  // Started on a stop address, the run executes it and goes on, as a run
  // started on a breakpoint does.
  RunResult r = run_headless({"--until", "0xE000", "--until", "0xE00B", runner_program("trace.s19")});
  EXPECT_EQ(r.reason, StopReason::until);
  EXPECT_EQ(current.PC, TRACE_LOOP);
  EXPECT_EQ(r.instructions, 5u);
  EXPECT_EQ(current.INX, 3) << "DEX not yet executed";
}

TEST_F(RunnerTest, LimitsStopAtTheFirstStepBoundaryAtOrPastThem) {
  const std::string path = runner_program("busy.s19");
  RunResult r = run_headless({"--max-instructions", "1000", path});
  EXPECT_EQ(r.reason, StopReason::max_instructions);
  EXPECT_EQ(r.instructions, 1000u);

  r = run_headless({"--max-cycles", "1000", path});
  EXPECT_EQ(r.reason, StopReason::max_cycles);
  EXPECT_GE(current.CYCLES, 1000u);
  EXPECT_LT(current.CYCLES, 1003u) << "no instruction takes more than 3 cycles here";

  r = run_headless({"--max-instructions", "0", path});
  EXPECT_EQ(r.reason, StopReason::max_instructions);
  EXPECT_EQ(current.PC, 0xE000);
}

TEST_F(RunnerTest, StopEndsTheRunUnlessAPinCanEndIt) {
  const std::string path = runner_program("halt.s19");
  // X and I set (the load's CCR $50): nothing ends the STOP.
  RunResult r = run_headless({"--until", "0xE008", path});
  EXPECT_EQ(r.reason, StopReason::stop);
  EXPECT_EQ(current.PC, HALT_AFTER_STOP);
  EXPECT_EQ(current.ACCA.all, 1);

  // IRQ is masked by I: it stays pending and the STOP stays.
  r = run_headless({"--until", "0xE008", "--irq-at", "100", path});
  EXPECT_EQ(r.reason, StopReason::stop);
  EXPECT_EQ(interrupt_flags.irq, 1);

  // XIRQ with X set ends the STOP without stacking anything.
  r = run_headless({"--until", "0xE008", "--xirq-at", "1000000", path});
  EXPECT_EQ(r.reason, StopReason::until);
  EXPECT_EQ(current.ACCA.all, 2);
  EXPECT_EQ(current.SP, 0x01FF);

  // XIRQ with X clear is taken: the handler runs, then the STOP is left.
  r = run_headless({"--pc", "0xE015", "--until", "0xE021", "--xirq-at", "50", path});
  EXPECT_EQ(r.reason, StopReason::until);
  EXPECT_EQ(emul_ptr[0x31], 0x88);
  EXPECT_EQ(current.ACCA.all, 4);
}

TEST_F(RunnerTest, WaitWithNothingToEndItEndsTheRun) {
  const RunResult r = run_headless({"--pc", "0xE00A", "--until", "0xE013", runner_program("halt.s19")});
  EXPECT_EQ(r.reason, StopReason::wait);
  EXPECT_EQ(halt.waiting_for_interrupt, 1);
  EXPECT_LT(r.instructions, 10u) << "the run does not spin through the instruction limit";
}

// The counts go on through a wait: LDS, CLI, LDAA and WAI take 3+2+2+14
// cycles, then each waiting step is one cycle and one instruction.
TEST_F(RunnerTest, CountsAndLimitsCarryOnThroughAWait) {
  const std::string path = runner_program("halt.s19");
  RunResult r = run_headless({"--pc", "0xE00A", "--max-instructions", "20", "--irq-at", "100", path});
  EXPECT_EQ(r.reason, StopReason::max_instructions);
  EXPECT_EQ(halt.waiting_for_interrupt, 1);
  EXPECT_EQ(r.instructions, 20u);
  EXPECT_EQ(r.elapsed_cycles, 21u + 16u);
  EXPECT_EQ(current.CYCLES, 21u + 16u);

  r = run_headless({"--pc", "0xE00A", "--max-cycles", "50", "--irq-at", "100", path});
  EXPECT_EQ(r.reason, StopReason::max_cycles);
  EXPECT_EQ(halt.waiting_for_interrupt, 1);
  EXPECT_EQ(r.instructions, 4u + 29u);
  EXPECT_EQ(r.elapsed_cycles, 50u);

  // The IRQ ends the wait; the handler runs and the run goes on to its stop
  // address with the counts where the wait left them.
  r = run_headless({"--pc", "0xE00A", "--until", "0xE013", "--irq-at", "100", path});
  EXPECT_EQ(r.reason, StopReason::until);
  EXPECT_EQ(emul_ptr[0x30], 0x77);
  EXPECT_EQ(current.ACCA.all, 3);
  EXPECT_EQ(r.elapsed_cycles, current.CYCLES);
  EXPECT_GT(r.elapsed_cycles, 100u);
}

// One runner process may load program after program (the tests do): each
// starts on a clean processor, whatever the one before left behind.
TEST_F(RunnerTest, ASecondProgramRunsAfterOneLeftWaitingOrStopped) {
  const std::string halt = runner_program("halt.s19");
  const std::vector<std::string> firsts[] = {
      {"--pc", "0xE00A", "--until", "0xE013", halt},  // waits with nothing to end it
      {"--until", "0xE008", halt},                    // stops with nothing to end it
      {"--until", "0xE008", "--irq-at", "100", halt},  // stops with IRQ pending
  };
  for (const auto& first : firsts) {
    SCOPED_TRACE(first.back() + " " + first.front());
    const StopReason halted = run_headless(first).reason;
    ASSERT_TRUE(halted == StopReason::wait || halted == StopReason::stop);
    const RunResult r = run_headless({"--until", "0xE0C8", runner_program("mix.s19")});
    EXPECT_EQ(r.reason, StopReason::until);
    EXPECT_EQ(current.PC, MIX_DONE);
    EXPECT_EQ(emul_ptr[0x40], 0x86) << "the mixed program's first result";
    EXPECT_EQ(interrupt_flags.irq, 0);
  }
}

TEST_F(RunnerTest, ResetAtACycleRestartsFromTheResetVector) {
  // The second reset is raised during the STOP that follows the first.
  const RunResult r =
      run_headless({"--until", "0xE008", "--reset-at", "4", "--reset-at", "100000", runner_program("halt.s19")});
  EXPECT_EQ(r.reason, StopReason::stop);
  EXPECT_EQ(current.PC, HALT_AFTER_STOP);
  EXPECT_EQ(current.CYCLES, 7u) << "LDS, LDAA and STOP since the last reset";
  EXPECT_EQ(r.elapsed_cycles, 5u + 7u + 7u) << "LDS+LDAA before the first reset, then twice to the STOP";
  EXPECT_EQ(interrupt_flags.reset, 0);
}

// After a reset the timer counts from the reset on: one second into a run
// at 8 MHz, a reset, and 20,000 cycles later TCNT has counted them (one
// count per E cycle at prescale 1).
TEST_F(RunnerTest, TheTimerCountsFromAResetRaisedAtACycle) {
  const RunnerOutput o = run_runner(
      {"--reset-at", "2000000", "--max-cycles", "2020000", "--dump", "0x100E:2", runner_program("busy.s19")});
  EXPECT_EQ(o.status, RUN_LIMIT);
  const unsigned long cycles = std::stoul(value_of(o.out, "cycles"));
  EXPECT_GE(cycles, 20000u);
  EXPECT_LE(cycles, 20010u);
  const std::string dump = value_of(o.out, "mem[$100E]");
  ASSERT_EQ(dump.size(), 5u) << o.out;
  const unsigned long tcnt = std::stoul(dump.substr(0, 2) + dump.substr(3, 2), nullptr, 16);
  EXPECT_NEAR(static_cast<double>(tcnt), static_cast<double>(cycles), 1.0);
}

// ---- warnings ----

TEST_F(RunnerTest, WarningsGoToTheErrorStreamWithCyclesAndPc) {
  const RunnerOutput o = run_runner({"--until", "0xE00F", runner_program("warn.s19")});
  EXPECT_EQ(o.status, RUN_OK);
  // The program puts bytes at $8000 on purpose; the load says so first.
  EXPECT_EQ(o.err,
            "zorbu-run: program '" + runner_program("warn.s19") +
                "': records at $8000-$8002 fall outside the memory of the MC68HC711E9 in single-chip mode; "
                "expanded mode maps them\n"
            "zorbu-run: cycles=5 PC=$E005 WARNING: Unable to write to memory location. (warning 2)\n"
            "zorbu-run: cycles=17 PC=$8000 WARNING: Unable to read from memory location. Assuming 0 for now. "
            "(warning 1)\n");
  EXPECT_EQ(value_of(o.out, "warnings"), "2");
  EXPECT_EQ(value_of(o.out, "A"), "$00") << "the operand in missing memory reads as 0";
  EXPECT_EQ(value_of(o.out, "B"), "$01");
}

TEST_F(RunnerTest, StopOnWarningStopsAfterTheInstructionWithStatusThree) {
  const RunnerOutput o = run_runner({"--stop-on-warning", "--until", "0xE00F", runner_program("warn.s19")});
  EXPECT_EQ(o.status, RUN_WARNING);
  EXPECT_EQ(value_of(o.out, "stop"), "warning");
  EXPECT_EQ(value_of(o.out, "PC"), "$E008");
  EXPECT_EQ(value_of(o.out, "instructions"), "3");
}

// ---- output ----

TEST_F(RunnerTest, FinalStateAsKeyValueLinesWithDumps) {
  const RunnerOutput o =
      run_runner({"--until", "0xE01C", "--dump", "0x0010:1", "--dump", "$001F:18", runner_program("trace.s19")});
  EXPECT_EQ(o.status, RUN_OK);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.out,
            "PC=$E01C\nA=$12\nB=$34\nD=$1234\nX=$0000\nY=$0903\nSP=$01FF\nCCR=$50\n"
            "cycles=59\nus=29\ninstructions=18\nwarnings=0\nstop=until\n"
            "mem[$0010]=08\n"
            "mem[$001F]=00 09 03 00 00 00 00 00 00 00 00 00 00 00 00 00\n"
            "mem[$002F]=00 00\n");
}

TEST_F(RunnerTest, FinalStateAsJson) {
  const RunnerOutput o = run_runner(
      {"--json", "--crystal", "4", "--until", "0xE01C", "--dump", "0xFFFF:3", runner_program("trace.s19")});
  EXPECT_EQ(o.status, RUN_OK);
  EXPECT_EQ(o.out,
            "{\"stop\":\"until\",\"status\":0,\"PC\":57372,\"A\":18,\"B\":52,\"D\":4660,\"X\":0,\"Y\":2307,"
            "\"SP\":511,\"CCR\":80,\"cycles\":59,\"us\":59,\"instructions\":18,\"warnings\":0,\"program\":\"" +
                runner_program("trace.s19") +
                "\",\"dumps\":[{\"address\":65535,\"length\":3,\"bytes\":[0,0,0]}]}\n");
}

TEST_F(RunnerTest, TraceToStandardOutputComesBeforeTheFinalState) {
  const RunnerOutput o = run_runner({"--trace", "-", "--until", "0xE01C", runner_program("trace.s19")});
  const std::string expected = read_text(runner_program("trace.expected"));
  ASSERT_GT(o.out.size(), expected.size());
  EXPECT_EQ(o.out.substr(0, expected.size()), expected);
  EXPECT_EQ(o.out.substr(expected.size(), 9), "PC=$E01C\n");
}

// ---- loading ----

TEST_F(RunnerTest, StartsAtTheResetVectorOfTheChosenMode) {
  // In bootstrap mode the reset vector is read from $BFFE, which the program
  // does not set. (Without its S9 record, whose address would be the start.)
  TempDir dir;
  std::istringstream lines(read_text(runner_program("trace.s19")));
  std::string records;
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("S9", 0) != 0) records += line + "\n";
  TempDir::write("trace.s19", records);
  const RunnerOutput o = run_runner({"--mode", "bootstrap", "trace.s19"});
  EXPECT_EQ(o.status, RUN_USAGE);
  EXPECT_NE(o.err.find("does not set the reset vector at $BFFE-$BFFF"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("trace.s19"), std::string::npos);
  EXPECT_EQ(o.out, "");
}

TEST_F(RunnerTest, AResetVectorOfZeroIsAVector) {
  const RunnerOutput o = run_runner({"--until", "2", runner_program("zerovec.s19")});
  EXPECT_EQ(o.status, RUN_OK) << o.err;
  EXPECT_EQ(value_of(o.out, "A"), "$2A");
  EXPECT_EQ(value_of(o.out, "PC"), "$0002");
}

TEST_F(RunnerTest, AFileWithoutS1RecordsIsNoProgram) {
  const std::string path = runner_program("nos1.s19");
  for (const bool with_pc : {false, true}) {
    SCOPED_TRACE(with_pc);
    const RunnerOutput o = with_pc ? run_runner({"--pc", "0x0100", path}) : run_runner({path});
    EXPECT_EQ(o.status, RUN_USAGE);
    EXPECT_EQ(o.err, "zorbu-run: program '" + path + "': not an S-record file\n");
    EXPECT_EQ(o.out, "");
  }
}

TEST_F(RunnerTest, UnreadableProgramsAreNamedWithTheReason) {
  TempDir dir;
  ASSERT_EQ(mkfifo("fifo.s19", 0600), 0);
  struct Case {
    std::string path, error;
  };
  const Case cases[] = {
      {"/nonexistent/prog.s19", "cannot open: No such file or directory"},
      {std::string(ZORBU_SOURCE_DIR) + "/tests", "not a regular file (it is a directory)"},
      // Neither waits for data that never ends or a writer that never comes.
      {"/dev/zero", "not a regular file (it is a device)"},
      {"fifo.s19", "not a regular file (it is a FIFO)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const RunnerOutput o = run_runner({"--pc", "0", c.path});
    EXPECT_EQ(o.status, RUN_USAGE);
    EXPECT_EQ(o.err, "zorbu-run: program '" + c.path + "': " + c.error + "\n");
    EXPECT_EQ(o.out, "");
  }

  const RunnerOutput o = run_runner({"--trace", "/nonexistent/dir/trace.txt", runner_program("trace.s19")});
  EXPECT_EQ(o.status, RUN_USAGE);
  EXPECT_EQ(o.err, "zorbu-run: cannot open trace file '/nonexistent/dir/trace.txt': No such file or directory\n");
}

TEST_F(RunnerTest, BadChecksumsAreNamedByLineAndTheProgramRuns) {
  TempDir dir;
  // LDAA #$2A, then a jump to itself with a damaged checksum, and the reset
  // vector; two more damaged lines than are shown one by one.
  std::string text = "S0030000FC\nS105E000862A6A\nS106E0027EE00200\nS105FFFEE0001D\n";
  for (int i = 0; i < 21; ++i) text += "S1040100AA00\n";
  TempDir::write("bad.s19", text);
  const RunnerOutput o = run_runner({"--max-instructions", "10", "bad.s19"});
  EXPECT_EQ(o.status, RUN_LIMIT);
  EXPECT_EQ(value_of(o.out, "A"), "$2A");
  EXPECT_EQ(value_of(o.out, "PC"), "$E002") << "the damaged record loaded as it reads";
  std::string expected;
  for (int line : {3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23})
    expected += "zorbu-run: program 'bad.s19': line " + std::to_string(line) +
                ": bad checksum; the record is loaded as it reads\n";
  expected += "zorbu-run: program 'bad.s19': and 2 more lines with bad checksums\n";
  EXPECT_EQ(o.err, expected);
}

// ---- the trace file ----

std::vector<uint8_t> file_bytes(const char* name) {
  bool exists = false;
  std::vector<uint8_t> bytes = TempDir::read(name, &exists);
  EXPECT_TRUE(exists) << name;
  return bytes;
}

TEST_F(RunnerTest, TheTraceNeverReplacesAFileTheRunNeeds) {
  TempDir dir;
  const std::vector<uint8_t> program = file_bytes(runner_program("trace.s19").c_str());
  TempDir::write("prog.s19", std::string(program.begin(), program.end()));
  ASSERT_EQ(link("prog.s19", "other-name.s19"), 0);
  TempDir::write("notes.txt", "my notes\n");
  TempDir::write("in.txt", "01 02 03\n");
  ASSERT_TRUE(link_port_input(portc_info, "in.txt"));
  ASSERT_TRUE(save_port_set("ports.set"));
  port_defaults();
  const std::vector<uint8_t> set = file_bytes("ports.set");

  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"--trace", "prog.s19", "prog.s19"}, "zorbu-run: the trace file 'prog.s19' is the program 'prog.s19'; choose another name\n"},
      {{"--trace", "other-name.s19", "prog.s19"},
       "zorbu-run: the trace file 'other-name.s19' is the program 'prog.s19'; choose another name\n"},
      {{"--trace", "ports.set", "--ports", "ports.set", "prog.s19"},
       "zorbu-run: the trace file 'ports.set' is the port set 'ports.set'; choose another name\n"},
      {{"--trace", "in.txt", "--ports", "ports.set", "prog.s19"},
       "zorbu-run: the trace file 'in.txt' is port C input 'in.txt'; choose another name\n"},
      // The program is read before the trace is opened: a missing one leaves the file alone.
      {{"--trace", "notes.txt", "missing.s19"},
       "zorbu-run: program 'missing.s19': cannot open: No such file or directory\n"},
      {{"--trace", "notes.txt", "--ports", "missing.set", "prog.s19"},
       "zorbu-run: cannot open port set 'missing.set': No such file or directory\n"},
  };
  for (const auto& c : cases) {
    std::vector<const char*> argv{"zorbu-run"};
    std::string shown;
    for (const std::string& a : c.args) {
      argv.push_back(a.c_str());
      shown += a + " ";
    }
    SCOPED_TRACE(shown);
    CapturedStream out, err;
    EXPECT_EQ(headless_main(static_cast<int>(argv.size()), argv.data(), out.file(), err.file()), RUN_USAGE);
    EXPECT_EQ(err.text(), c.err);
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(file_bytes("prog.s19"), program);
    EXPECT_EQ(file_bytes("ports.set"), set);
    EXPECT_EQ(file_bytes("notes.txt"), std::vector<uint8_t>({'m', 'y', ' ', 'n', 'o', 't', 'e', 's', '\n'}));
    EXPECT_EQ(file_bytes("in.txt").size(), 9u);
    EXPECT_EQ(portc_info.input, nullptr) << "the links are closed again";
  }
  // A trace of another name is written as ever.
  const RunnerOutput o = run_runner({"--trace", "trace.txt", "--until", "0xE01C", "prog.s19"});
  EXPECT_EQ(o.status, RUN_OK) << o.err;
  EXPECT_EQ(file_bytes("trace.txt"), file_bytes(runner_program("trace.expected").c_str()));
}

TEST_F(RunnerTest, AFailedTraceWriteStopsTheRunAtOnce) {
  // The run would go on for 10^8 instructions; the trace's buffer of 1 MiB
  // holds some 11,000 lines, so the first write to the full device comes
  // long before.
  RunOptions o;
  o.programs = {runner_program("busy.s19")};
  std::string error;
  ASSERT_TRUE(load_program(o, stderr, error)) << error;
  FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  std::setvbuf(full, nullptr, _IOFBF, 1 << 20);
  const RunResult r = run_loaded(o, full, nullptr);
  std::fclose(full);
  EXPECT_EQ(r.reason, StopReason::trace_failed);
  EXPECT_EQ(r.trace_errno, ENOSPC);
  EXPECT_LT(r.instructions, 20000u);
  EXPECT_EQ(exit_status(r.reason), RUN_USAGE);

  const RunnerOutput out = run_runner({"--trace", "/dev/full", runner_program("busy.s19")});
  EXPECT_EQ(out.status, RUN_USAGE);
  EXPECT_EQ(out.err, "zorbu-run: cannot write trace file '/dev/full': No space left on device\n");
  EXPECT_EQ(out.out, "");
}

// ---- figures past the 32-bit wrap ----

TEST_F(RunnerTest, TheFinalStateCountsPastTheWrapOfTheCycleRegister) {
  // The processor's count is set just short of 2^32 and the run takes it
  // over: the register keeps the low 32 bits, the report the whole count.
  // At 8 MHz a cycle is 0.5 us, so us is half the count, also in full.
  RunOptions o;
  o.programs = {runner_program("busy.s19")};
  o.max_cycles = 0x2000;
  o.json = true;
  std::string error;
  ASSERT_TRUE(load_program(o, stderr, error)) << error;
  current.CYCLES = 0xFFFFF000u;
  current.us = 0x7FFFF800u;
  const RunResult r = run_loaded(o, nullptr, nullptr);
  EXPECT_EQ(r.reason, StopReason::max_cycles);
  EXPECT_GE(r.elapsed_cycles, 0x2000u);
  EXPECT_EQ(r.cycles, 0xFFFFF000u + r.elapsed_cycles);
  EXPECT_GT(r.cycles, uint64_t{1} << 32);
  EXPECT_EQ(static_cast<uint32_t>(r.cycles), current.CYCLES);
  EXPECT_EQ(r.us, r.cycles / 2);
  EXPECT_EQ(current.us, current.CYCLES / 2) << "the register window's view, from the 32-bit count";

  CapturedStream text, json;
  o.json = false;
  print_final_state(o, r, text.file());
  o.json = true;
  print_final_state(o, r, json.file());
  EXPECT_EQ(value_of(text.text(), "cycles"), std::to_string(r.cycles));
  EXPECT_EQ(value_of(text.text(), "us"), std::to_string(r.us));
  EXPECT_NE(json.text().find("\"cycles\":" + std::to_string(r.cycles) + ",\"us\":" + std::to_string(r.us) + ","),
            std::string::npos)
      << json.text();
}

TEST_F(RunnerTest, ChipModeAndCrystalReachTheMachine) {
  // 4 MHz: one microsecond per cycle. The E1 has no ROM at $E000, so the
  // same program warns on every operand read there.
  RunnerOutput o = run_runner({"--crystal", "4", "--until", "0xE01C", runner_program("trace.s19")});
  EXPECT_EQ(value_of(o.out, "us"), value_of(o.out, "cycles"));
  EXPECT_EQ(value_of(o.out, "warnings"), "0");
  o = run_runner({"--chip", "MC68HC11E1", "--max-instructions", "3", runner_program("trace.s19")});
  EXPECT_NE(value_of(o.out, "warnings"), "0");
  EXPECT_EQ(simulation.chip, 2);
  o = run_runner({"--mode", "expanded", "--pc", "0xE000", "--max-instructions", "1", runner_program("trace.s19")});
  EXPECT_EQ(emul_ptr[0x103C], 0x76) << "HPRIO of expanded mode after the load reset";
}

}  // namespace
