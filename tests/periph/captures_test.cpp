// Input captures, the real-time interrupt and the pulse accumulator.
#include <gtest/gtest.h>

#include <vector>

#include "periph_fixture.h"

namespace periph_test {
namespace {

class CapturesTest : public PeriphTest {};

TEST_F(CapturesTest, EachChannelCapturesOnItsSelectedEdges) {
  struct Channel {
    const char* name;
    uint8_t pin, edge_shift;
    uint16_t capture;
    uint8_t flag;
  };
  const Channel channels[] = {{"IC1", 0x04, 4, TIC1, 0x04},
                              {"IC2", 0x02, 2, TIC2, 0x02},
                              {"IC3", 0x01, 0, TIC3, 0x01},
                              {"IC4", 0x08, 6, TI4O5, 0x08}};
  // Edge bits x direction: 01 rising, 10 falling, 11 both, 00 none.
  const bool captures[4][2] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const auto& ch : channels) {
    for (uint8_t edges = 0; edges < 4; ++edges) {
      for (const bool rising : {true, false}) {
        SCOPED_TRACE(testing::Message() << ch.name << " edges " << int(edges) << (rising ? " rising" : " falling"));
        SetUp();
        reg(PACTL) = 0x04;  // I4/O5 = 1: IC4 on PA3
        reg(TCTL2) = static_cast<uint8_t>(edges << ch.edge_shift);
        set_reg_word(TCNT, 0x1234);
        set_reg_word(ch.capture, 0xFFFF);
        const uint8_t others = static_cast<uint8_t>(0xF0 & ~ch.pin);  // a steady high level elsewhere
        timer_state.porta_saved.all = static_cast<uint8_t>(others | (rising ? 0 : ch.pin));
        reg(PORTA) = static_cast<uint8_t>(others | (rising ? ch.pin : 0));
        input_captures();
        const bool want = captures[edges][rising ? 0 : 1];
        EXPECT_EQ(reg_word(ch.capture), want ? 0x1234 : 0xFFFF);
        EXPECT_EQ(reg(TFLG1), want ? ch.flag : 0x00);
        EXPECT_EQ(timer_state.porta_saved.all, reg(PORTA));
      }
    }
  }
}

TEST_F(CapturesTest, Pa3CapturesNothingWhileI4O5IsZero) {
  reg(TCTL2) = 0xC0;
  set_reg_word(TI4O5, 0xFFFF);
  set_reg_word(TCNT, 0x0042);
  reg(PORTA) = 0x08;
  input_captures();
  EXPECT_EQ(reg_word(TI4O5), 0xFFFF);
  EXPECT_EQ(reg(TFLG1), 0x00);
}

TEST_F(CapturesTest, CaptureLatchesTheCountAfterThisStepsAdvance) {
  simulation.crystal_freq = 1;
  reg(TCTL2) = 0x30;  // IC1, both edges
  step(100);
  reg(PORTA) = 0x04;
  step(20);
  EXPECT_EQ(reg_word(TIC1), 120);
  EXPECT_EQ(reg(TFLG1), 0x04);
  step(20);  // no change: no capture
  EXPECT_EQ(reg_word(TIC1), 120);
}

TEST_F(CapturesTest, RealTimeInterruptPeriodsAtEveryRate) {
  struct Case {
    uint8_t crystal, rtr;
    uint32_t first, second;
  };
  const Case cases[] = {{2, 0, 4096, 8192},   {2, 1, 8192, 16384},  {2, 2, 16384, 32768},
                        {2, 3, 32768, 65536}, {1, 0, 8192, 16384},  {1, 3, 65536, 131072}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "crystal " << int(c.crystal) << " RTR " << int(c.rtr));
    SetUp();
    simulation.crystal_freq = c.crystal;
    reg(PACTL) = c.rtr;
    // Steps of 3 cycles: the first step ending at or after each period sets RTIF.
    std::vector<uint32_t> seen;
    while (current.us < c.second + 10) {
      step(3);
      if (reg(TFLG2) & 0x40) {
        seen.push_back(current.us);
        reg(TFLG2) = 0;
      }
    }
    ASSERT_EQ(seen.size(), 2u);
    const uint32_t granule = c.crystal == 2 ? 1 : 2;  // us per 3-cycle step, at most
    EXPECT_GE(seen[0], c.first);
    EXPECT_LE(seen[0], c.first + granule);
    EXPECT_GE(seen[1], c.second);
    EXPECT_LE(seen[1], c.second + granule);
  }
}

TEST_F(CapturesTest, RealTimeInterruptNeverFiresAtCrystalThree) {
  simulation.crystal_freq = 3;
  reg(PACTL) = 0x00;
  for (int i = 0; i < 20000; ++i) step(41);  // about 391 ms
  EXPECT_EQ(reg(TFLG2) & 0x40, 0);
  EXPECT_EQ(timer_state.next_rti, 0u);
}

