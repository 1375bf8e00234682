// Single steps and continuous runs: what ends a run, what it leaves behind.
#include <gtest/gtest.h>

#include <string>

#include "core/cpu.h"
#include "memory/memory.h"
#include "memory/registers.h"
#include "memory/warnings.h"
#include "periph/interrupts.h"
#include "machine/code_buffer.h"
#include "tui/interactive_run.h"
#include "machine/sim_flags.h"
#include "tui/screen_state.h"
#include "tests/tui/test_ops.h"
#include "tests/tui/screen_test.h"
#include "tests/support/recording_backend.h"
#include "tests/support/scripted_backend.h"
#include "tui/messages.h"
#include "machine/colors.h"

namespace {

using namespace test_ops;

class RunTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    install();
    clear_code_buffer();
    // A test that leaves the processor waiting must not leak into the next.
    halt.waiting_for_interrupt = 0;
    halt.stop_processing_flag = 0;
    text_background(0);
    clrscr();
  }
  // A program at $0100 (RAM), loaded as the loader leaves it.
  void load(std::initializer_list<uint8_t> bytes) {
    put(0x0100, bytes);
    current.PC = 0x0100;
    decode_line(current.PC);
  }
  void breakpoint(uint16_t a) { map_ptr[a].breakpoint = 1; }
  ScriptedBackend script;
};

TEST_F(RunTest, NothingLoadedNothingHappens) {
  put(0x0100, {OP_NOP});
  current.PC = 0x0100;
  screen_view.refresh_code_window = screen_view.refresh_mem_window = screen_view.refresh_reg_window = FALSE;
  execute_line();
  fastrun(0);
  fastrun(1);
  EXPECT_EQ(current.CYCLES, 0u);
  EXPECT_EQ(current.PC, 0x0100);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(ScriptedBackend::text_at(60, 24, 11), std::string(11, ' '));
  EXPECT_FALSE(screen_view.refresh_code_window || screen_view.refresh_mem_window || screen_view.refresh_reg_window);
}

TEST_F(RunTest, StepExecutesTheCurrentLineAndListsTheNext) {
  load({OP_NOP, OP_STORE, 0x40, OP_NOP});
  screen_view.refresh_code_window = screen_view.refresh_mem_window = screen_view.refresh_reg_window = FALSE;
  execute_line();
  EXPECT_EQ(current.PC, 0x0101);
  EXPECT_EQ(current.CYCLES, 2u);
  EXPECT_EQ(code_buffer.code_map[code_buffer.code_position], 0x0101);
  EXPECT_STREQ(code_buffer.code_array[code_buffer.code_position], "STORE");
  EXPECT_TRUE(screen_view.refresh_code_window && screen_view.refresh_mem_window && screen_view.refresh_reg_window);

  // The step takes the current line's address, whatever PC says.
  current.PC = 0x0200;
  current.ACCA.all = 0x5A;
  execute_line();
  EXPECT_EQ(emul_ptr[0x40], 0x5A);
}

TEST_F(RunTest, StepIgnoresBreakpointsAndKeepsEventFlags) {
  load({OP_NOP, OP_NOP});
  breakpoint(0x0101);
  events.error_occurred = events.watch_modified = events.interrupt_occurred = TRUE;
  execute_line();
  execute_line();
  EXPECT_EQ(current.PC, 0x0102);
  EXPECT_TRUE(events.error_occurred && events.watch_modified && events.interrupt_occurred);
}

TEST_F(RunTest, WithoutOnlyS19TheStepListsNothing) {
  load({OP_NOP, OP_NOP});
  simulation.only_s19 = 0;
  execute_line();
  EXPECT_EQ(current.PC, 0x0101);
  EXPECT_EQ(code_buffer.code_position, 0);
  EXPECT_EQ(code_buffer.code_map[1], 0xFFFF);
}

TEST_F(RunTest, RunStopsBeforeTheBreakpointInstruction) {
  load({OP_NOP, OP_NOP, OP_NOP, OP_NOP});
  breakpoint(0x0100);  // the start: executed, the run goes on
  breakpoint(0x0103);
  fastrun(0);
  EXPECT_EQ(current.PC, 0x0103);
  EXPECT_EQ(code_buffer.code_map[code_buffer.code_position], 0x0103);
  EXPECT_EQ(current.CYCLES, 6u);
  EXPECT_EQ(sim_flags.fast_run_in_progress, 0);
  EXPECT_TRUE(screen_view.refresh_code_window && screen_view.refresh_mem_window && screen_view.refresh_reg_window);
}

