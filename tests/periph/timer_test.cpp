// The free-running counter and the output compares.
#include <gtest/gtest.h>

#include "periph_fixture.h"

namespace periph_test {
namespace {

class TimerTest : public PeriphTest {
 protected:
  void SetUp() override {
    PeriphTest::SetUp();
    simulation.crystal_freq = 1;
  }
  // TCNT := value, with the count period lined up on the current time.
  static void set_tcnt(uint16_t value) { set_reg_word(TCNT, value); }
};

TEST_F(TimerTest, CounterAtEveryPrescaleAndCrystal) {
  struct Case {
    uint8_t crystal, prescale_bits;
    uint16_t after_7000_cycles;
  };
  // 7000 cycles are 7000 us at crystal 1, 3500 us at crystal 2 and 3339 us at
  // crystal 3, whose count period is prescale x 1/2.1 us.
  const Case cases[] = {
      {1, 0, 7000}, {1, 1, 1750}, {1, 2, 875}, {1, 3, 437},
      {2, 0, 7000}, {2, 1, 1750}, {2, 2, 875}, {2, 3, 437},
      {3, 0, 7011}, {3, 1, 1752}, {3, 2, 876}, {3, 3, 438},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "crystal " << int(c.crystal) << " PR " << int(c.prescale_bits));
    SetUp();
    simulation.crystal_freq = c.crystal;
    reg(TMSK2) = c.prescale_bits;
    for (int i = 0; i < 1000; ++i) step(7);
    EXPECT_EQ(reg_word(TCNT), c.after_7000_cycles);
    EXPECT_EQ(reg(TFLG2), 0x00);
  }
}

TEST_F(TimerTest, SevenCycleStepsAtPrescaleFourGainOneOrTwoCounts) {
  reg(TMSK2) = 0x01;
  const int expected[8] = {1, 2, 2, 2, 1, 2, 2, 2};  // 7 us steps over 4 us counts
  for (int i = 0; i < 8; ++i) {
    const uint16_t before = reg_word(TCNT);
    step(7);
    EXPECT_EQ(reg_word(TCNT) - before, expected[i]) << "step " << i;
    EXPECT_EQ(timer_state.tcnt_start.all, before);
  }
  EXPECT_EQ(reg_word(TCNT), 14);
}

TEST_F(TimerTest, PrescaleChangeCountsOnFromTheLastCount) {
  step(10);
  EXPECT_EQ(reg_word(TCNT), 10);
  reg(TMSK2) = 0x03;  // 16 us per count from the count at 10 us
  step(15);
  EXPECT_EQ(reg_word(TCNT), 10);
  step(1);
  EXPECT_EQ(reg_word(TCNT), 11);
  step(31);
  EXPECT_EQ(reg_word(TCNT), 12);
  step(1);
  EXPECT_EQ(reg_word(TCNT), 13);
}

TEST_F(TimerTest, WrittenCounterCountsOnAndWrapSetsTof) {
  step(5);
  set_tcnt(0xFFFE);
  step(1);
  EXPECT_EQ(reg_word(TCNT), 0xFFFF);
  EXPECT_EQ(timer_state.tcnt_overflow, 0);
  EXPECT_EQ(reg(TFLG2), 0x00);
  step(3);
  EXPECT_EQ(reg_word(TCNT), 0x0002);
  EXPECT_EQ(timer_state.tcnt_overflow, 1);
  EXPECT_EQ(reg(TFLG2), 0x80);
  step(1);
  EXPECT_EQ(timer_state.tcnt_overflow, 0);
  EXPECT_EQ(reg(TFLG2), 0x80) << "TOF stays until the program clears it";
}

TEST_F(TimerTest, CompareIsPassedWhenTheCountGoesBeyondIt) {
  struct Case {
    uint16_t start, counts, compare;
    bool passed;
  };
  const Case cases[] = {
      {0x1000, 0x10, 0x1000, false}, {0x1000, 0x10, 0x1001, true},  {0x1000, 0x10, 0x1010, true},
      {0x1000, 0x10, 0x1011, false}, {0x1000, 0x10, 0x0000, false}, {0x1000, 0, 0x1000, false},
      // Across the wrap from $FFF0 to $0010.
      {0xFFF0, 0x20, 0xFFF0, false}, {0xFFF0, 0x20, 0xFFF1, true},  {0xFFF0, 0x20, 0xFFFF, true},
      {0xFFF0, 0x20, 0x0000, true},  {0xFFF0, 0x20, 0x0010, true},  {0xFFF0, 0x20, 0x0011, false},
      {0xFFF0, 0x20, 0x8000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.start << " +" << c.counts << " TOC2 " << c.compare);
    SetUp();
    simulation.crystal_freq = 1;
    reg(TCTL1) = 0x40;  // OC2 toggles PA6
    set_reg_word(TOC2, c.compare);
    set_tcnt(c.start);
    step(c.counts);
    // (The other compares hold $FFFF, which the wrapping cases pass too.)
    EXPECT_EQ(reg(TFLG1) & 0x40, c.passed ? 0x40 : 0x00);
    EXPECT_EQ(reg(PORTA), c.passed ? 0x40 : 0x00);
  }
}

TEST_F(TimerTest, OnEqualComparesOc1DecidesThePin) {
  struct Case {
    const char* what;
    uint16_t toc1, toc2;
    uint8_t porta_before, porta_after, tflg1;
  };
  // OC1 drives PA6 high (OC1M = OC1D = $40); OC2 clears it.
  const Case cases[] = {
      {"equal: OC1 last", 0x0005, 0x0005, 0x00, 0x40, 0xC0},
      {"TOC1 earlier: OC2 last", 0x0004, 0x0006, 0x40, 0x00, 0xC0},
      {"TOC1 later: OC1 last", 0x0006, 0x0004, 0x00, 0x40, 0xC0},
      {"OC2 alone", 0x0100, 0x0004, 0x40, 0x00, 0x40},
      {"OC1 alone", 0x0004, 0x0100, 0x00, 0x40, 0x80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    simulation.crystal_freq = 1;
    reg(OC1M) = 0x40;
    reg(OC1D) = 0x40;
    reg(TCTL1) = 0x80;  // OM2:OL2 = 10
    set_reg_word(TOC1, c.toc1);
    set_reg_word(TOC2, c.toc2);
    reg(PORTA) = c.porta_before;
    step(8);
    EXPECT_EQ(reg(PORTA), c.porta_after);
    EXPECT_EQ(reg(TFLG1), c.tflg1);
  }
}

TEST_F(TimerTest, Oc1DrivesEverySelectedPinFromOc1d) {
  reg(OC1M) = 0xF8;
  reg(OC1D) = 0xA8;
  reg(PORTA) = 0x57;
  set_reg_word(TOC1, 3);
  step(3);
  EXPECT_EQ(reg(PORTA), 0xAF);  // PA7..PA3 from OC1D, PA2..PA0 untouched
  EXPECT_EQ(reg(TFLG1), 0x80);
}

TEST_F(TimerTest, PinActionsByModeAndDisabledCompares) {
  struct Case {
    const char* what;
    uint8_t tctl1, pactl, porta_before, porta_after, tflg1;
    bool pins_written;
  };
  // Every compare register holds 2, passed by a 4-cycle step. Every match
  // sets its flag, whether or not the compare drives a pin (OC1M is 0); OC5
  // only while I4/O5 is 0, for with I4/O5 = 1 the channel is IC4.
  const Case cases[] = {
      {"OC2..OC5 toggle", 0x55, 0x00, 0x50, 0x28, 0xF8, true},
      {"OC2..OC5 clear", 0xAA, 0x00, 0x78, 0x00, 0xF8, true},
      {"OC2..OC5 set", 0xFF, 0x00, 0x00, 0x78, 0xF8, true},
      {"all disabled", 0x00, 0x00, 0x50, 0x50, 0xF8, false},
      {"OC3 only", 0x30, 0x00, 0x00, 0x20, 0xF8, true},
      {"OC2 toggles, OC3 off, OC4 sets, OC5 clears", 0x4E, 0x00, 0x48, 0x10, 0xF8, true},
      {"pins cleared that were clear", 0xAA, 0x00, 0x00, 0x00, 0xF8, true},
      {"OC5 off while I4/O5 is 1", 0x03, 0x04, 0x00, 0x00, 0xF0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    simulation.crystal_freq = 1;
    for (uint16_t r = TOC1; r <= TI4O5; r = static_cast<uint16_t>(r + 2)) set_reg_word(r, 2);
    reg(TCTL1) = c.tctl1;
    reg(PACTL) = c.pactl;
    reg(PORTA) = c.porta_before;
    map_ptr[0x1000].watchpoint = 1;
    events.watch_modified = FALSE;
    step(4);
    EXPECT_EQ(reg(PORTA), c.porta_after);
    EXPECT_EQ(reg(TFLG1), c.tflg1);
    // The pins are written through the data path, and only when an action ran.
    EXPECT_EQ(events.watch_modified, c.pins_written ? TRUE : FALSE);
  }
}

TEST_F(TimerTest, AMatchWithoutAPinActionSetsItsFlagWhateverFlagsAreAlreadySet) {
  struct Case {
    const char* what;
    uint16_t compare;  // the register that holds 2, passed by the step
    uint8_t pactl, tflg1_before, tflg1_after;
  };
  // The other compares hold $FFFF, not passed; no pin action anywhere.
  const Case cases[] = {
      {"OC2F the only one clear", TOC2, 0x00, 0xB8, 0xF8},
      {"OC5F the only one clear", TI4O5, 0x00, 0xF0, 0xF8},
      {"OC5F clear, the channel is IC4", TI4O5, 0x04, 0xF0, 0xF0},
      {"OC1F from a clear TFLG1", TOC1, 0x00, 0x00, 0x80},
      {"input capture flags kept", TOC3, 0x00, 0x07, 0x27},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    simulation.crystal_freq = 1;
    for (uint16_t r = TOC1; r <= TI4O5; r = static_cast<uint16_t>(r + 2)) set_reg_word(r, 0xFFFF);
    set_reg_word(c.compare, 2);
    reg(PACTL) = c.pactl;
    reg(TFLG1) = c.tflg1_before;
    reg(PORTA) = 0x00;
    step(4);
    EXPECT_EQ(reg(TFLG1), c.tflg1_after);
    EXPECT_EQ(reg(PORTA), 0x00);
  }
}

// The forced actions set no flag (as on the chip); a real match in the same
// step sets its own.
TEST_F(TimerTest, CforcForcesActionsWithoutAFlagAndRealMatchesKeepTheirs) {
  struct Case {
    const char* what;
    uint16_t toc2;
    uint8_t tflg1;
  };
  const Case cases[] = {
      {"OC2 forced only", 0xFFFF, 0x10},
      {"OC2 forced and matched", 0x0002, 0x50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    simulation.crystal_freq = 1;
    reg(TCTL1) = 0xC4;  // OC2 sets PA6, OC4 toggles PA4
    reg(OC1M) = 0x80;
    reg(OC1D) = 0x80;
    set_reg_word(TOC2, c.toc2);
    set_reg_word(TOC4, 3);  // a real match in the same step
    memwrite(0x100B, 0xC0);  // CFORC: FOC1, FOC2
    step(4);
    EXPECT_EQ(reg(PORTA), 0xD0);
    EXPECT_EQ(reg(TFLG1), c.tflg1);
    EXPECT_EQ(timer_state.write_to_cforc, 0);

    // Without a new CFORC write nothing is forced, whatever CFORC holds.
    reg(PORTA) = 0x00;
    reg(TFLG1) = 0x00;
    step(4);
    EXPECT_EQ(reg(PORTA), 0x00);
    EXPECT_EQ(reg(TFLG1), 0x00);
  }
}

// OC1 and OC2 on PA6 in a step across the wrap, from $FFF0 to $0008: the
// compare passed later decides the pin, whatever the raw values; OC1 when
// both happen together. OC1 drives PA6 high (OC1M = OC1D = $40), OC2
// clears it.
TEST_F(TimerTest, TheCompareReachedLaterDecidesThePinAcrossTheWrap) {
  struct Case {
    const char* what;
    uint16_t toc1, toc2;
    bool forced_oc1;
    uint8_t porta_before, porta_after;
  };
  const Case cases[] = {
      {"TOC1 before the wrap, TOC2 after it: OC2 last", 0xFFF8, 0x0004, false, 0x40, 0x00},
      {"TOC2 before the wrap, TOC1 after it: OC1 last", 0x0004, 0xFFF8, false, 0x00, 0x40},
      {"both after the wrap, TOC1 first: OC2 last", 0x0002, 0x0006, false, 0x40, 0x00},
      {"both before the wrap, TOC1 later: OC1 last", 0xFFFA, 0xFFF4, false, 0x00, 0x40},
      {"equal across the wrap: OC1 decides", 0x0000, 0x0000, false, 0x00, 0x40},
      // A forced action happens at the CFORC write, at the end of its
      // instruction: after every count of the step.
      {"OC1 forced, TOC2 passed: OC1 last", 0x8000, 0x0004, true, 0x00, 0x40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    simulation.crystal_freq = 1;
    reg(OC1M) = 0x40;
    reg(OC1D) = 0x40;
    reg(TCTL1) = 0x80;  // OM2:OL2 = 10
    set_reg_word(TOC1, c.toc1);
    set_reg_word(TOC2, c.toc2);
    set_tcnt(0xFFF0);
    reg(PORTA) = c.porta_before;
    if (c.forced_oc1) memwrite(0x100B, 0x80);
    step(0x18);
    ASSERT_EQ(reg_word(TCNT), 0x0008);
    EXPECT_EQ(reg(PORTA), c.porta_after);
    // Every compare passed sets its flag, the forced OC1 none; TOC3 to TOC5
    // keep their reset value $FFFF, which the step passes too.
    EXPECT_EQ(reg(TFLG1), c.forced_oc1 ? 0x78 : 0xF8);
  }
}

TEST_F(TimerTest, CforcOnADisabledChannelDoesNothing) {
  reg(CFORC) = 0x78;
  timer_state.write_to_cforc = 1;
  reg(PORTA) = 0x00;
  step(0);
  EXPECT_EQ(reg(PORTA), 0x00);
  EXPECT_EQ(timer_state.write_to_cforc, 0);
}

}  // namespace
}  // namespace periph_test
