// Pop-up windows, push buttons, scroll arrows and the OK acknowledgement loop.
#include "tui/windows.h"

#include "tests/tui/ui_fixture.h"
#include "machine/colors.h"

namespace {

using S = ScriptedBackend;

// Draws windows, buttons and scroll arrows on the scripted screen and checks them cell by cell,
// then drives the OK loop with queued mouse and key events. The fixtures build on each other:
// UiTest supplies the script, ButtonTest adds a background pattern, and AcknowledgeTest adds a
// raised button, so each SetUp runs its base's first. Events are queued before the call that
// consumes them. A loop expected to close is called directly; one expected to keep waiting goes
// through hold_open, which leaves its last drawing on screen to be checked.
class WindowTest : public UiTest {};

TEST_F(WindowTest, OpenDrawsBoxFrameAndShadowThenCloseRestoresEveryCell) {
  fill_pattern();
  const ScreenCells before = snapshot();
  const int x1 = 25, x2 = 64, y1 = 5, y2 = 13;
  // The box ends before x2 and y2: it fills columns 25 to 63 and rows 5 to 12, and column 64 and
  // row 13 take the shadow.
  window_back(x1, x2, y1, y2, 7, 15, 0);

  // Box: background 7 everywhere; the frame in colour 15, the inside blank
  // with a black foreground.
  for (int r = y1; r < y2; ++r) {
    for (int c = x1; c < x2; ++c) {
      const bool frame = r == y1 || r == y2 - 1 || c == x1 || c == x2 - 1;
      // An attribute holds the background in the high four bits and the foreground in the low
      // four, so 15 on 7 is 0x7F.
      ASSERT_EQ(S::attr_at(c, r), frame ? 0x7F : 0x70) << c << "," << r;
      if (!frame) {
        ASSERT_EQ(S::char_at(c, r), ' ') << c << "," << r;
      }
    }
  }
  EXPECT_EQ(S::char_at(x1, y1), 0xDA);
  EXPECT_EQ(S::char_at(x2 - 1, y1), 0xBF);
  EXPECT_EQ(S::char_at(x1, y2 - 1), 0xC0);
  EXPECT_EQ(S::char_at(x2 - 1, y2 - 1), 0xD9);
  EXPECT_EQ(S::text_at(x1 + 1, y1, x2 - x1 - 2), std::string(x2 - x1 - 2, '\xC4'));
  EXPECT_EQ(S::text_at(x1 + 1, y2 - 1, x2 - x1 - 2), std::string(x2 - x1 - 2, '\xC4'));
  for (int r = y1 + 1; r < y2 - 1; ++r) {
    EXPECT_EQ(S::char_at(x1, r), 0xB3);
    EXPECT_EQ(S::char_at(x2 - 1, r), 0xB3);
  }

  // Shadow: black spaces one column right and one row below, shifted by one.
  for (int r = y1 + 1; r < y2; ++r) EXPECT_EQ(get_cell(x2, r).attr >> 4, 0) << r;
  for (int c = x1 + 1; c <= x2; ++c) EXPECT_EQ(get_cell(c, y2).attr >> 4, 0) << c;
  for (int r = y1 + 1; r <= y2; ++r) EXPECT_EQ(S::char_at(x2, r), ' ');
  for (int c = x1 + 1; c <= x2; ++c) EXPECT_EQ(S::char_at(c, y2), ' ');

  // The two corner cells of the saved area: blanks in their old colours.
  EXPECT_EQ(S::char_at(x2, y1), ' ');
  EXPECT_EQ(S::attr_at(x2, y1), before[y1 * 80 + x2].attr);
  EXPECT_EQ(S::char_at(x1, y2), ' ');
  EXPECT_EQ(S::attr_at(x1, y2), before[y2 * 80 + x1].attr);

  // Nothing outside the saved area changes.
  const ScreenCells open = snapshot();
  // The saved area includes the shadow, so here x2 and y2 count as inside: columns 25 to 64, rows
  // 5 to 13.
  for (int r = 0; r < SCREEN_ROWS; ++r)
    for (int c = 0; c < SCREEN_COLS; ++c)
      if (c < x1 || c > x2 || r < y1 || r > y2) {
        ASSERT_EQ(open[cell_index(c, r)].ch, before[cell_index(c, r)].ch) << c << "," << r;
        ASSERT_EQ(open[cell_index(c, r)].attr, before[cell_index(c, r)].attr) << c << "," << r;
      }

  // The ends are exclusive here too, hence the + 1: without it the shadow's column and row would
  // not be restored. The last argument is the buffer window_back saved into.
  restore_video(x1, x2 + 1, y1, y2 + 1, 0);
  EXPECT_EQ(screen_diff(before, snapshot()), "");
}

TEST_F(WindowTest, LeavesBorderOnBackgroundForTheContents) {
  window_back(10, 40, 5, 10, 3, 14, 1);
  goto_xy(12, 7);
  cprintf("x");
  // No colour is set between the two calls, so 14 on 3 must be what window_back left for cprintf.
  EXPECT_EQ(S::attr_at(12, 7), 0x3E);
}

TEST_F(WindowTest, BoxInBufferZeroOverDialogInBufferOneLeavesTheDialogIntact) {
  fill_pattern();
  const ScreenCells before = snapshot();
  window_back(2, 78, 4, 23, 7, 15, 1);  // the port dialog
  goto_xy(5, 6);
  cprintf("dialog contents");
  const ScreenCells dialog = snapshot();
  window_back(25, 64, 5, 13, 7, 15, 0);  // an error box on top
  goto_xy(27, 6);
  cprintf("ERROR");
  // Boxes close in the reverse order of opening. Buffer 1 must still hold the pattern after buffer
  // 0 has been filled and restored.
  restore_video(25, 65, 5, 14, 0);
  EXPECT_EQ(screen_diff(dialog, snapshot()), "");
  restore_video(2, 79, 4, 24, 1);
  EXPECT_EQ(screen_diff(before, snapshot()), "");
}

// Button looks for "OK" at (38, 10) on a window background of 7, face 2 with
// text 14.
class ButtonTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    fill_pattern();
  }
  static constexpr uint8_t FACE = 0x2E, WINDOW_BLACK = 0x70;
};