struct EventCase {
  const char* name;
  uint8_t op;
  uint8_t flags;  // sim_flags.all before the run
  uint16_t stop_pc;
};

TEST_F(RunTest, EventsStopTheRunOnlyWithTheirOption) {
  // The event instruction is at $0100, a breakpoint waits at $0104.
  const uint8_t error = 1, irq = 2, watch = 4;
  const EventCase cases[] = {
      {"error, stop on error", OP_WARN, error, 0x0101},
      {"error, other options", OP_WARN, irq | watch, 0x0104},
      {"interrupt, stop on interrupt", OP_IRQ, irq, 0x0101},
      {"interrupt, other options", OP_IRQ, error | watch, 0x0104},
      {"watch, stop on change", OP_STORE, watch, 0x0102},
      {"watch, other options", OP_STORE, error | irq, 0x0104},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset_all_records();
    install();
    clear_code_buffer();
    if (c.op == OP_STORE) {
      put(0x0100, {OP_STORE, 0x40, OP_NOP, OP_NOP, OP_NOP});
      map_ptr[0x40].watchpoint = 1;
      current.ACCA.all = emul_ptr[0x40];  // writing the value already there
    } else {
      put(0x0100, {c.op, OP_NOP, OP_NOP, OP_NOP, OP_NOP});
    }
    sim_flags.all = c.flags;
    current.PC = 0x0100;
    decode_line(0x0100);
    breakpoint(0x0104);
    fastrun(0);
    EXPECT_EQ(current.PC, c.stop_pc);
  }
}

TEST_F(RunTest, EventFlagsAreClearedBeforeEachInstruction) {
  // A flag raised before the run does not stop it.
  load({OP_NOP, OP_NOP, OP_NOP});
  breakpoint(0x0102);
  sim_flags.all = 0x27;
  events.error_occurred = events.watch_modified = events.interrupt_occurred = TRUE;
  fastrun(0);
  EXPECT_EQ(current.PC, 0x0102);
}

TEST_F(RunTest, InterruptAfterItsInstructionStopsOnTheNextLine) {
  load({OP_NOP, OP_IRQ, OP_NOP, OP_NOP});
  sim_flags.stop_on_interrupt = 1;
  fastrun(0);
  EXPECT_EQ(current.PC, 0x0102);
  EXPECT_EQ(code_buffer.code_map[code_buffer.code_position], 0x0102);
}

TEST_F(RunTest, KeyWaitingBeforeTheRunStopsItAtOnceAndStaysQueued) {
  load({OP_NOP, OP_NOP});
  script.key(' ');
  fastrun(0);
  EXPECT_EQ(current.CYCLES, 0u);
  ASSERT_TRUE(key_waiting());
  EXPECT_EQ(get_key(), ' ');
}

TEST_F(RunTest, KeyDuringTheRunStopsItAndStaysQueued) {
  load({OP_SELF});
  script.idle(30).extended(SCAN_F4);
  fastrun(0);
  EXPECT_GT(seen.size(), 0u);
  EXPECT_TRUE(script.script_done());
  ASSERT_TRUE(key_waiting());
  EXPECT_EQ(get_key(), 0);
  EXPECT_EQ(get_key(), SCAN_F4);
  EXPECT_FALSE(key_waiting());
}

TEST_F(RunTest, EitherMouseButtonStopsTheRun) {
  for (bool left : {true, false}) {
    SCOPED_TRACE(left ? "left" : "right");
    ScriptedBackend buttons;
    seen.clear();
    load({OP_SELF});
    buttons.idle(9).mouse(40, 10, left, !left);
    fastrun(0);
    EXPECT_GT(seen.size(), 0u);
    EXPECT_TRUE(buttons.script_done());
    // Still held: the main loop sees it next.
    EXPECT_EQ(leftb_pressed(), left ? 1 : 0);
    EXPECT_EQ(rightb_pressed(), left ? 0 : 1);
  }
}

