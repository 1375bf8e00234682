// The main loop's keys and mouse zones.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>

#include "core/cpu.h"
#include "memory/memory.h"
#include "periph/interrupts.h"
#include "machine/code_buffer.h"
#include "tui/main_loop.h"
#include "tui/interactive_run.h"
#include "machine/sim_flags.h"
#include "tui/screen_state.h"
#include "tests/tui/test_ops.h"
#include "tests/tui/screen_test.h"
#include "tests/support/scripted_backend.h"

namespace {

using namespace test_ops;

// The tests script keys and mouse events on script, run the loop a known number of times, then
// read the simulator's global state directly. That state outlives a single test, so SetUp puts
// back what matters here.
class MainLoopTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    install();
    // With no listing, the stepping and code scrolling keys must do nothing, so each test starts
    // unloaded and calls load_nops() when it needs code. The PC editing test also expects
    // code_position to be -1 at this point.
    clear_code_buffer();
    halt.waiting_for_interrupt = 0;
    halt.stop_processing_flag = 0;
  }
  // Writing the opcodes is not enough to count as loaded: decode_line() has to list the line at PC
  // first. The sixteen NOPs fill $0100 to $010F, which leaves room for the tests that step from
  // $0100 or move PC to $0108.
  void load_nops() {
    for (int i = 0; i < 16; ++i) emul_ptr[0x0100 + i] = OP_NOP;
    current.PC = 0x0100;
    decode_line(current.PC);
  }
  void passes(int n) {
    for (int i = 0; i < n; ++i) main_loop_pass();
  }
  ScriptedBackend script;
};

TEST_F(MainLoopTest, SpaceAndF4StepOtherKeysDoNothing) {
  load_nops();
  // Only the space and F4 may step. Eight passes for six keys leave spare ones at the end, which
  // show that an idle pass does not step either.
  script.key('a').key(KEY_ENTER).key(KEY_ESCAPE).key(' ').extended(SCAN_F4).extended(SCAN_UP);
  passes(8);
  EXPECT_TRUE(script.script_done());
  EXPECT_FALSE(key_waiting());
  EXPECT_EQ(current.PC, 0x0102);  // two steps
  EXPECT_EQ(seen.size(), 2u);
}

// The opcode and PC are set by hand without decode_line(), so the missing listing is the only
// thing that can keep the keys from stepping.
TEST_F(MainLoopTest, StepKeysBeforeALoadDoNothing) {
  emul_ptr[0x0100] = OP_NOP;
  current.PC = 0x0100;
  script.key(' ').extended(SCAN_F4);
  passes(4);
  EXPECT_EQ(current.PC, 0x0100);
  EXPECT_EQ(current.CYCLES, 0u);
}

TEST_F(MainLoopTest, AltWithATitlesLetterAndF10OpenTheirMenus) {
  // Each pull-down's frame under its title's first column, its first item's
  // text two columns on, on row 2.
  struct Case {
    uint8_t scan;
    int column;
    const char* first_item;
  };
  const Case cases[] = {
      {SCAN_ALT_F, 2, "Load "},   {SCAN_ALT_S, 10, "Chip "},  {SCAN_ALT_V, 19, "Memory"},
      {SCAN_ALT_M, 27, "Memory"}, {SCAN_ALT_R, 37, "Run "},   {SCAN_ALT_O, 44, "Colors"},
      {SCAN_ALT_P, 55, "Strba"},  {SCAN_F10, 2, "Load "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first_item);
    // Wiping the screen keeps a frame drawn by an earlier case from satisfying the checks of this
    // one.
    clrscr();
    script.extended(c.scan);
    // An open menu asks for another key, and the script has none left, so the exception is the
    // proof that the menu opened. It also gets the test out of the menu while its frame is still
    // on the screen to be checked.
    EXPECT_THROW(passes(1), ScriptExhausted) << "no menu waited for a key";
    EXPECT_EQ(ScriptedBackend::char_at(c.column, 1), 0xDA);  // the frame's corner
    EXPECT_EQ(ScriptedBackend::text_at(c.column + 2, 2, static_cast<int>(std::strlen(c.first_item))), c.first_item);
  }
}

