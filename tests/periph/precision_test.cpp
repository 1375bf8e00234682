// Long runs and the clock going back: the timer keeps exact counts at any
// elapsed time, across the 32-bit wrap of CYCLES, and no update loops.
#include <gtest/gtest.h>

#include "periph_fixture.h"

namespace periph_test {
namespace {

class PrecisionTest : public PeriphTest {};

struct LongRun {
  uint8_t crystal;
  uint16_t tcnt;
  uint32_t tofs, rtis;
  uint8_t pacnt;
  uint32_t us_after_wrap;
};

TEST_F(PrecisionTest, RunOfTwoToTheThirtyTwoPlusAMillionCyclesKeepsEveryCountExact) {
  constexpr uint64_t total_cycles = (uint64_t{1} << 32) + 1000000;
  // Elapsed us: 4295967296 at crystal 1, 2147983648 at crystal 2 and
  // 2049176400 at crystal 3; counts at prescale 1 are us x 1, x 2, x 2.1;
  // the RTI (RTR = 11) every 65536 or 32768 us; gated periods of 64, 32 and
  // 30.52 us give 67124488, 67124488 and 67142083 counts.
  const LongRun runs[] = {
      {1, 16960, 65551, 65551, 8, 1000000},
      {2, 16960, 65551, 65551, 8, 500000},
      {3, 45608, 65662, 0, 195, 477000},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(testing::Message() << "crystal " << int(run.crystal));
    SetUp();
    simulation.crystal_freq = run.crystal;
    interrupt_defaults();
    reg(PACTL) = 0x63;  // gated accumulation while PA7 is 1, RTR = 11
    reg(PORTA) = 0x80;
    uint32_t tofs = 0, rtis = 0;
    // Steps of 65000 cycles: under one counter lap and one RTI period each.
    for (uint64_t left = total_cycles; left > 0;) {
      const uint32_t n = static_cast<uint32_t>(left < 65000 ? left : 65000);
      step(n);
      left -= n;
      if (reg(TFLG2) & 0x80) ++tofs;
      if (reg(TFLG2) & 0x40) ++rtis;
      reg(TFLG2) &= 0x20;
    }
    EXPECT_EQ(current.CYCLES, 1000000u);
    EXPECT_EQ(current.us, run.us_after_wrap);
    EXPECT_EQ(reg_word(TCNT), run.tcnt);
    EXPECT_EQ(tofs, run.tofs);
    EXPECT_EQ(rtis, run.rtis);
    EXPECT_EQ(reg(PACNT), run.pacnt);
    EXPECT_EQ(reg(TFLG2), 0x20) << "PAOVF";
  }
}

TEST_F(PrecisionTest, CountingGoesOnAtOneCountPerPeriodLateInALongRun) {
  // Beyond 16 s at 8 MHz and prescale 1 a float in seconds can no longer
  // step by 0.5 us; here each 1-cycle step still gains 0 or 1 count, 2 per us.
  simulation.crystal_freq = 2;
  for (int i = 0; i < 1000; ++i) step(60000);  // 30 s
  const uint16_t start = reg_word(TCNT);
  for (int i = 0; i < 10; ++i) step(1);
  EXPECT_EQ(static_cast<uint16_t>(reg_word(TCNT) - start), 10);
}

// The reset (which every program load performs) restarts the timer: after
// ten simulated seconds TCNT, the real-time interrupt and the gated
// accumulator count from the reset on, not from where the old run left
// their times. Crystal 1, prescale 1: one count per us; RTR = 00: an RTI
// every 8192 us; gated periods of 64 us.
TEST_F(PrecisionTest, AfterAResetTheTimerCountsFromTheReset) {
  simulation.crystal_freq = 1;
  reg(PACTL) = 0x60;  // gated while PA7 is 1
  reg(PORTA) = 0x80;
  for (int i = 0; i < 1000; ++i) step(10000);  // 10 s
  ASSERT_EQ(reg_word(TCNT), static_cast<uint16_t>(10000000));

  set_register_defaults();
  reg(PACTL) = 0x60;
  reg(PACNT) = 0;
  reg(TFLG2) = 0;
  step(5000);
  EXPECT_EQ(current.us, 5000u);
  EXPECT_EQ(reg_word(TCNT), 5000);
  EXPECT_EQ(reg(PACNT), 78) << "the periods ending at 64 .. 4992 us";
  step(3191);
  EXPECT_EQ(reg_word(TCNT), 8191);
  EXPECT_EQ(reg(TFLG2), 0x00) << "no RTI before 8192 us";
  step(1);
  EXPECT_EQ(reg(TFLG2), 0x40) << "the first RTI at 8192 us";
  EXPECT_EQ(reg(PACNT), 127) << "the periods ending at 64 .. 8128 us";
}

// The user's "reset Cycles" late in a long run: CYCLES and us go back to 0
// and the timer counts on from where TCNT was, without a pause and without
// taking the step back for a wrap of the 32-bit count.
TEST_F(PrecisionTest, ClearingTheCyclesKeepsTheTimerCounting) {
  struct Case {
    uint8_t crystal;
    uint32_t steps;  // of 1,000,000 cycles
    int counts, gated;  // in the 2100 cycles after the clearing
  };
  // 3e9 cycles lie past half the 32-bit range; 4294 steps end 967,296
  // cycles short of the wrap. 2100 cycles are 2100 counts at either
  // crystal (one per E cycle) and 2100 x 0.477 = 1001.7 us of 1/2.1 us
  // counts at crystal 3; the gated periods: 2100, 1050 or 1001.7 us over
  // 64, 32 or 30.52 us.
  const Case cases[] = {{1, 3000, 2100, 32}, {2, 3000, 2100, 32}, {1, 4294, 2100, 32}, {3, 100, 2103, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "crystal " << int{c.crystal} << " after " << c.steps << " M cycles");
    SetUp();
    simulation.crystal_freq = c.crystal;
    interrupt_defaults();
    reg(PACTL) = 0x60;
    reg(PORTA) = 0x80;
    for (uint32_t i = 0; i < c.steps; ++i) step(1000000);
    const uint16_t tcnt = reg_word(TCNT);
    const uint8_t pacnt_before = reg(PACNT);
    // The Modify menu's "reset Cycles".
    current.CYCLES = 0;
    current.us = 0;
    restart_peripheral_time();
    step(2100);
    // Where the last count fell within its period decides one count more or
    // less.
    EXPECT_NEAR(static_cast<uint16_t>(reg_word(TCNT) - tcnt), c.counts, 1);
    EXPECT_NEAR(static_cast<uint8_t>(reg(PACNT) - pacnt_before), c.gated, 1);
    EXPECT_EQ(current.CYCLES, 2100u);
  }
}

TEST_F(PrecisionTest, ACrystalWithoutAClockFreezesTheTimerAndNothingHangs) {
  for (const uint8_t crystal : {uint8_t{0}, uint8_t{4}, uint8_t{255}}) {
    SCOPED_TRACE(int(crystal));
    SetUp();
    simulation.crystal_freq = 1;
    reg(PACTL) = 0x60;
    reg(PORTA) = 0x80;
    step(1000);
    simulation.crystal_freq = crystal;
    const uint8_t pacnt_before = reg(PACNT);
    reg(TFLG2) = 0;
    for (int i = 0; i < 1000; ++i) step(1000000);
    EXPECT_EQ(current.us, 1000u);
    EXPECT_EQ(reg_word(TCNT), 1000);
    EXPECT_EQ(reg(PACNT), pacnt_before);
    EXPECT_EQ(reg(TFLG2), 0x00);
    // Back on a real crystal, us follows the cycles and the timer catches up.
    simulation.crystal_freq = 1;
    step(0);
    EXPECT_EQ(reg_word(TCNT), static_cast<uint16_t>(1000001000u));
  }
}

TEST_F(PrecisionTest, AStepOfMoreThanOneLapPassesEveryCompare) {
  simulation.crystal_freq = 1;
  reg(TCTL1) = 0x40;
  set_reg_word(TOC2, 0x8000);
  set_reg_word(TCNT, 0xF000);
  step(2 * 0x10000 + 0x1000);  // ends at $0000, below the start: $8000 lies outside both ends
  EXPECT_EQ(reg_word(TCNT), 0x0000);
  EXPECT_EQ(reg(TFLG2), 0x80);
  EXPECT_EQ(reg(TFLG1), 0xF8);  // every compare, with or without a pin action
  EXPECT_EQ(reg(PORTA), 0x40);  // OC2 toggled once
}

}  // namespace
}  // namespace periph_test
