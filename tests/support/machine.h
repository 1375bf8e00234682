// A test fixture that starts every test from the machine's start-up state.
#pragma once
#include <gtest/gtest.h>

#include "machine/startup.h"

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine_records(); }
};