TEST_F(MainLoopTest, LeftButtonScrollsTheCodeWindowSlowlyWithinItsBounds) {
  load_nops();
  // One line short of the limit of 1770, three passes can move the window only once, so the clock
  // gains a single pause of 150 ms and not 450.
  code_buffer.code_top = 1769;
  const uint64_t start = script.clock_ms();
  script.press(45, 3);
  passes(3);
  EXPECT_EQ(code_buffer.code_top, 1770);
  EXPECT_EQ(script.clock_ms() - start, 150u);  // a pause only when it moved

  code_buffer.code_top = 1;
  script.press(45, 2);
  passes(3);
  EXPECT_EQ(code_buffer.code_top, 0);
}

TEST_F(MainLoopTest, RightButtonScrollsTheCodeWindowWithoutPause) {
  load_nops();
  code_buffer.code_top = 5;
  screen_view.refresh_code_window = FALSE;
  const uint64_t start = script.clock_ms();
  // A scripted button stays down until the next mouse event, so each pass scrolls one line: 5 - 3
  // = 2 here, then 2 + 4 = 6 over the down arrow on row 3.
  script.mouse(45, 2, false, true);
  passes(3);
  EXPECT_EQ(code_buffer.code_top, 2);
  EXPECT_TRUE(screen_view.refresh_code_window);
  script.mouse(45, 3, false, true);
  passes(4);
  EXPECT_EQ(code_buffer.code_top, 6);
  EXPECT_EQ(script.clock_ms(), start);
}

TEST_F(MainLoopTest, CodeArrowsDoNothingBeforeALoad) {
  code_buffer.code_top = 3;
  script.press(45, 3);
  passes(2);
  script.mouse(45, 2, false, true);
  passes(2);
  EXPECT_EQ(code_buffer.code_top, 3);
}

// Up/Down move the code window a line, PgUp/PgDn a window of 13 lines, both
// within 0..1770 as the scroll arrows do; nothing steps.
TEST_F(MainLoopTest, CursorKeysScrollTheCodeWindowWithinItsBounds) {
  load_nops();
  struct Case {
    const char* name;
    int from;
    uint8_t scan;
    int to;
  };
  // The page cases show the clamping: 100 + 13 = 113 is in range, while 1760 + 13 = 1773 is cut to
  // 1770 and 5 - 13 is cut to 0.
  const Case cases[] = {
      {"Down", 0, 80, 1},          {"Up", 7, 72, 6},
      {"Up at the top", 0, 72, 0}, {"Down at the bottom", 1770, 80, 1770},
      {"PgDn", 100, 81, 113},      {"PgUp", 100, 73, 87},
      {"PgUp near the top", 5, 73, 0},
      {"PgDn near the bottom", 1760, 81, 1770},
      {"PgDn at the bottom", 1770, 81, 1770},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    code_buffer.code_top = static_cast<int16_t>(c.from);
    screen_view.refresh_code_window = FALSE;
    script.extended(c.scan);
    passes(1);
    EXPECT_TRUE(script.script_done());
    EXPECT_EQ(code_buffer.code_top, c.to);
    // A redraw is requested only when the top line really moved, so a key pressed at a bound
    // leaves the flag clear.
    EXPECT_EQ(screen_view.refresh_code_window, c.to != c.from);
    EXPECT_EQ(current.PC, 0x0100);
  }
  // Held down (the keyboard repeats), PgDn stops at the last line.
  code_buffer.code_top = 0;
  // 140 pages of 13 lines would come to 1820, so the last few presses land on the bound and must
  // stay there.
  for (int i = 0; i < 140; ++i) {
    script.extended(81);
    passes(1);
  }
  EXPECT_EQ(code_buffer.code_top, 1770);
}

TEST_F(MainLoopTest, CodeScrollKeysDoNothingBeforeALoad) {
  code_buffer.code_top = 3;
  screen_view.refresh_code_window = FALSE;
  // These four moves would cancel out (3, 4, 3, 16, 3), so the unchanged top line alone proves
  // little. The refresh flag is what would reveal a scroll.
  script.extended(80).extended(72).extended(81).extended(73);
  passes(4);
  EXPECT_TRUE(script.script_done());
  EXPECT_EQ(code_buffer.code_top, 3);
  EXPECT_FALSE(screen_view.refresh_code_window);
}

