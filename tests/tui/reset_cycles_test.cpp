// The Modify menu's "reset Cycles": the cycle count and the elapsed time
// start again from 0, and the timer counts on from where TCNT was.
#include <gtest/gtest.h>

#include "core/cpu.h"
#include "memory/memory.h"
#include "machine/code_buffer.h"
#include "machine/s19_loader.h"
#include "tui/interactive_run.h"
#include "tests/tui/ui_fixture.h"
#include "tui/menus.h"

namespace {

class ResetCyclesTest : public UiTest {
 protected:
  static uint16_t tcnt() { return peek_word(0x100E); }
};

TEST_F(ResetCyclesTest, TheTimerCountsOnAfterTheCyclesAreCleared) {
  // BRA to itself at $E000: 3 cycles a step; at 8 MHz and prescale 1 the
  // counter gains one count per E cycle.
  reset_for_load();
  emul_ptr[0xE000] = 0x20;
  emul_ptr[0xE001] = 0xFE;
  current.PC = 0xE000;
  decode_line(current.PC);
  for (int i = 0; i < 1000; ++i) execute_line();
  ASSERT_EQ(current.CYCLES, 3000u);
  ASSERT_EQ(tcnt(), 3000);

  script.type("c");  // the item's hot key
  mainmenu(4);       // Modify
  ASSERT_TRUE(script.script_done());
  EXPECT_EQ(current.CYCLES, 0u);
  EXPECT_EQ(current.us, 0u);
  EXPECT_EQ(tcnt(), 3000);

  for (int i = 0; i < 10; ++i) execute_line();
  EXPECT_EQ(current.CYCLES, 30u);
  EXPECT_EQ(current.us, 15u);
  EXPECT_EQ(tcnt(), 3030);
}

}  // namespace
