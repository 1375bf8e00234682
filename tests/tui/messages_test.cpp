// The error and warning boxes: texts, geometry, acknowledgement and the
// silent path of a continuous run that ignores errors.
#include "tui/messages.h"

#include <vector>

#include "memory/access.h"
#include "memory/memory.h"
#include "memory/warnings.h"
#include "machine/sim_flags.h"
#include "tests/tui/ui_fixture.h"
#include "machine/colors.h"
#include "tui/windows.h"

namespace {

using S = ScriptedBackend;

// One message code and the text its box must show. An empty list still expects a box, with its
// text rows blank.
struct BoxCase {
  int code;
  std::vector<std::string> lines;  // rows 6 onwards, at column 27
};

// Each test starts from a patterned screen and keeps a copy of it in before, so a box that fails
// to put back a cell it covered shows up as a difference.
class MessageTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    fill_pattern();
    before = snapshot();
  }
  // Rows 6 to 9 of the box read the lines from column 27 up to the right
  // frame, blank after the text; text cells in the message colour.
  void expect_lines(const std::vector<std::string>& lines, int right) {
    // Counts the columns from 27 up to the one before the right frame: with right 60 that is 32
    // columns, 27 to 58, as the frame stands in 59.
    const int width = right - 1 - 27;
    for (int i = 0; i < 4; ++i) {
      const int row = 6 + i;
      const bool has_text = i < static_cast<int>(lines.size());
      std::string expected = has_text ? lines[static_cast<size_t>(i)] : "";
      // Only short lines are padded, so stale cells behind the text are caught. A longer line
      // keeps its full length, and the comparison then runs on into the frame column.
      if (static_cast<int>(expected.size()) < width) expected.resize(static_cast<size_t>(width), ' ');
      EXPECT_EQ(S::text_at(27, row, static_cast<int>(expected.size())), expected) << "row " << row;
      // Rows without text keep foreground 0, the colour the box was filled with, so a message that
      // colours too many rows fails here.
      const int foreground = has_text ? s_colors.window_text_highlight : 0;
      EXPECT_EQ(S::attr_at(27, row), make_attr(s_colors.menu_background, foreground)) << "row " << row;
    }
  }
  // Box at columns 25 to right-1, rows 5 to 12, OK raised and selected at (38, 10).
  void expect_box(int right) {
    // The argument right is the shadow column, one past the frame: 60 for warnings and 64 for
    // errors.
    EXPECT_EQ(S::char_at(25, 5), 0xDA);
    EXPECT_EQ(S::char_at(right - 1, 5), 0xBF);
    EXPECT_EQ(S::char_at(25, 12), 0xC0);
    EXPECT_EQ(S::char_at(right - 1, 12), 0xD9);
    EXPECT_EQ(S::attr_at(25, 5), make_attr(s_colors.menu_background, s_colors.window_border));
    EXPECT_EQ(S::bg_at(right, 6), 0);   // shadow column
    EXPECT_EQ(S::bg_at(26, 13), 0);     // shadow row
    EXPECT_EQ(S::char_at(right + 1, 6), before[cell_index(right + 1, 6)].ch);  // beyond the shadow
    EXPECT_EQ(S::text_at(38, 10, 4), "[OK]");
    EXPECT_EQ(S::attr_at(38, 10), make_attr(s_colors.button_background, s_colors.button_text));
    // The button's text fills columns 38 to 41, so column 42 holds the half block that forms its
    // shadow while it is raised.
    EXPECT_EQ(S::char_at(42, 10), 0xDC);
  }
  ScreenCells before;
};

// Codes 0, 16 and -1 lie outside the range with texts and 3 lies inside it; all four must still
// open the box, only without text.
const BoxCase warning_cases[] = {
    {1, {"WARNING: Unable to read from ", "         memory location.", "         Assuming 0 for now.",
         "(see manual for details)"}},
    {2, {"WARNING: Unable to write to ", "         memory location.", "(see manual for details)"}},
    {3, {}},
    {4, {"WARNING: A/D subsystem not", "         implemented", "(see manual for details)"}},
    {5, {"WARNING: SCI subsystem not", "         implemented", "(see manual for details)"}},
    {6, {"WARNING: SPI subsystem not", "         implemented", "(see manual for details)"}},
    {7, {"WARNING: Programming EEPROM", "         not implemented", "(see manual for details)"}},
    {8, {"WARNING: BPROT register not", "         fully implemented", "(see manual for details)"}},
    {9, {"WARNING: EPROG register not", "         fully implemented", "(see manual for details)"}},
    {10, {"WARNING: OPTION register not", "         fully implemented", "(see manual for details)"}},
    {11, {"WARNING: COP system not", "         fully implemented", "(see manual for details)"}},
    {12, {"WARNING: CONFIG register not", "         fully implemented", "(see manual for details)"}},
    {13, {"WARNING: HPRIO register not", "         fully implemented", "(see manual for details)"}},
    {14, {"WARNING: INIT register not", "         fully implemented", "(see manual for details)"}},
    {15, {"WARNING: Parallel IO system", "         not implemented", "(see manual for details)"}},
    {0, {}},
    {16, {}},
    {-1, {}},
};