TEST_F(CapturesTest, RateChangeTakesEffectWithTheNextPeriod) {
  simulation.crystal_freq = 2;
  reg(PACTL) = 0x00;
  step(2);  // starts the RTI: first at 4096 us
  reg(PACTL) = 0x03;
  while (!(reg(TFLG2) & 0x40)) step(2);
  EXPECT_EQ(current.us, 4096u);
  reg(TFLG2) = 0;
  while (!(reg(TFLG2) & 0x40)) step(2);
  EXPECT_EQ(current.us, 4096u + 32768u);
}

TEST_F(CapturesTest, EventCountingOnTheSelectedEdgeOfPa7) {
  struct Case {
    uint8_t pedge;
    uint8_t counted_on;  // the PA7 level after a counted edge
  };
  for (const Case c : {Case{0x00, 0}, Case{0x10, 1}}) {
    SCOPED_TRACE(int(c.pedge));
    SetUp();
    reg(PACTL) = static_cast<uint8_t>(0x40 | c.pedge);
    reg(PACNT) = 0xFE;
    uint8_t level = 0;
    int counted = 0;
    for (int edge = 0; edge < 6; ++edge) {
      level ^= 1;
      reg(PORTA) = static_cast<uint8_t>(level << 7);
      pulse_accumulator();
      pulse_accumulator();  // no further change: no count
      if (level == c.counted_on) ++counted;
      EXPECT_EQ(reg(PACNT), static_cast<uint8_t>(0xFE + counted));
    }
    EXPECT_EQ(counted, 3);
    EXPECT_EQ(reg(TFLG2), 0x30) << "PAIF, and PAOVF from $FF to $00";
  }
}

TEST_F(CapturesTest, GatedAccumulationCountsWholePeriodsAtTheActiveLevel) {
  struct Case {
    uint8_t crystal, pedge, pa7;
    uint32_t cycles;
    int counts;
  };
  // Periods of 64, 32 and 30.52 us; a period counts once it has ended
  // strictly before the elapsed time.
  const Case cases[] = {
      {1, 0x00, 0x80, 6400, 99}, {1, 0x00, 0x80, 6401, 100}, {1, 0x00, 0x00, 6401, 0},
      {1, 0x10, 0x00, 6401, 100}, {2, 0x00, 0x80, 6402, 100}, {3, 0x00, 0x80, 6399, 99},
      {3, 0x00, 0x80, 6401, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "crystal " << int(c.crystal) << " cycles " << c.cycles);
    SetUp();
    simulation.crystal_freq = c.crystal;
    interrupt_defaults();  // the gated period of this crystal
    reg(PACTL) = static_cast<uint8_t>(0x60 | c.pedge);
    reg(PORTA) = c.pa7;
    uint32_t left = c.cycles;
    while (left) {
      const uint32_t n = left < 7 ? left : 7;
      step(n);
      left -= n;
    }
    EXPECT_EQ(reg(PACNT), c.counts);
    EXPECT_EQ(reg(TFLG2) & 0x10, 0) << "no PAIF in gated mode";
  }
}

TEST_F(CapturesTest, GatedModeTurnedOnLateSamplesOnceForTheMissedPeriods) {
  simulation.crystal_freq = 1;
  interrupt_defaults();
  reg(PORTA) = 0x80;
  for (int i = 0; i < 100; ++i) step(10);  // 1000 us with the accumulator off
  EXPECT_EQ(reg(PACNT), 0);
  reg(PACTL) = 0x60;
  reg(PACNT) = 0xF8;
  step(1);  // 1001 us: the periods ending at 64 .. 960 us
  EXPECT_EQ(reg(PACNT), static_cast<uint8_t>(0xF8 + 15));
  EXPECT_EQ(reg(TFLG2), 0x20) << "PAOVF";
  EXPECT_EQ(pacnt.nextinc, 1024u * PACNT_TICKS_PER_US);
}

TEST_F(CapturesTest, DisabledAccumulatorChangesNothingAndCountsAnEdgeWhenEnabled) {
  simulation.crystal_freq = 1;
  reg(PACTL) = 0x20;  // gated, PAEN 0
  reg(PACNT) = 0x10;
  const uint64_t nextinc = pacnt.nextinc;
  for (int i = 0; i < 300; ++i) {
    reg(PORTA) = static_cast<uint8_t>((i & 1) << 7);
    step(7);
  }
  EXPECT_EQ(reg(PACNT), 0x10);
  EXPECT_EQ(reg(TFLG2), 0x00);
  EXPECT_EQ(pacnt.nextinc, nextinc);

  // PA7 went 0 -> 1 while off: the first event-counting call sees the edge.
  reg(PORTA) = 0x80;
  reg(PACTL) = 0x50;  // PAEN, event counting, rising edges
  step(1);
  EXPECT_EQ(reg(PACNT), 0x11);
  EXPECT_EQ(reg(TFLG2), 0x10);
}

}  // namespace
}  // namespace periph_test
