// Shared helpers of the user-interface tests: a machine in its start-up state
// with a scripted console, a recognisable background pattern, and whole-screen
// snapshots.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "tests/tui/screen_test.h"
#include "tests/support/scripted_backend.h"
#include "term/console.h"

using ScreenCells = std::array<Cell, SCREEN_ROWS * SCREEN_COLS>;

inline ScreenCells snapshot() {
  ScreenCells cells;
  for (int r = 0; r < SCREEN_ROWS; ++r)
    for (int c = 0; c < SCREEN_COLS; ++c) cells[cell_index(c, r)] = get_cell(c, r);
  return cells;
}

// Every cell that differs, as "(col,row) 'a'/0x1F != 'b'/0x70", at most 20.
inline std::string screen_diff(const ScreenCells& expected, const ScreenCells& actual) {
  std::string out;
  int shown = 0;
  for (int i = 0; i < SCREEN_ROWS * SCREEN_COLS && shown < 20; ++i) {
    const Cell e = expected[static_cast<size_t>(i)], a = actual[static_cast<size_t>(i)];
    if (e.ch == a.ch && e.attr == a.attr) continue;
    char line[96];
    std::snprintf(line, sizeof line, "(%d,%d) 0x%02X/0x%02X != 0x%02X/0x%02X\n", i % SCREEN_COLS,
                  i / SCREEN_COLS, a.ch, a.attr, e.ch, e.attr);
    out += line;
    ++shown;
  }
  return out;
}

// Letters and attributes that differ from cell to cell, so that a restore
// that misplaces or forgets a cell shows up.
inline void fill_pattern() {
  for (int r = 0; r < SCREEN_ROWS; ++r)
    for (int c = 0; c < SCREEN_COLS; ++c)
      put_cell(c, r, static_cast<uint8_t>('A' + (r * 7 + c) % 26),
               static_cast<uint8_t>((r * 3 + c) & 0x7F));
}

class UiTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // A modal box that waits for input nobody scripted gives up quickly, with
    // what it drew still on the screen.
    script.set_idle_limit(400);
  }

  // Runs a modal call whose script ends while it still waits: the call is
  // left with its box on screen, ready to be read.
  void hold_open(const std::function<void()>& modal) {
    EXPECT_THROW(modal(), ScriptExhausted) << "the box closed without being acknowledged";
  }

  ScriptedBackend script;
};