TEST_F(RunTest, WaitingProcessorKeepsTheRunGoingWhileAnInterruptCanEndIt) {
  load({OP_NOP, OP_NOP});
  halt.waiting_for_interrupt = 1;
  current.CCR.I = 0;
  register_byte(TMSK2) = 0x40;  // RTI enabled: it ends the wait in time
  register_byte(PACTL) = 0x03;  // at its slowest rate, long after the key
  script.idle(60).key('q');
  fastrun(0);
  EXPECT_TRUE(script.script_done());
  EXPECT_EQ(current.PC, 0x0100);
  EXPECT_TRUE(seen.empty());  // no handler ran
  EXPECT_EQ(get_key(), 'q');
}

TEST_F(RunTest, SpinnerChangesEveryFifthInstruction) {
  // 22 instructions; each one records the status text it finds.
  for (int i = 0; i < 23; ++i) emul_ptr[0x0100 + i] = OP_NOP;
  current.PC = 0x0100;
  decode_line(0x0100);
  breakpoint(0x0100 + 22);
  fastrun(0);
  ASSERT_EQ(seen.size(), 22u);
  const std::string frames[] = {"Running...\\", "Running...|", "Running.../", "Running...-"};
  EXPECT_EQ(seen[0].status, frames[0]);
  for (size_t i = 1; i <= 5; ++i) EXPECT_EQ(seen[i].status, frames[1]) << "instruction " << i + 1;
  for (size_t i = 6; i <= 10; ++i) EXPECT_EQ(seen[i].status, frames[2]) << "instruction " << i + 1;
  for (size_t i = 11; i <= 15; ++i) EXPECT_EQ(seen[i].status, frames[3]) << "instruction " << i + 1;
  for (size_t i = 16; i <= 20; ++i) EXPECT_EQ(seen[i].status, frames[0]) << "instruction " << i + 1;
  EXPECT_EQ(seen[21].status, frames[1]);
  for (const auto& s : seen) EXPECT_TRUE(s.in_run);

  // Gone after the run, in the same colours.
  const uint8_t attr = make_attr(s_colors.editor_background, s_colors.code_text);
  EXPECT_EQ(ScriptedBackend::text_at(60, 24, 11), std::string(11, ' '));
  for (int c = 60; c < 71; ++c) EXPECT_EQ(ScriptedBackend::attr_at(c, 24), attr) << "column " << c;
}

TEST_F(RunTest, OnlyAnAnimatedRunRedrawsTheWindowsAsItGoes) {
  for (uint8_t animated : {uint8_t{0}, uint8_t{1}}) {
    SCOPED_TRACE(animated ? "animated" : "fast");
    seen.clear();
    clrscr();
    current.CYCLES = 0;
    load({OP_NOP, OP_NOP, OP_NOP, OP_NOP});
    breakpoint(0x0103);
    fastrun(animated);
    ASSERT_EQ(seen.size(), 3u);
    // What each instruction found on the screen: the PC drawn after the
    // previous one, or nothing at all.
    EXPECT_EQ(seen[1].pc, animated ? "$0101" : "     ");
    EXPECT_EQ(seen[2].pc, animated ? "$0102" : "     ");
    // Either way the run leaves all three windows stale.
    EXPECT_TRUE(screen_view.refresh_code_window && screen_view.refresh_mem_window && screen_view.refresh_reg_window);
  }
}

TEST_F(RunTest, AnimatedRunStopsLikeAFastOne) {
  load({OP_NOP, OP_NOP, OP_WARN, OP_NOP});
  sim_flags.stop_on_error = 1;
  fastrun(1);
  EXPECT_EQ(current.PC, 0x0103);
  EXPECT_TRUE(events.error_occurred);
  EXPECT_EQ(sim_flags.fast_run_in_progress, 0);
}

// The warning box itself: hidden during a run that ignores errors, shown and
// waited for when the run stops on them, always shown for a single step.
RecordingBackend* box_screen = nullptr;
// The user answers a box with Enter once it is up.
void warning_then_enter(int code) {
  box_screen->idle(1).enter();
  warning_message(code);
}

