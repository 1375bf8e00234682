// The long run: billions of cycles, far past the 32-bit wrap of the cycle and
// microsecond registers, with the timer overflow, the real-time interrupt
// and the pulse accumulator interrupting and timed port files linked, ending
// with counts that the chip's rates give exactly. Slow (seconds in a Release
// build): its own CTest label, "long".
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "periph/port_files.h"
#include "periph/ports.h"
#include "machine/port_set.h"
#include "tests/runner/runner_support.h"
#include "tests/support/machine.h"
#include "tests/support/temp_dir.h"

namespace {

uint32_t word32(const std::string& dump, size_t at) {
  // "mem[$0000]=" bytes as "00 01 2A 15 ...", two digits and a blank each.
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i)
    v = v << 8 | static_cast<uint32_t>(std::stoul(dump.substr((at + i) * 3, 2), nullptr, 16));
  return v;
}

class LongRunTest : public MachineTest {
 protected:
  TempDir dir_;
};

TEST_F(LongRunTest, BillionsOfCyclesEndWithTheExactCounts) {
  // 8 MHz crystal: E = 2 MHz, a cycle is 0.5 us. Port A takes $80 from its
  // file 1 ms into the run (PA7 high: the gated accumulation starts) and then
  // keeps it; port B writes a line every simulated second.
  TempDir::write("pa7.txt", "80\n");
  ASSERT_TRUE(link_port_input(porta_info, "pa7.txt"));
  porta_info.input_method = PORT_TIME;
  porta_info.input_interval = 0.001f;
  ASSERT_TRUE(link_port_output(portb_info, "portb.txt"));
  portb_info.output_method = PORT_TIME;
  portb_info.output_interval = 1.0f;
  ASSERT_TRUE(save_port_set("long.set"));
  port_defaults();

  // 5,001,000,000 cycles: past 2^32 = 4,294,967,296, and far from the next
  // event of every kind, so that each count is certain.
  constexpr uint64_t N = 5'001'000'000;
  const RunnerOutput o =
      run_runner({"--ports", "long.set", "--max-instructions", "1000000000000", "--max-cycles", std::to_string(N),
                  "--dump", "0:12", "--dump", "0x100E:2", runner_program("long_run.s19")});
  ASSERT_EQ(o.status, RUN_LIMIT) << o.err;
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(value_of(o.out, "stop"), "max-cycles");

  // The run ends at the first instruction boundary at N cycles or after,
  // within one IDIV (41 cycles) and an interrupt's stacking.
  const uint64_t cycles = std::stoull(value_of(o.out, "cycles"));
  EXPECT_GE(cycles, N);
  EXPECT_LT(cycles, N + 100);
  EXPECT_EQ(std::stoull(value_of(o.out, "us")), cycles / 2);
  // TCNT counts every E cycle from the reset (prescale 1), as the timer
  // keeps time: two counts in each whole microsecond.
  const std::string tcnt = value_of(o.out, "mem[$100E]");
  ASSERT_EQ(tcnt.size(), 5u) << o.out;
  EXPECT_EQ(std::stoul(tcnt.substr(0, 2) + tcnt.substr(3, 2), nullptr, 16), (cycles / 2 * 2) % 65536);

  const std::string counts = value_of(o.out, "mem[$0000]");
  ASSERT_EQ(counts.size(), 35u) << o.out;
  // An overflow every 65536 cycles: floor(N / 65536); N is 13,376 cycles past one.
  EXPECT_EQ(word32(counts, 0), 76'309u) << "timer overflows";
  // RTR = 00: every 2^13 = 8192 cycles from the reset; N is 5,184 past one.
  EXPECT_EQ(word32(counts, 4), 610'473u) << "real-time interrupts";
  // PACNT counts every 64 cycles of PA7 high, from about 2,000 cycles in:
  // an overflow every 16384; (N - 2,000) is 11,376 past one.
  EXPECT_EQ(word32(counts, 8), 305'236u) << "pulse accumulator overflows";

  // Port B: one line after each whole second, 2,500 of them, each written by
  // the first instruction that ends after its second (within 40 us), with
  // the microseconds of the register window, which count modulo 2^31 at
  // 8 MHz (they come from the 32-bit cycle count).
  bool exists = false;
  const std::vector<uint8_t> bytes = TempDir::read("portb.txt", &exists);
  ASSERT_TRUE(exists);
  std::istringstream lines(std::string(bytes.begin(), bytes.end()));
  std::string line;
  uint64_t k = 0;
  while (std::getline(lines, line)) {
    ++k;
    const size_t us_at = line.find(" us ");
    ASSERT_NE(us_at, std::string::npos) << line;
    EXPECT_EQ(line.substr(us_at), " us 00000000") << "line " << k;
    const uint64_t stamp = std::stoull(line.substr(0, us_at));
    const uint64_t late = (stamp - k * 1'000'000) & 0x7FFFFFFF;
    if (late < 1 || late > 40) ADD_FAILURE() << "line " << k << ": " << line;
  }
  EXPECT_EQ(k, 2'500u);
}

}  // namespace
