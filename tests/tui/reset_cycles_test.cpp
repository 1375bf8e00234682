// The Modify menu's "reset Cycles": the cycle count and the elapsed time
// start again from 0, and the timer counts on from where TCNT was.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/cpu.h"
#include "memory/memory.h"
#include "machine/code_buffer.h"
#include "machine/s19_loader.h"
#include "tui/interactive_run.h"
#include "periph/port_files.h"
#include "periph/ports.h"
#include "tests/support/temp_dir.h"
#include "tests/tui/ui_fixture.h"
#include "tui/menus.h"

namespace {

class ResetCyclesTest : public UiTest {
 protected:
  void TearDown() override {
    close_all_port_files();
    UiTest::TearDown();
  }
  static uint16_t tcnt() { return peek_word(0x100E); }
  // BRA to itself at $E000: 3 cycles, 1.5 us a step at 8 MHz.
  static void load_loop() {
    reset_for_load();
    emul_ptr[0xE000] = 0x20;
    emul_ptr[0xE001] = 0xFE;
    current.PC = 0xE000;
    decode_line(current.PC);
  }
  void reset_cycles_by_menu() {
    script.type("c");  // the item's hot key
    mainmenu(4);       // Modify
    ASSERT_TRUE(script.script_done());
  }
};

TEST_F(ResetCyclesTest, TheTimerCountsOnAfterTheCyclesAreCleared) {
  // BRA to itself at $E000: 3 cycles a step; at 8 MHz and prescale 1 the
  // counter gains one count per E cycle.
  load_loop();
  for (int i = 0; i < 1000; ++i) execute_line();
  ASSERT_EQ(current.CYCLES, 3000u);
  ASSERT_EQ(tcnt(), 3000);

  reset_cycles_by_menu();
  EXPECT_EQ(current.CYCLES, 0u);
  EXPECT_EQ(current.us, 0u);
  EXPECT_EQ(tcnt(), 3000);

  for (int i = 0; i < 10; ++i) execute_line();
  EXPECT_EQ(current.CYCLES, 30u);
  EXPECT_EQ(current.us, 15u);
  EXPECT_EQ(tcnt(), 3030);
}

TEST_F(ResetCyclesTest, TimedTransfersWaitUntilTheCountPassesTheirTimesAgain) {
  // Port B's output every 100 us, and port E's input at the times of a
  // stimulus file: after reset Cycles both wait, as after a reset, for the
  // count to pass the times they hold.
  TempDir dir;
  TempDir::write("stim.txt", "1380 11\n1420 22\n");
  load_loop();
  ASSERT_TRUE(link_port_output(portb_info, "pb.txt"));
  portb_info.output_method = PORT_TIME;
  portb_info.output_interval = 1e-4f;
  ASSERT_TRUE(link_port_input(porte_info, "stim.txt"));
  porte_info.input_method = PORT_AT;
  update_timed_port_links();
  for (int i = 0; i < 900; ++i) execute_line();  // to 1350 us
  const std::string before = TempDir::read_text("pb.txt");
  EXPECT_EQ(std::count(before.begin(), before.end(), '\n'), 13) << before;  // 101 us .. 1301 us

  reset_cycles_by_menu();
  for (int i = 0; i < 900; ++i) execute_line();  // to 1350 us again
  EXPECT_EQ(TempDir::read_text("pb.txt"), before) << "no line before the count passes 1400 us";
  EXPECT_EQ(emul_ptr[0x100A], 0x00) << "no value before 1380 us";
  for (int i = 0; i < 20; ++i) execute_line();  // 1380 us
  EXPECT_EQ(emul_ptr[0x100A], 0x00);
  execute_line();  // 1381.5 us
  EXPECT_EQ(emul_ptr[0x100A], 0x11);
  for (int i = 0; i < 79; ++i) execute_line();  // 1500 us
  EXPECT_EQ(TempDir::read_text("pb.txt"), before + "1401 us 00000000\n");
  EXPECT_EQ(emul_ptr[0x100A], 0x22);
}

}  // namespace