// Ctrl+Up/Down (scan codes 141/145) move the memory window a step, Ctrl+PgUp
// and Ctrl+PgDn (132/118) 13 steps, wrapping in 16 bits; also before a load.
TEST_F(MainLoopTest, CtrlCursorKeysScrollTheMemoryWindow) {
  struct Case {
    const char* name;
    uint16_t from;
    uint8_t scan;
    uint16_t to;
  };
  // The wrapping cases in figures: $0005 - 13 gives $FFF8, and $FFF8 + 13 comes back to $0005.
  const Case cases[] = {
      {"Ctrl+Down", 0x1234, 145, 0x1235},     {"Ctrl+Up", 0x1234, 141, 0x1233},
      {"Ctrl+Up wraps", 0x0000, 141, 0xFFFF}, {"Ctrl+PgDn", 0x1000, 118, 0x100D},
      {"Ctrl+PgUp", 0x1000, 132, 0x0FF3},     {"Ctrl+PgUp wraps", 0x0005, 132, 0xFFF8},
      {"Ctrl+PgDn wraps", 0xFFF8, 118, 0x0005},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screen_view.mem_view_top = c.from;
    screen_view.refresh_mem_window = FALSE;
    script.extended(c.scan);
    passes(1);
    EXPECT_TRUE(script.script_done());
    EXPECT_EQ(screen_view.mem_view_top, c.to);
    // Unlike the code window, this one has no bound to stop at, so every case moves it and needs a
    // redraw.
    EXPECT_TRUE(screen_view.refresh_mem_window);
    EXPECT_EQ(code_buffer.code_top, 0);
  }
}

TEST_F(MainLoopTest, CtrlCursorKeysStepThroughTheWatchedAddresses) {
  // With this flag set the keys move mem_first_watch from one watched address to the next, and
  // mem_view_top stays where it was.
  sim_flags.memory_watches = 1;
  for (uint16_t a : {uint16_t{0x0010}, uint16_t{0x0020}, uint16_t{0x0030}}) map_ptr[a].watchpoint = 1;
  screen_view.mem_first_watch = 0x0010;
  script.extended(145);
  passes(1);
  EXPECT_EQ(screen_view.mem_first_watch, 0x0020);
  script.extended(141).extended(141);
  passes(2);
  EXPECT_EQ(screen_view.mem_first_watch, 0x0030);  // down past $0010, wrapping
  // 13 steps round three watches: one place on.
  script.extended(118);
  passes(1);
  EXPECT_EQ(screen_view.mem_first_watch, 0x0010);
  // Thirteen steps back round three watches are one place back, from $0010 to $0030.
  script.extended(132);
  passes(1);
  EXPECT_EQ(screen_view.mem_first_watch, 0x0030);
  EXPECT_EQ(screen_view.mem_view_top, 0);
}