TEST_F(RunTest, WarningBoxDuringRunsAndSteps) {
  struct Case {
    const char* name;
    bool stop_on_error;
    bool step;
    bool box;
    uint16_t end_pc;
  };
  const Case cases[] = {
      {"run ignoring errors", false, false, false, 0x0103},
      {"run stopping on errors", true, false, true, 0x0102},
      {"single step", false, true, true, 0x0102},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingBackend screen;
    box_screen = &screen;
    // Without a box nobody answers: a box that opened would wait for a key
    // the script does not have, and the test would fail.
    set_warning_handler(c.box ? warning_then_enter : warning_message);
    seen.clear();
    load({OP_NOP, OP_WARN, OP_NOP, OP_NOP});
    breakpoint(0x0103);
    sim_flags.stop_on_error = c.stop_on_error ? 1 : 0;
    if (c.step) {
      execute_line();
      execute_line();
    } else {
      fastrun(0);
    }
    set_warning_handler(nullptr);
    EXPECT_TRUE(screen.script_done());
    EXPECT_EQ(screen.showed("WARNING: Unable to write to"), c.box);
    EXPECT_EQ(current.PC, c.end_pc);
  }
}

}  // namespace

namespace {

// An instruction that takes a millisecond of the terminal's clock.
ScriptedBackend* ticking_clock = nullptr;
void op_tick() {
  if (dispatch.instruct_flag == DISASSEMBLE) return text("TICK");
  if (dispatch.instruct_flag != EXECUTE) return;
  ticking_clock->sleep_ms(1);
  finish(1, 2);
}

TEST_F(RunTest, AnimatedRunSendsAboutSixtyFramesASecond) {
  // 200 instructions of 1 ms each: every one redraws the three windows into
  // the cells, but the terminal gets a frame at most every 16 ms (and the
  // last one at the end of the run).
  ticking_clock = &script;
  animate_rate = 0;  // as fast as the screen draws
  instructions[OP_NOP] = op_tick;
  std::vector<uint8_t> program(200, OP_NOP);
  for (size_t i = 0; i < program.size(); ++i) emul_ptr[0x0100 + i] = program[i];
  current.PC = 0x0100;
  decode_line(current.PC);
  breakpoint(static_cast<uint16_t>(0x0100 + program.size()));
  const int before = script.presents();
  const uint64_t start = script.clock_ms();
  fastrun(1);
  ASSERT_EQ(current.PC, 0x0100 + program.size());
  const uint64_t elapsed = script.clock_ms() - start;
  ASSERT_EQ(elapsed, 200u);
  const int frames = script.presents() - before;
  EXPECT_LE(frames, static_cast<int>(elapsed / 16) + 2);
  EXPECT_GE(frames, static_cast<int>(elapsed / 16) - 1) << "frames must keep coming while the run goes on";
  ticking_clock = nullptr;
}

TEST_F(RunTest, FastRunRedrawsTheRegistersAFewTimesASecond) {
  // 1000 instructions of 1 ms each, each recording the PC the registers
  // window shows: the window moves on every 250 ms, and only then.
  ticking_clock = &script;
  auto op_tick_seen = [] {
    if (dispatch.instruct_flag == DISASSEMBLE) return text("TICK");
    if (dispatch.instruct_flag != EXECUTE) return;
    record();
    ticking_clock->sleep_ms(1);
    finish(1, 2);
  };
  instructions[OP_NOP] = op_tick_seen;
  const size_t count = 1000;
  for (size_t i = 0; i < count; ++i) emul_ptr[0x0100 + i] = OP_NOP;
  current.PC = 0x0100;
  decode_line(current.PC);
  breakpoint(static_cast<uint16_t>(0x0100 + count));
  fastrun(0);
  ASSERT_EQ(seen.size(), count);
  int changes = 0;
  for (size_t i = 1; i < count; ++i) changes += seen[i].pc != seen[i - 1].pc;
  EXPECT_EQ(changes, 3);  // at 250, 500 and 750 ms
  EXPECT_EQ(seen[100].pc, "     ");
  // Drawn as the run stood: the instruction after the 250th or so.
  const int drawn = std::stoi(seen[400].pc.substr(1), nullptr, 16) - 0x0100;
  EXPECT_GE(drawn, 249);
  EXPECT_LE(drawn, 252);
  ticking_clock = nullptr;
}

}  // namespace
