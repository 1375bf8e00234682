// The per-step path: the counter's division by multiplication, and flags
// raised by a step's peripheral updates being taken in that same step.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "periph_fixture.h"

namespace periph_test {
namespace {

// The counter's one-compare test of "a count is due and the reciprocal
// holds": no count a tick short of a period or before the last count, the
// exact whole periods on either side of one period and of the reciprocal's
// limit, at every crystal and prescale.
class TcntUpdateTest : public PeriphTest {};

TEST_F(TcntUpdateTest, CountsWholePeriodsAroundEveryBoundary) {
  // The counter counts at 1 MHz (4 MHz crystal), 2 MHz (8 MHz) or 2.1 MHz
  // (crystal 3), divided by the prescale of PR1:PR0: its period in ticks of
  // 1/42 us.
  const uint64_t counter_tenths_of_mhz[] = {10, 20, 21};
  const uint64_t prescales[] = {1, 4, 8, 16};
  for (uint8_t crystal = 1; crystal <= 3; ++crystal) {
    for (uint8_t prescale = 0; prescale < 4; ++prescale) {
      const uint64_t p = TIMER_TICKS_PER_US * 10 * prescales[prescale] / counter_tenths_of_mhz[crystal - 1];
      const uint64_t limit = timer_fast::RECIPROCAL_LIMIT;
      const uint64_t last = 7 * p;  // a count time, as the counter keeps them
      // now_us values: below the last count, around one period after it and
      // around the limit of the reciprocal.
      std::vector<uint64_t> nows = {0, last / TIMER_TICKS_PER_US - 1};
      for (uint64_t e : {p - 1, p, p + 1, 2 * p - 1, 2 * p, limit - p, limit - 1, limit, limit + p}) {
        const uint64_t t = (last + e) / TIMER_TICKS_PER_US;
        nows.insert(nows.end(), {t - 1, t, t + 1});
      }
      for (uint64_t now_us : nows) {
        SCOPED_TRACE(testing::Message() << "crystal " << int{crystal} << " prescale " << int{prescale} << " now "
                                        << now_us);
        simulation.crystal_freq = crystal;
        reg(TMSK2) = prescale;
        reg(TFLG2) = 0;
        set_reg_word(TCNT, 0x1234);
        timer_state.tcnt_time = last;
        update_TCNT_at(now_us);
        const uint64_t now = now_us * TIMER_TICKS_PER_US;
        const uint64_t counts = now >= last ? (now - last) / p : 0;
        EXPECT_EQ(timer_state.tcnt_time, last + counts * p);
        EXPECT_EQ(reg_word(TCNT), static_cast<uint16_t>(0x1234 + counts));
        EXPECT_EQ(reg(TFLG2) & 0x80, 0x1234 + counts > 0xFFFF ? 0x80 : 0);
        EXPECT_EQ(timer_state.tcnt_full_lap, counts > 0xFFFF);
      }
    }
  }
}

constexpr uint16_t START_SP = 0x01FF;
constexpr uint8_t CCR_I = 0x10;

class StepPathTest : public PeriphTest {
 protected:
  void SetUp() override {
    PeriphTest::SetUp();
    simulation.crystal_freq = 1;  // one count per cycle at prescale 1
    for (uint32_t v = 0xFFC0; v < 0x10000; v += 2) {
      emul_ptr[v] = 0x77;
      emul_ptr[v + 1] = static_cast<uint8_t>(v);
    }
    current.PC = STEP_AT;
    current.SP = START_SP;
  }
};

struct SameStepCase {
  const char* what;
  std::function<void()> before;  // the set-up, then one step of `cycles`
  uint32_t cycles;
  uint16_t vector;  // 0: nothing may be taken
};

TEST_F(StepPathTest, AFlagRaisedByTheStepIsTakenInThatStep) {
  const SameStepCase cases[] = {
      {"TOF", [] { set_reg_word(TCNT, 0xFFFF); reg(TMSK2) = 0x80; }, 2, 0xFFDE},
      {"OC2", [] { reg(TCTL1) = 0x40; set_reg_word(TOC2, 1); reg(TMSK1) = 0x40; }, 2, 0xFFE6},
      {"OC2 without a pin action", [] { set_reg_word(TOC2, 1); reg(TMSK1) = 0x40; }, 2, 0xFFE6},
      {"OC2 flag without its mask bit", [] { reg(TCTL1) = 0x40; set_reg_word(TOC2, 1); }, 2, 0},
      {"IC1 rising edge", [] { reg(TCTL2) = 0x10; reg(TMSK1) = 0x04; reg(PORTA) |= 0x04; }, 2, 0xFFEE},
      {"RTI", [] { reg(TMSK2) = 0x40; step(1); }, 8192, 0xFFF0},
      {"pulse accumulator edge",
       [] {
         reg(PACTL) = 0x40;  // PAEN, event counting on the falling edge
         reg(TMSK2) = 0x10;
         reg(PORTA) |= 0x80;
         step(1);
         reg(PORTA) &= 0x7F;
       },
       2, 0xFFDA},
      {"IRQ", [] { interrupt_flags.irq = 1; }, 2, 0xFFF2},
  };
  for (const auto& c : cases) {
    for (uint8_t ccr : {uint8_t{0x00}, CCR_I}) {
      SCOPED_TRACE(testing::Message() << c.what << (ccr ? " with I set" : " with I clear"));
      SetUp();
      current.CCR.all = ccr;
      c.before();
      ASSERT_EQ(current.PC, STEP_AT);
      step(c.cycles);
      const bool taken = c.vector != 0 && ccr == 0;
      EXPECT_EQ(current.PC, taken ? static_cast<uint16_t>(0x7700 | (c.vector & 0xFF)) : STEP_AT);
      EXPECT_EQ(current.SP, taken ? START_SP - 9 : START_SP);
    }
  }
}

}  // namespace
}  // namespace periph_test
