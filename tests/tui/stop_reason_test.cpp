// What the status row says when a run stops, and after a step that raised
// warnings: real instructions through the real run loop.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/cpu.h"
#include "core/step.h"
#include "machine/code_buffer.h"
#include "machine/sim_flags.h"
#include "machine/symbols.h"
#include "memory/memory.h"
#include "memory/registers.h"
#include "periph/interrupts.h"
#include "tests/support/scripted_backend.h"
#include "tests/tui/screen_test.h"
#include "tui/interactive_run.h"
#include "tui/main_screen.h"
#include "tui/messages.h"
#include "tui/run_stop.h"

namespace {

using S = ScriptedBackend;

// Machine code bytes for the little programs below. BRA with the operand $FE branches to itself:
// the offset is -2, counted from the address after the two bytes, so at $0100 it gives $0102 - 2 =
// $0100.
constexpr uint8_t NOP = 0x01, SWI = 0x3F, WAI = 0x3E, STOP = 0xCF, BRA = 0x20, LDAA_IMM = 0x86, STAA_DIR = 0x97,
                  STAA_EXT = 0xB7, UNUSED = 0x41;

// Each test puts a few instructions at $0100, runs or steps them with keys scripted beforehand,
// and compares the text left in the status row.
class StopReasonTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    clear_code_buffer();
    // Warnings reach their box through this handler. TearDown takes it out again, so that it does
    // not outlast the test.
    set_warning_handler(warning_message);
    sim_flags.all = 0;
    // The expected texts rest on this memory map: the programs must be in writable memory, and a
    // store to $F000 must raise a warning.
    ASSERT_EQ(map_bits(0x0100) & (MAP_RAM1 | MAP_RAM2), MAP_RAM1) << "the programs run in RAM";
    ASSERT_NE(map_bits(0xF000) & MAP_RAM2, 0) << "$F000 is read-only";
  }
  void TearDown() override { set_warning_handler(nullptr); }
  // Writes the image directly, so loading sets off no warning or watch. The PC goes to $0100
  // whatever `at` is, and the line there is decoded because a run or step starts from a decoded
  // instruction.
  void load(std::initializer_list<uint8_t> bytes, uint16_t at = 0x0100) {
    for (uint8_t b : bytes) emul_ptr[at++] = b;
    current.PC = 0x0100;
    decode_line(current.PC);
  }
  // High byte first, as the processor reads its vectors: set_word(0xFFF6, 0x0180) puts $01 at
  // $FFF6 and $80 at $FFF7.
  static void set_word(uint16_t a, uint16_t v) {
    emul_ptr[a] = static_cast<uint8_t>(v >> 8);
    emul_ptr[static_cast<uint16_t>(a + 1)] = static_cast<uint8_t>(v);
  }
  // The status row without its trailing blanks. On a blank row find_last_not_of gives npos, and
  // npos + 1 wraps to 0, so the result is the empty string.
  static std::string status() {
    std::string row = S::text_at(1, 24, 78);
    return row.substr(0, row.find_last_not_of(' ') + 1);
  }
  ScriptedBackend script;
};

struct StopCase {
  const char* name;
  // Only refers to its bytes and does not own them, so a case is good only as long as the array it
  // was written in.
  std::initializer_list<uint8_t> program;  // at $0100
  std::function<void(ScriptedBackend&)> setup;
  const char* status;
  uint16_t pc;  // where the run stands
};

