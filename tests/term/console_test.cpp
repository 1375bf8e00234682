// The cell buffer, save/restore of rectangles and the input queue.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/scripted_backend.h"
#include "term/console.h"

namespace {

void fill_pattern() {
  for (int r = 0; r < SCREEN_ROWS; ++r)
    for (int c = 0; c < SCREEN_COLS; ++c)
      put_cell(c, r, static_cast<uint8_t>('A' + (r * 7 + c) % 26), static_cast<uint8_t>((r + c) & 0x7F));
}

bool screen_equals_pattern() {
  for (int r = 0; r < SCREEN_ROWS; ++r)
    for (int c = 0; c < SCREEN_COLS; ++c) {
      const Cell cell = get_cell(c, r);
      if (cell.ch != 'A' + (r * 7 + c) % 26 || cell.attr != ((r + c) & 0x7F)) return false;
    }
  return true;
}

TEST(ConsoleTest, CprintfWritesInCurrentColoursAndWraps) {
  ScriptedBackend script;
  text_background(1);
  text_color(14);
  goto_xy(78, 3);
  cprintf("%s%d", "ab", 7);
  EXPECT_EQ(get_cell(78, 3).ch, 'a');
  EXPECT_EQ(get_cell(79, 3).ch, 'b');
  EXPECT_EQ(get_cell(0, 4).ch, '7');
  EXPECT_EQ(get_cell(0, 4).attr, 0x1E);
  goto_xy(79, 24);
  cprintf("xyz");  // nothing past the last cell
  EXPECT_EQ(get_cell(79, 24).ch, 'x');
}

TEST(ConsoleTest, SaveBlanksCharactersKeepsColoursAndRestores) {
  ScriptedBackend script;
  fill_pattern();
  save_video(10, 20, 5, 8, 0);
  for (int r = 5; r < 8; ++r)
    for (int c = 10; c < 20; ++c) {
      EXPECT_EQ(get_cell(c, r).ch, ' ');
      EXPECT_EQ(get_cell(c, r).attr, (r + c) & 0x7F);
    }
  EXPECT_EQ(get_cell(20, 5).ch, 'A' + (5 * 7 + 20) % 26);  // x2 is exclusive
  for (int r = 5; r < 8; ++r)
    for (int c = 10; c < 20; ++c) put_cell(c, r, '#', 0x4F);
  restore_video(10, 20, 5, 8, 0);
  EXPECT_TRUE(screen_equals_pattern());
}

TEST(ConsoleTest, OverlappingWindowsInTheTwoBuffers) {
  ScriptedBackend script;
  fill_pattern();
  save_video(2, 78, 4, 24, 1);  // a large dialog in buffer 1 (76 x 20 = 1520 cells)
  for (int r = 4; r < 24; ++r)
    for (int c = 2; c < 78; ++c) put_cell(c, r, 'd', 0x70);
  save_video(25, 65, 5, 14, 0);  // a box over it in buffer 0
  for (int r = 5; r < 14; ++r)
    for (int c = 25; c < 65; ++c) put_cell(c, r, 'e', 0x4E);
  restore_video(25, 65, 5, 14, 0);
  for (int r = 5; r < 14; ++r)
    for (int c = 25; c < 65; ++c) ASSERT_EQ(get_cell(c, r).ch, 'd') << c << "," << r;
  restore_video(2, 78, 4, 24, 1);
  EXPECT_TRUE(screen_equals_pattern());
}

TEST(ConsoleTest, ExtendedKeysArriveAsZeroThenScanCode) {
  ScriptedBackend script;
  script.type("a").extended(SCAN_F2);
  ASSERT_TRUE(key_waiting());
  EXPECT_EQ(get_key(), 'a');
  EXPECT_EQ(get_key(), 0);
  EXPECT_EQ(get_key(), SCAN_F2);
  EXPECT_THROW(get_key(), ScriptExhausted);
}

// A full queue takes an extended key whole or drops it whole: a lone 0
// would otherwise wait there and pair with whatever key came next.
TEST(ConsoleTest, AFullQueueTakesAnExtendedKeyWholeOrNotAtAll) {
  for (const unsigned room : {0u, 1u, 2u, 3u}) {
    SCOPED_TRACE(testing::Message() << room << " bytes free");
    ScriptedBackend script;
    const unsigned before = KEY_QUEUE_SIZE - room;
    for (unsigned i = 0; i < before; ++i) console_push_key('a');
    console_push_key(0);
    console_push_key(SCAN_F2);
    console_push_key('z');
    for (unsigned i = 0; i < before; ++i) ASSERT_EQ(get_key(), 'a') << i;
    std::vector<int> rest;
    while (key_waiting()) rest.push_back(get_key());
    std::vector<int> expected;
    if (room >= 2) expected = {0, SCAN_F2};
    if (room == 1 || room >= 3) expected.push_back('z');
    EXPECT_EQ(rest, expected);
  }
}

// What a backend may still read: the free bytes of the queue, less the one
// kept for the scan code of an extended key whose 0 is in.
TEST(ConsoleTest, TheRoomLeftCountsKeptScanCodes) {
  ScriptedBackend script;
  EXPECT_EQ(console_key_room(), KEY_QUEUE_SIZE);
  console_push_key('a');
  EXPECT_EQ(console_key_room(), KEY_QUEUE_SIZE - 1);
  console_push_key(0);
  EXPECT_EQ(console_key_room(), KEY_QUEUE_SIZE - 3);
  console_push_key(SCAN_F2);
  EXPECT_EQ(console_key_room(), KEY_QUEUE_SIZE - 3);
  while (console_key_room() > 0) console_push_key('b');
  console_push_key('c');  // dropped: no room
  EXPECT_EQ(console_key_room(), 0u);
  EXPECT_EQ(get_key(), 'a');
  EXPECT_EQ(console_key_room(), 1u);
  EXPECT_EQ(get_key(), 0);
  EXPECT_EQ(get_key(), SCAN_F2);
  EXPECT_EQ(console_key_room(), 3u);
  unsigned rest = 0;
  while (key_waiting()) rest += get_key() == 'b';
  EXPECT_EQ(rest, KEY_QUEUE_SIZE - 3);
}

TEST(ConsoleTest, MouseStatesArriveOnePerPoll) {
  ScriptedBackend script;
  script.press(38, 10).release(39, 10);
  EXPECT_TRUE(leftb_pressed());
  int x, y;
  mouse_position(&x, &y);
  EXPECT_EQ(x, 38 * 8);
  EXPECT_EQ(y, 80);
  EXPECT_FALSE(leftb_pressed());
  mouse_position(&x, &y);
  EXPECT_EQ(x / 8, 39);
}

// Wheel turns come in with the polls and are taken in order; a queue that
// is full drops the turns that do not fit, a continuous run drops them all,
// and clearing the input drops what waits, as time does what nobody takes.
TEST(ConsoleTest, WheelTurnsQueueInOrderUpToTheirLimit) {
  ScriptedBackend script;
  WheelTurn turn;
  EXPECT_FALSE(take_wheel(&turn));
  script.wheel(10, 4, true).wheel(60, 7, false);
  EXPECT_FALSE(take_wheel(&turn)) << "taking a turn looks at the terminal";
  key_waiting();
  key_waiting();
  ASSERT_TRUE(take_wheel(&turn));
  EXPECT_TRUE(turn.up);
  EXPECT_EQ(turn.col, 10);
  EXPECT_EQ(turn.row, 4);
  ASSERT_TRUE(take_wheel(&turn));
  EXPECT_FALSE(turn.up);
  EXPECT_EQ(turn.col, 60);
  EXPECT_EQ(turn.row, 7);
  EXPECT_FALSE(take_wheel(&turn));

  for (int i = 0; i < static_cast<int>(WHEEL_QUEUE_SIZE) + 3; ++i) console_push_wheel(WheelTurn{false, i, 0});
  for (int i = 0; i < static_cast<int>(WHEEL_QUEUE_SIZE); ++i) {
    ASSERT_TRUE(take_wheel(&turn));
    EXPECT_EQ(turn.col, i);
  }
  EXPECT_FALSE(take_wheel(&turn));

  console_set_running(true);
  console_push_wheel(WheelTurn{true, 1, 1});
  console_set_running(false);
  EXPECT_FALSE(take_wheel(&turn));

  console_push_wheel(WheelTurn{true, 1, 1});
  console_clear_input();
  EXPECT_FALSE(take_wheel(&turn));

  console_push_wheel(WheelTurn{true, 1, 1});
  script.sleep_ms(static_cast<int>(WHEEL_TURN_LIFE_MS));
  console_push_wheel(WheelTurn{true, 2, 2});
  script.sleep_ms(1);
  ASSERT_TRUE(take_wheel(&turn));
  EXPECT_EQ(turn.col, 2);  // the first one had gone
  EXPECT_FALSE(take_wheel(&turn));
}

TEST(ConsoleTest, EndlessPollingOfAnEmptyScriptFails) {
  ScriptedBackend script;
  script.set_idle_limit(50);
  EXPECT_THROW(
      {
        for (;;) (void)key_waiting();
      },
      ScriptExhausted);
}

// The screen a run or a key leaves shows at the next look, however soon
// after the last frame; while a run goes on, frames wait out their time.
TEST(ConsoleTest, DrawingShowsAtOnceBetweenRunsAndAtTheFrameRateDuringOne) {
  ScriptedBackend script;
  script.idle(20);
  put_cell(0, 0, 'a', 0x07);
  (void)key_waiting();
  const int first = script.presents();
  put_cell(0, 0, 'b', 0x07);
  (void)key_waiting();  // no time has passed on the virtual clock
  EXPECT_EQ(script.presents(), first + 1);

  console_set_running(true);
  put_cell(0, 0, 'c', 0x07);
  (void)key_waiting();
  EXPECT_EQ(script.presents(), first + 1);  // within the frame: not yet
  delay_ms(0);  // (a pause presents whatever it finds, and restarts the frame)
  const int during = script.presents();
  put_cell(0, 0, 'd', 0x07);
  (void)key_waiting();
  EXPECT_EQ(script.presents(), during);
  console_set_running(false);  // the end of the run shows it
  EXPECT_EQ(script.presents(), during + 1);
}

TEST(ConsoleTest, PauseUsesTheVirtualClockAndFlushes) {
  ScriptedBackend script;
  const uint64_t before = script.clock_ms();
  const int presents = script.presents();
  delay_ms(150);
  EXPECT_EQ(script.clock_ms(), before + 150);
  EXPECT_GT(script.presents(), presents);
}

}  // namespace