TEST_F(MessageTest, EveryWarningCodeShowsItsLinesInTheWarningBox) {
  for (const BoxCase& c : warning_cases) {
    SCOPED_TRACE(c.code);
    // Cleared on each pass so that the check below proves this call set the flag, not an earlier
    // one.
    events.error_occurred = FALSE;
    hold_open([&] { warning_message(c.code); });
    EXPECT_TRUE(events.error_occurred);
    expect_box(60);
    expect_lines(c.lines, 60);
    // hold_open leaves the box standing, so the test puts the screen back itself. The end values
    // are one past the area: frame to column 59 and row 12, shadow in column 60 and row 13, hence
    // 61 and 14.
    restore_video(25, 61, 5, 14, 0);
    // Stops the test at the first leftover, because the following codes compare against the same
    // snapshot.
    ASSERT_EQ(screen_diff(before, snapshot()), "");
  }
}

const BoxCase error_cases[] = {
    {1, {"ERROR: Unable to open file"}},
    {2, {"ERROR: Unable to open input file"}},
    {3, {"ERROR: Unable to open output file"}},
    {4, {"ERROR: Unable to write to config file"}},
    {5, {"ERROR: Unable to write file"}},
    {0, {}},
    {6, {}},
};

TEST_F(MessageTest, EveryErrorCodeShowsItsLineInTheErrorBox) {
  for (const BoxCase& c : error_cases) {
    SCOPED_TRACE(c.code);
    events.error_occurred = FALSE;
    hold_open([&] { non_fatal_error(c.code); });
    EXPECT_TRUE(events.error_occurred);
    expect_box(64);
    expect_lines(c.lines, 64);
    // The error box is four columns wider than the warning box, so its shadow is in column 64 and
    // the end value is 65.
    restore_video(25, 65, 5, 14, 0);
    ASSERT_EQ(screen_diff(before, snapshot()), "");
  }
}

// The text of error 4 has 37 characters; from column 27 it ends in column 63, replacing the frame
// on row 6 while row 7 keeps it.
TEST_F(MessageTest, ErrorFourReachesTheRightFrameColumn) {
  hold_open([] { non_fatal_error(4); });
  EXPECT_EQ(S::char_at(63, 6), 'e');  // the last letter of "file"
  EXPECT_EQ(S::char_at(63, 7), 0xB3);
}

TEST_F(MessageTest, EnterClosesTheBoxAndRestoresTheScreen) {
  for (auto box : {non_fatal_error, warning_message}) {
    // The key is queued first because the box does not return until it is acknowledged.
    script.enter();
    box(2);
    EXPECT_TRUE(script.script_done());
    EXPECT_EQ(screen_diff(before, snapshot()), "");
  }
}

TEST_F(MessageTest, ClickOnOkClosesDragOffDoesNot) {
  // Mouse states are polled: the second press is held over two polls so the
  // loop sees it after reading the keyboard.
  script.press(39, 10).mouse(45, 10, true).release(45, 10);
  script.press(40, 10).press(40, 10).release(40, 10);
  warning_message(1);
  // Had the drag off the button closed the box, the second click would still be waiting in the
  // script.
  EXPECT_TRUE(script.script_done());
  EXPECT_EQ(screen_diff(before, snapshot()), "");

  script.press(39, 10).mouse(45, 10, true).release(45, 10);
  hold_open([] { warning_message(1); });
  EXPECT_EQ(S::text_at(38, 10, 4), "[OK]");  // raised again
}

// The five colours all differ, so a swapped pair changes an attribute byte. The background is the
// high digit and the foreground the low one: button background 5 with text 11 gives 0x5B.
TEST_F(MessageTest, HonoursTheColourScheme) {
  s_colors.menu_background = 3;
  s_colors.window_border = 9;
  s_colors.window_text_highlight = 12;
  s_colors.button_background = 5;
  s_colors.button_text = 11;
  hold_open([] { warning_message(2); });
  EXPECT_EQ(S::attr_at(30, 5), 0x39);  // frame
  EXPECT_EQ(S::attr_at(27, 6), 0x3C);  // text
  EXPECT_EQ(S::attr_at(39, 10), 0x5B); // button face
  EXPECT_EQ(S::attr_at(42, 10), 0x30); // button shadow
}

// A box is held back only when a fast run is in progress and stop_on_error is off; the other three
// combinations show it.
struct Suppression {
  bool fast_run, stop_on_error, shown;
};

