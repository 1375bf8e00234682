// A test fixture that starts every test from the program's start-up state:
// the machine's records and the screen's.
#pragma once
#include <gtest/gtest.h>

#include <cstddef>

#include "term/screen.h"
#include "tests/support/machine.h"
#include "tui/screen_state.h"

// Where the cell at (col, row) is in a copy of the whole screen, row by row.
inline size_t cell_index(int col, int row) { return static_cast<size_t>(row * SCREEN_COLS + col); }

class ScreenTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    reset_screen_records();
  }
};