// A notch of the wheel scrolls the window under the pointer three lines, the
// code window within its bounds and the memory window wrapping, each with
// its scroll arrows' column; over anything else it does nothing.
TEST_F(MainLoopTest, TheWheelScrollsTheWindowUnderThePointer) {
  load_nops();
  struct Case {
    const char* where;
    int col, row;
    bool up;
    int code_from, code_to;
    uint16_t memory_to;  // from $0100
  };
  // The positions probe the edges of each window: columns 1 to 45 scroll the code and 46 to 79 the
  // memory, on rows 2 to 14. The frames, menu bar, registers and status line around them must
  // leave both alone.
  const Case cases[] = {
      {"code, down", 20, 8, false, 10, 13, 0x0100},
      {"code, up", 1, 2, true, 10, 7, 0x0100},
      {"code, its arrows", 45, 3, false, 10, 13, 0x0100},
      {"code, its last row", 44, 14, true, 10, 7, 0x0100},
      {"code, up near the top", 20, 8, true, 2, 0, 0x0100},
      {"code, down near the bottom", 20, 8, false, 1769, 1770, 0x0100},
      {"code, up at the top", 20, 8, true, 0, 0, 0x0100},
      {"memory, down", 60, 8, false, 10, 10, 0x0103},
      {"memory, up", 46, 2, true, 10, 10, 0x00FD},
      {"memory, its arrows", 79, 14, false, 10, 10, 0x0103},
      {"the menu bar", 20, 0, false, 10, 10, 0x0100},
      {"the frame above", 60, 1, false, 10, 10, 0x0100},
      {"the left frame", 0, 8, false, 10, 10, 0x0100},
      {"the registers", 20, 16, true, 10, 10, 0x0100},
      {"beside the registers", 60, 15, false, 10, 10, 0x0100},
      {"the status line", 10, 24, false, 10, 10, 0x0100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    code_buffer.code_top = static_cast<int16_t>(c.code_from);
    screen_view.mem_view_top = 0x0100;
    screen_view.refresh_code_window = screen_view.refresh_mem_window = FALSE;
    script.wheel(c.col, c.row, c.up);
    passes(1);
    EXPECT_TRUE(script.script_done());
    EXPECT_EQ(code_buffer.code_top, c.code_to);
    EXPECT_EQ(screen_view.mem_view_top, c.memory_to);
    EXPECT_EQ(screen_view.refresh_code_window, c.code_to != c.code_from);
    EXPECT_EQ(screen_view.refresh_mem_window, c.memory_to != 0x0100);
    EXPECT_EQ(current.PC, 0x0100);
  }
}

TEST_F(MainLoopTest, TheWheelOverTheCodeDoesNothingBeforeALoad) {
  code_buffer.code_top = 3;
  screen_view.refresh_code_window = FALSE;
  script.wheel(20, 8, false).wheel(20, 8, true);
  passes(2);
  EXPECT_TRUE(script.script_done());
  EXPECT_EQ(code_buffer.code_top, 3);
  EXPECT_FALSE(screen_view.refresh_code_window);
}

TEST_F(MainLoopTest, TheWheelStepsThroughTheWatchedAddresses) {
  sim_flags.memory_watches = 1;
  // Four watches are needed because a notch moves three places: with three it would come back to
  // where it started and look like no movement.
  for (uint16_t a : {uint16_t{0x0010}, uint16_t{0x0020}, uint16_t{0x0030}, uint16_t{0x0040}})
    map_ptr[a].watchpoint = 1;
  screen_view.mem_first_watch = 0x0010;
  script.wheel(60, 5, false);
  passes(1);
  EXPECT_EQ(screen_view.mem_first_watch, 0x0040);
  script.wheel(60, 5, true);
  passes(1);
  EXPECT_EQ(screen_view.mem_first_watch, 0x0010);
  EXPECT_EQ(screen_view.mem_view_top, 0);
}

TEST_F(MainLoopTest, HeldRightButtonTogglesACcrBitEveryPass) {
  struct Case {
    int col;
    uint8_t bit;
  };
  // Column 17 is bit 7 and each column to the right is one bit lower, so column 21 is bit 3, or
  // 0x08.
  const Case cases[] = {{17, 0x80}, {18, 0x40}, {21, 0x08}, {24, 0x01}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.col);
    current.CCR.all = 0x00;
    screen_view.refresh_reg_window = FALSE;
    const uint64_t start = script.clock_ms();
    script.mouse(c.col, 16, false, true);
    // An odd number of passes leaves the bit set, where an even number would hide the toggling.
    // Each toggle waits 150 ms, hence 450 in all.
    passes(3);
    EXPECT_EQ(current.CCR.all, c.bit);  // toggled three times
    EXPECT_EQ(script.clock_ms() - start, 450u);
    EXPECT_TRUE(screen_view.refresh_reg_window);
    // The button is released and a pass run, so that the next case starts with nothing held.
    script.mouse(c.col, 16, false, false);
    passes(1);
  }
}

TEST_F(MainLoopTest, ClicksOutsideTheZonesChangeNothing) {
  load_nops();
  current.CCR.all = 0x50;
  screen_view.refresh_reg_window = FALSE;
  script.mouse(55, 19, false, true);  // the PORTCL line
  passes(2);
  script.mouse(0, 0, false, false);
  passes(1);
  // Column 20 is the bit worth 0x10, which is set in 0x50, so a toggle by the left button would
  // show.
  script.press(20, 16);  // left button on the CCR bits
  passes(2);
  EXPECT_EQ(current.CCR.all, 0x50);
  EXPECT_FALSE(screen_view.refresh_reg_window);  // row 19 has no zones at all
  EXPECT_EQ(current.PC, 0x0100);
}

