// A test fixture that starts every test from the program's start-up state:
// the machine's records and the screen's.
#pragma once
#include <gtest/gtest.h>

#include "tests/support/machine.h"
#include "tui/screen_state.h"

class ScreenTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    reset_screen_records();
  }
};