TEST_F(StopReasonTest, EachStopSaysWhy) {
  const StopCase cases[] = {
      {"breakpoint", {NOP, NOP, NOP}, [](ScriptedBackend&) { map_ptr[0x0102].breakpoint = 1; },
       "Breakpoint at $0102", 0x0102},
      {"watch", {LDAA_IMM, 0x2A, STAA_DIR, 0x40, NOP, NOP},
       [](ScriptedBackend&) {
         // The stop comes after the store is complete: the text names the STAA at $0102, while the
         // PC is already at $0104.
         map_ptr[0x40].watchpoint = 1;
         sim_flags.stop_on_watch_change = 1;
       },
       "Watch $0040 = $2A, written at $0102", 0x0104},
      {"interrupt", {SWI},
       [](ScriptedBackend&) {
         // The run stops once the interrupt is taken, so the PC is at the handler, $0180, and not
         // after the SWI.
         set_word(0xFFF6, 0x0180);
         emul_ptr[0x0180] = NOP;
         sim_flags.stop_on_interrupt = 1;
       },
       "Interrupt SWI: vector $FFF6 to $0180", 0x0180},
      {"warning, stop on error", {NOP, STAA_EXT, 0xF0, 0x00, NOP},
       [](ScriptedBackend& s) {
         sim_flags.stop_on_error = 1;
         s.idle(4).enter();  // the box, once the run is at the STAA (three looks a poll)
       },
       "Warning 2 at $F000, PC $0101", 0x0104},
      {"warnings counted, no stop on error", {STAA_EXT, 0xF0, 0x00, STAA_EXT, 0xF0, 0x01, NOP},
       [](ScriptedBackend&) { map_ptr[0x0106].breakpoint = 1; },
       "Breakpoint at $0106; 2 warnings, first 2 at $F000, PC $0100", 0x0106},
      {"key", {BRA, 0xFE}, [](ScriptedBackend& s) { s.idle(20).key('x'); }, "Stopped by a key at $0100", 0x0100},
      {"click", {BRA, 0xFE}, [](ScriptedBackend& s) { s.idle(20).press(40, 10); },
       "Stopped by a mouse click at $0100", 0x0100},
      {"SWI into an empty vector", {NOP, SWI},
       [](ScriptedBackend&) {
         set_word(0xFFF6, 0x0000);
         emul_ptr[0x0000] = 0x00;  // no opcode there
       },
       "SWI at $0101: its vector $FFF6 leads to no code", 0x0101},
      {"STOP", {NOP, STOP, NOP}, [](ScriptedBackend&) { current.CCR.all = 0x50; },  // S clear
       "STOP at $0101: nothing in a run can end it", 0x0102},
      {"WAI with every interrupt masked", {NOP, WAI, NOP}, [](ScriptedBackend&) {},
       "WAI at $0101: no interrupt is enabled to end it", 0x0102},
      {"unknown opcode", {NOP, UNUSED}, [](ScriptedBackend&) {}, "Unknown opcode $41 at $0101", 0x0101},
  };
  // The empty vector case needs a zero byte at $0000 to be no instruction.
  ASSERT_TRUE(unknown_opcode_at(0x0000) || emul_ptr[0] != 0);
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Breakpoints, watches and memory of one case must not reach the next. The flags are cleared
    // before setup runs, since setup switches on the ones its case needs.
    reset_all_records();
    set_warning_handler(warning_message);
    clear_code_buffer();
    ScriptedBackend s;
    sim_flags.all = 0;
    // The nine bytes an interrupt stacks go to $01F7..$01FF, clear of the program and of the
    // handler at $0180.
    current.SP = 0x01FF;
    c.setup(s);
    load(c.program);
    if (std::string(c.name) == "unknown opcode") {
      ASSERT_TRUE(unknown_opcode_at(0x0101));
    }
    fastrun(0);
    EXPECT_EQ(status(), c.status);
    EXPECT_EQ(current.PC, c.pc);
    // A key left unread would stop the next case's run at once.
    console_clear_input();
  }
}

TEST_F(StopReasonTest, ANamedAddressIsNamed) {
  program_symbols.clear();
  program_symbols.add("spot", 0x0102);
  program_symbols.add("counter", 0x0040);
  load({LDAA_IMM, 0x07, NOP, STAA_DIR, 0x40, NOP});
  map_ptr[0x0102].breakpoint = 1;
  fastrun(0);
  EXPECT_EQ(status(), "Breakpoint at $0102 (spot)");
  map_ptr[0x0040].watchpoint = 1;
  sim_flags.stop_on_watch_change = 1;
  // This run starts on the breakpoint at $0102, passes it, and stops after the STAA at $0103 has
  // stored $07.
  fastrun(0);
  EXPECT_EQ(status(), "Watch $0040 (counter) = $07, written at $0103");
  program_symbols.clear();
}

TEST_F(StopReasonTest, TheReasonStaysUntilTheNextStep) {
  load({NOP, NOP, NOP, NOP});
  map_ptr[0x0102].breakpoint = 1;
  fastrun(0);
  ASSERT_EQ(status(), "Breakpoint at $0102");
  // Drawing the screen again must not wipe the reason; only the step below does.
  refresh_display();
  EXPECT_EQ(status(), "Breakpoint at $0102");
  execute_line();
  EXPECT_EQ(status(), "");
}

