// A test fixture that starts every test from the simulator's start-up state.
#pragma once
#include <gtest/gtest.h>

#include "sim/state.h"

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_all_records(); }
};