TEST_F(ButtonTest, RaisedSelectedAndUnselected) {
  for (int selected : {1, 0}) {
    SCOPED_TRACE(selected);
    // The second pass draws over the first, so the blanks of the unselected face must replace the
    // brackets.
    put_button(38, 10, "OK", 7, 2, 14, selected);
    EXPECT_EQ(S::text_at(38, 10, 4), selected ? "[OK]" : " OK ");
    for (int c = 38; c <= 41; ++c) EXPECT_EQ(S::attr_at(c, 10), FACE) << c;
    EXPECT_EQ(S::char_at(42, 10), 0xDC);
    EXPECT_EQ(S::attr_at(42, 10), WINDOW_BLACK);
    EXPECT_EQ(S::char_at(38, 11), ' ');
    EXPECT_EQ(S::attr_at(38, 11), WINDOW_BLACK);
    for (int c = 39; c <= 42; ++c) {
      EXPECT_EQ(S::char_at(c, 11), 0xDF) << c;
      EXPECT_EQ(S::attr_at(c, 11), WINDOW_BLACK) << c;
    }
    // The cells beyond the button stay as they were.
    EXPECT_EQ(S::char_at(37, 10), 'A' + (10 * 7 + 37) % 26);
    // The expected letter repeats fill_pattern's formula: (70 + 43) % 26 is 9, so 'J'.
    EXPECT_EQ(S::char_at(43, 10), 'A' + (10 * 7 + 43) % 26);
    EXPECT_EQ(S::char_at(43, 11), 'A' + (11 * 7 + 43) % 26);
  }
}

TEST_F(ButtonTest, PressedMovesTheFaceRightAndErasesTheShadow) {
  put_button(38, 10, "OK", 7, 2, 14, 0);
  // The button was drawn unselected, yet the pressed face has brackets: push_button draws them
  // itself.
  push_button(38, 10, "OK", 7, 2, 14);
  EXPECT_EQ(S::char_at(38, 10), ' ');
  EXPECT_EQ(S::bg_at(38, 10), 7);
  EXPECT_EQ(S::text_at(39, 10, 4), "[OK]");
  for (int c = 39; c <= 42; ++c) EXPECT_EQ(S::attr_at(c, 10), FACE) << c;
  for (int c = 38; c <= 42; ++c) {
    EXPECT_EQ(S::char_at(c, 11), ' ') << c;
    EXPECT_EQ(S::bg_at(c, 11), 7) << c;
  }
}