TEST_F(MainLoopTest, RightClickEditsRegisters) {
  struct Case {
    const char* name;
    int col, row;
    const char* typed;
    uint16_t pc, ix, iy;
    uint8_t a, b;
  };
  // A leading $ means hexadecimal, otherwise the number is decimal: 4660 is $1234. ACCD fills both
  // halves, $12 in ACCA and $FF in ACCB, and 300 typed into an 8-bit register leaves 300 - 256 =
  // 44.
  const Case cases[] = {
      {"ACCD, hex", 3, 22, "$12FF", 0, 0, 0, 0x12, 0xFF},
      {"ACCA keeps the low byte", 1, 20, "300", 0, 0, 0, 44, 0},
      {"ACCB", 13, 21, "$7F", 0, 0, 0, 0, 0x7F},
      {"INX", 25, 21, "4660", 0, 0x1234, 0, 0, 0},
      {"INY", 38, 22, "$FFFF", 0, 0, 0xFFFF, 0, 0},
      {"PC", 9, 16, "$0104", 0x0104, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All the registers are cleared first, so the zeros in each case also prove that editing one
    // register leaves the others alone.
    current.PC = 0;
    current.INX = current.INY = 0;
    current.ACCA.all = current.ACCB.all = 0;
    script.mouse(c.col, c.row, false, true).idle(1).mouse(c.col, c.row, false, false).type(c.typed).enter();
    passes(2);
    EXPECT_TRUE(script.script_done());
    EXPECT_EQ(current.PC, c.pc);
    EXPECT_EQ(current.INX, c.ix);
    EXPECT_EQ(current.INY, c.iy);
    EXPECT_EQ(current.ACCA.all, c.a);
    EXPECT_EQ(current.ACCB.all, c.b);
  }
}

TEST_F(MainLoopTest, EditingPcListsTheNewLineOnlyWhenLoaded) {
  // The edit itself works without a program, but it must not create a listing, so code_position
  // stays at -1.
  script.mouse(5, 16, false, true).idle(1).mouse(5, 16, false, false).type("$0100").enter();
  passes(2);
  EXPECT_EQ(current.PC, 0x0100);
  EXPECT_EQ(code_buffer.code_position, -1);

  load_nops();
  script.mouse(5, 16, false, true).idle(1).mouse(5, 16, false, false).type("$0108").enter();
  passes(2);
  EXPECT_EQ(current.PC, 0x0108);
  // code_position is an index into code_map, so this checks that the current line of the listing
  // followed PC to its new address.
  EXPECT_EQ(code_buffer.code_map[code_buffer.code_position], 0x0108);
  // The next step executes the new line.
  script.key(' ');
  passes(1);
  EXPECT_EQ(current.PC, 0x0109);
}

TEST_F(MainLoopTest, F2LoadsAProgramThatSpaceThenSteps) {
  char old_dir[4096];
  ASSERT_NE(getcwd(old_dir, sizeof old_dir), nullptr);
  // The script types a bare file name, which is looked up in the working directory. The old
  // directory is restored before the checks, so a failing one cannot affect later tests.
  ASSERT_EQ(chdir(ZORBU_SOURCE_DIR "/tests/tui/programs"), 0);
  insetup();  // the real instruction set, not the stand-ins
  // This breakpoint is planted to show that loading a program clears the old ones.
  map_ptr[0x0100].breakpoint = 1;
  // The script holds everything in order: F2, the file name, the start address, and a space that
  // must reach the main loop as a step after the load has finished.
  script.extended(SCAN_F2).type("count.s19").enter().type("$E000").enter().key(' ');
  passes(3);
  EXPECT_EQ(chdir(old_dir), 0);
  EXPECT_TRUE(script.script_done());
  EXPECT_FALSE(key_waiting());
  EXPECT_EQ(map_ptr[0x0100].breakpoint, 0);
  // LDS with an immediate operand takes three bytes, so one step goes from $E000 to $E003.
  EXPECT_EQ(current.PC, 0xE003);  // LDS #$01FF stepped
  EXPECT_EQ(current.SP, 0x01FF);
  EXPECT_EQ(code_buffer.code_map[0], 0xE000);
  EXPECT_EQ(code_buffer.code_map[code_buffer.code_position], 0xE003);
}

}  // namespace