TEST_F(StopReasonTest, ARunStartingOnAStopGoesPastIt) {
  // Like a breakpoint, the instruction a run stands on is executed.
  load({UNUSED, NOP, NOP});
  set_word(0xFFF8, 0x0101);  // the illegal opcode trap goes on at $0101
  map_ptr[0x0102].breakpoint = 1;
  current.SP = 0x01FF;
  fastrun(0);
  EXPECT_EQ(status(), "Breakpoint at $0102");
}

TEST_F(StopReasonTest, OneStepRaisingAWarningManyTimesShowsOneBox) {
  // An unknown opcode with SP at $0000: the trap stacks nine bytes, eight of
  // them into read-only memory at $FFF8..$FFFF.
  load({UNUSED});
  // The first byte goes to $0000, which is RAM; then SP wraps to $FFFF, which is why the first
  // warning names that address.
  current.SP = 0x0000;
  script.enter();  // one box, one Enter
  execute_line();
  EXPECT_TRUE(script.script_done());
  EXPECT_EQ(status(), "Warning 2 at $FFFF, PC $0100 (8 warnings in this step)");
  EXPECT_FALSE(key_waiting());
}

TEST_F(StopReasonTest, AStepWithAWarningNamesItsAccessAndInstruction) {
  load({NOP, STAA_EXT, 0xF0, 0x00});
  execute_line();
  EXPECT_EQ(status(), "");
  // The key is scripted before the step because the box waits for it inside execute_line.
  script.enter();
  execute_line();
  EXPECT_EQ(status(), "Warning 2 at $F000, PC $0101");
}

TEST_F(StopReasonTest, AnimatedRunKeepsItsPace) {
  // Five instructions at ten a second: the fifth is drawn 0.4 s after the
  // first, and the run stops before the breakpoint without waiting more.
  load({NOP, NOP, NOP, NOP, NOP, NOP});
  map_ptr[0x0105].breakpoint = 1;
  animate_rate = 10;
  const uint64_t start = script.clock_ms();
  fastrun(1);
  EXPECT_EQ(current.PC, 0x0105);
  // Four waits of 100 ms lie between five instructions. The time is the scripted terminal's clock,
  // not real time.
  EXPECT_EQ(script.clock_ms() - start, 400u);
  EXPECT_EQ(status(), "Breakpoint at $0105");
}

TEST_F(StopReasonTest, AKeyEndsAnAnimatedRunDuringItsWait) {
  load({BRA, 0xFE});
  animate_rate = 1;
  script.idle(5).key('x');
  const uint64_t start = script.clock_ms();
  fastrun(1);
  // At one instruction a second a full wait is 1000 ms, so less than 100 ms shows that the key was
  // seen during the wait.
  EXPECT_LT(script.clock_ms() - start, 100u);
  EXPECT_EQ(status(), "Stopped by a key at $0100");
}

// The poll hook is a plain function without arguments, so it hands over its text through this
// variable. Each poll overwrites it, and the last one before the run ends counts.
std::string status_during_run;
void capture_status() { status_during_run = S::text_at(1, 24, 58); }

TEST_F(StopReasonTest, AnimatedRunShowsItsPaceWhileItGoes) {
  for (unsigned rate : {1u, 25u, 0u}) {
    SCOPED_TRACE(rate);
    clear_code_buffer();
    load({BRA, 0xFE});
    animate_rate = rate;
    // Emptied so that a hook that is not called fails the comparison instead of passing on the
    // text of the previous rate.
    status_during_run.clear();
    script.idle(3).key('x');
    console_set_poll_hook(capture_status);
    fastrun(1);
    // Removed before the status row is read again, so the captured text stays the one from the
    // run.
    console_set_poll_hook(nullptr);
    console_clear_input();
    const std::string expected = rate == 1    ? "Animated run, 1 instruction a second"
                                 : rate == 25 ? "Animated run, 25 instructions a second"
                                              : "Animated run, as fast as the screen draws";
    // Only the beginning is compared, since the captured text is 58 columns wide and padded or
    // followed by other text.
    EXPECT_EQ(status_during_run.substr(0, expected.size()), expected);
    EXPECT_EQ(status(), "Stopped by a key at $0100");
  }
}

}  // namespace