TEST_F(WindowTest, ScrollArrowsInTheirColours) {
  s_colors.scroll_background = 3;
  s_colors.scroll_buttons = 12;
  draw_scroll(19, 4);
  EXPECT_EQ(S::char_at(19, 4), 0x1E);
  EXPECT_EQ(S::char_at(19, 5), 0x1F);
  EXPECT_EQ(S::attr_at(19, 4), 0x3C);
  EXPECT_EQ(S::attr_at(19, 5), 0x3C);
}

// The acknowledgement loop for "OK" at (38, 10): face columns 38 to 41.
class AcknowledgeTest : public ButtonTest {
 protected:
  void SetUp() override {
    ButtonTest::SetUp();
    put_button(38, 10, "OK", 7, 2, 14, 1);
  }
  void wait() { acknowledge_ok(38, 10, 7, 2, 14); }
  // Cell (42, 11) is the last cell of the shadow, so it tells a raised button from a pressed one,
  // whose shadow is erased.
  bool raised() { return S::text_at(38, 10, 4) == "[OK]" && S::char_at(42, 11) == 0xDF; }
  bool pressed() { return S::text_at(39, 10, 4) == "[OK]" && S::char_at(42, 11) == ' '; }
};

TEST_F(AcknowledgeTest, ReleaseOverTheButtonCloses) {
  // The first and last columns of the face, to pin both ends of the hit area.
  for (int col : {38, 41}) {
    SCOPED_TRACE(col);
    script.press(col, 10).release(col, 10);
    wait();
    EXPECT_TRUE(script.script_done());
    EXPECT_TRUE(pressed());  // drawn pressed on the last poll while held
    // The loop returns with the button still drawn pressed, so the next round needs a raised one
    // again.
    put_button(38, 10, "OK", 7, 2, 14, 1);
  }
}

TEST_F(AcknowledgeTest, PressShowsTheButtonPressedWhileHeld) {
  script.press(39, 10);  // held, never released
  hold_open([&] { wait(); });
  EXPECT_TRUE(pressed());
}

TEST_F(AcknowledgeTest, DraggingOffBeforeReleaseLeavesTheBoxOpenAndTheButtonRaised) {
  script.press(39, 10).mouse(39, 11, true).release(39, 11);
  hold_open([&] { wait(); });
  EXPECT_TRUE(raised());
}

TEST_F(AcknowledgeTest, PressOutsideAndReleaseOutsideKeepsWaiting) {
  // One cell beyond each side of the face; (42, 10) and (39, 11) are shadow cells, which must not
  // count as the button.
  for (auto [col, row] : {std::pair{37, 10}, {42, 10}, {39, 9}, {39, 11}}) {
    SCOPED_TRACE(testing::Message() << col << "," << row);
    script.click(col, row);
    hold_open([&] { wait(); });
  }
}

TEST_F(AcknowledgeTest, DraggingOntoTheButtonAndReleasingCloses) {
  // The press starts off the button, so it is the place of the release that decides.
  script.press(20, 10).mouse(40, 10, true).release(40, 10);
  wait();
  EXPECT_TRUE(script.script_done());
}

TEST_F(AcknowledgeTest, EnterCloses) {
  script.enter();
  wait();
  EXPECT_TRUE(script.script_done());
}

TEST_F(AcknowledgeTest, EnterClosesAfterADragOff) {
  script.press(39, 10).mouse(60, 3, true).release(60, 3).enter();
  wait();
  EXPECT_TRUE(script.script_done());
  EXPECT_TRUE(raised());
}

TEST_F(AcknowledgeTest, OtherKeysAreReadAndIgnored) {
  // The last key is an extended one whose code equals Enter's; it must not be taken for Enter.
  script.type("x ").escape().key(KEY_TAB).extended(SCAN_F2).extended(KEY_ENTER);
  hold_open([&] { wait(); });
  EXPECT_TRUE(script.script_done());
}

}  // namespace
