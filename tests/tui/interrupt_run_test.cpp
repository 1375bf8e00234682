// A run of a real interrupt-driven program (tests/periph/programs/oc_square)
// with "stop on interrupt": the run ends with the handler's first instruction
// as the current code line, highlighted in the code window.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/symbols.h"
#include "core/cpu.h"
#include "memory/memory.h"
#include "periph/interrupts.h"
#include "machine/code_buffer.h"
#include "machine/s19_loader.h"
#include "tui/interactive_run.h"
#include "machine/sim_flags.h"
#include "tui/screen_state.h"
#include "tests/tui/screen_test.h"
#include "tests/support/scripted_backend.h"
#include "machine/colors.h"
#include "tui/main_screen.h"

namespace {

const std::string programs = std::string(ZORBU_SOURCE_DIR) + "/tests/periph/programs/";


constexpr int FIRST_CODE_ROW = 2, CODE_ROWS = 13, CODE_TEXT_COLUMN = 3;

// With the run's polls answered one by one (1) and as a terminal answers
// them (1024), so that a run's stretches go on for many steps and an
// interrupt comes in the middle of one.
class InterruptRunTest : public ScreenTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Nothing in the script: a run that does not stop on its own would
    // exhaust it and fail instead of spinning.
    script.set_idle_limit(200000);
    script.set_run_poll_interval(GetParam());
    load(1);
  }

  // The program loaded afresh, listed by address (1) or as a trace (0).
  void load(int code_method) {
    reset_all_records();
    sim_flags.code_method = code_method & 1;
    halt.waiting_for_interrupt = 0;
    halt.stop_processing_flag = 0;
    reset_for_load();
    ASSERT_TRUE(read_s19_file((programs + "oc_square.s19").c_str()));
    sym = load_symbols(programs + "oc_square.sym");
    ASSERT_TRUE(sym.count("start") && sym.count("oc2_isr") && sym.count("idle"));
    // As the loader leaves it once the start PC is given.
    current.PC = sym["start"];
    decode_line(current.PC);
    display_screen();
  }

  // The code window row that has the highlight background, -1 if none or
  // more than one.
  static int highlighted_row() {
    int found = -1;
    for (int r = FIRST_CODE_ROW; r < FIRST_CODE_ROW + CODE_ROWS; ++r) {
      if (ScriptedBackend::bg_at(CODE_TEXT_COLUMN, r) != s_colors.code_highlight_background) continue;
      if (found != -1) return -1;
      found = r;
    }
    return found;
  }

  std::map<std::string, uint16_t> sym;
  ScriptedBackend script;
};

TEST_P(InterruptRunTest, RunStopsOnTheHandlersFirstInstruction) {
  const uint16_t isr = sym["oc2_isr"];
  for (int method : {1, 0}) {
    SCOPED_TRACE(method ? "listing by address" : "execution trace");
    load(method);
    sim_flags.stop_on_interrupt = 1;

    for (int n = 1; n <= 2; ++n) {
      SCOPED_TRACE("interrupt " + std::to_string(n));
      fastrun(0);
      EXPECT_EQ(current.PC, isr);
      ASSERT_GE(code_buffer.code_position, 0);
      EXPECT_EQ(code_buffer.code_map[code_buffer.code_position], isr);
      // Nine bytes stacked below $01FF, the return address is the idle loop.
      EXPECT_EQ(current.SP, 0x01FF - 9);
      EXPECT_EQ(emul_ptr[0x01FE], sym["idle"] >> 8);
      EXPECT_EQ(emul_ptr[0x01FF], sym["idle"] & 0xFF);
      EXPECT_EQ(current.CCR.I, 1);

      refresh_display();
      const int row = highlighted_row();
      ASSERT_NE(row, -1) << ScriptedBackend::dump();
      char address[6];
      std::snprintf(address, sizeof address, "$%04X", isr);
      EXPECT_EQ(ScriptedBackend::text_at(CODE_TEXT_COLUMN, row, 9), std::string(address) + " LDD")
          << ScriptedBackend::dump();

      // Through the handler and back to the idle loop for the next one.
      for (int i = 0; i < 6; ++i) execute_line();
      EXPECT_EQ(current.PC, sym["idle"]);
      EXPECT_EQ(current.SP, 0x01FF);
    }
  }
}

TEST_P(InterruptRunTest, WithoutTheOptionTheRunGoesThroughTheHandler) {
  sim_flags.stop_on_interrupt = 0;
  // A breakpoint on the handler's return: the run reaches it only by taking
  // the interrupt and going through the handler without stopping.
  map_ptr[sym["oc2_isr"] + 11].breakpoint = 1;
  ASSERT_EQ(emul_ptr[sym["oc2_isr"] + 11], 0x3B);  // RTI
  fastrun(0);
  EXPECT_EQ(current.PC, sym["oc2_isr"] + 11);
  EXPECT_EQ(code_buffer.code_map[code_buffer.code_position], sym["oc2_isr"] + 11);
}

// Without a listing the run's stretches stop only where the interrupt
// raises its flag: with the option the run stops at the handler, without
// it the run goes on through the handler to a breakpoint after it.
TEST_P(InterruptRunTest, WithoutAListingTheOptionDecidesAlone) {
  const uint16_t isr = sym["oc2_isr"];
  const uint16_t rti = static_cast<uint16_t>(isr + 11);
  simulation.only_s19 = 0;
  sim_flags.stop_on_interrupt = 1;
  fastrun(0);
  EXPECT_EQ(current.PC, isr);
  EXPECT_EQ(current.SP, 0x01FF - 9);

  load(1);
  simulation.only_s19 = 0;
  sim_flags.stop_on_interrupt = 0;
  map_ptr[rti].breakpoint = 1;
  fastrun(0);
  EXPECT_EQ(current.PC, rti);

  // An animated run steps one by one, each step at the PC. (With the polls
  // read one by one, a run that never stops exhausts the script.)
  if (GetParam() != 1) return;
  load(1);
  simulation.only_s19 = 0;
  sim_flags.stop_on_interrupt = 1;
  const unsigned rate = animate_rate;
  animate_rate = 0;
  fastrun(1);
  animate_rate = rate;
  EXPECT_EQ(current.PC, isr);
  EXPECT_EQ(current.SP, 0x01FF - 9);
  simulation.only_s19 = 1;
}

INSTANTIATE_TEST_SUITE_P(Polls, InterruptRunTest, ::testing::Values(1, 1024));

}  // namespace