TEST_F(MessageTest, ContinuousRunIgnoringErrorsShowsNothing) {
  const Suppression cases[] = {
      {true, false, false},
      {true, true, true},
      {false, false, true},
      {false, true, true},
  };
  for (const Suppression& c : cases) {
    SCOPED_TRACE(testing::Message() << "fast " << c.fast_run << " stop " << c.stop_on_error);
    for (auto box : {non_fatal_error, warning_message}) {
      sim_flags.fast_run_in_progress = c.fast_run;
      sim_flags.stop_on_error = c.stop_on_error;
      events.error_occurred = FALSE;
      if (c.shown) {
        hold_open([&] { box(2); });
        EXPECT_EQ(S::char_at(25, 5), 0xDA);
        restore_video(25, 65, 5, 14, 0);
      } else {
        box(2);  // returns at once: no script needed
        EXPECT_EQ(screen_diff(before, snapshot()), "");
      }
      // The flag is expected in the silent case too: suppression drops the box, not the record of
      // the error.
      EXPECT_TRUE(events.error_occurred);
    }
  }
}

TEST_F(MessageTest, BoxDuringARunThatStopsOnErrorsWaitsWithoutSpinning) {
  sim_flags.fast_run_in_progress = 1;
  sim_flags.stop_on_error = 1;
  console_set_running(true);
  const uint64_t start = script.clock_ms();
  hold_open([] { warning_message(2); });
  console_set_running(false);
  EXPECT_GT(script.clock_ms(), start);  // the idle polls paused between looks
}

// The memory path reaches the box through the installed warning handler.
class WarningHandlerTest : public MessageTest {
 protected:
  void SetUp() override {
    MessageTest::SetUp();
    set_warning_handler(warning_message);
  }
  // Removes the handler so that a refused write in a later test does not open a box that waits for
  // input.
  void TearDown() override { set_warning_handler(nullptr); }
};

TEST_F(WarningHandlerTest, RefusedWriteShowsWarningTwoAndGoesOnAfterEnter) {
  const uint16_t rom = 0xE000;  // ROM of the default chip
  // Checks the precondition first: with both map bits set the address is ROM, which is what makes
  // memwrite refuse.
  ASSERT_TRUE(map_ptr[rom].ram1 && map_ptr[rom].ram2);
  // Stored directly, bypassing memwrite, so that the byte can be compared after the refused write
  // of 0x11.
  emul_ptr[rom] = 0x5A;
  hold_open([&] { memwrite(rom, 0x11); });
  EXPECT_EQ(S::text_at(27, 6, 28), "WARNING: Unable to write to ");

  // Clears the box left by the held call; the second write then runs through to its return.
  restore_video(25, 61, 5, 14, 0);
  script.enter();
  memwrite(rom, 0x11);
  EXPECT_TRUE(script.script_done());
  EXPECT_EQ(emul_ptr[rom], 0x5A);
  EXPECT_EQ(screen_diff(before, snapshot()), "");
}

TEST_F(WarningHandlerTest, RefusedWriteDuringARunThatIgnoresErrorsIsSilent) {
  sim_flags.fast_run_in_progress = 1;
  sim_flags.stop_on_error = 0;
  // No key is scripted, so the write has to return without waiting for an acknowledgement.
  memwrite(0xE000, 0x11);
  EXPECT_TRUE(events.error_occurred);
  EXPECT_EQ(screen_diff(before, snapshot()), "");
}

TEST_F(MessageTest, ErrorBoxOverThePortDialogClosesBackToIt) {
  // The dialog saves what it covers in buffer 1 while the message box uses buffer 0; sharing one
  // would lose the cells under the dialog.
  window_back(2, 78, 4, 23, 7, 15, 1);
  goto_xy(4, 6);
  cprintf("Port A input file");
  const ScreenCells dialog = snapshot();
  // Columns 2 to 78 and rows 4 to 23 make 77 by 20 saved cells, copied here to show that the
  // message box leaves them alone.
  const std::vector<Cell> saved(buf_ptr[1], buf_ptr[1] + 77 * 20);
  script.enter();
  non_fatal_error(2);
  EXPECT_EQ(screen_diff(dialog, snapshot()), "");
  const std::vector<Cell> after(buf_ptr[1], buf_ptr[1] + 77 * 20);
  EXPECT_TRUE(std::equal(saved.begin(), saved.end(), after.begin(), [](Cell a, Cell b) {
    return a.ch == b.ch && a.attr == b.attr;
  }));
  // Closing the dialog afterwards must bring back the original pattern, which depends on buffer 1
  // being intact.
  restore_video(2, 79, 4, 24, 1);
  EXPECT_EQ(screen_diff(before, snapshot()), "");
}

}  // namespace
