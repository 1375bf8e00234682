// The peripheral clock: a run that updates the peripherals only at their
// scheduled events ends in exactly the state that updating after every step
// gives, and the schedule lets the steps between events pass.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/cpu.h"
#include "memory/memory.h"
#include "periph/clock.h"
#include "periph/interrupts.h"
#include "periph/port_files.h"
#include "periph/ports.h"
#include "periph/timer.h"
#include "machine/s19_loader.h"
#include "tests/support/machine.h"
#include "tests/support/snapshot.h"
#include "tests/support/symbols.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string programs = std::string(ZORBU_SOURCE_DIR) + "/tests/periph/programs/";


struct Config {
  const char* what;
  uint8_t crystal;
  uint8_t mode;
  int ports;              // 0: no links; 1: timed links, both directions, on every port;
                          // 2: the same with port A "Verbose" both ways
  uint32_t start_cycles;  // CYCLES before the first step (a start near the 32-bit wrap)
  uint16_t seed;          // the fuzzer's
  const char* program = "timer_fuzz";
  int steps = 160000;
};

constexpr int CHECK_EVERY = 16001;

class PeripheralClockTest : public MachineTest {
 protected:
  void start(const Config& c, const char* file_prefix) {
    reset_machine_records();
    simulation.crystal_freq = c.crystal;
    simulation.mode = c.mode;
    build_machine();
    reset_for_load();
    ASSERT_TRUE(read_s19_file((programs + c.program + ".s19").c_str()));
    // In bootstrap mode the vectors are read $4000 lower, from the boot ROM.
    if (c.mode == MODE_BOOTSTRAP) std::memcpy(emul_ptr + 0xBFD6, emul_ptr + 0xFFD6, 0x2A);
    const auto sym = load_symbols(programs + c.program + ".sym");
    current.PC = sym.at("start");
    if (sym.count("seeded")) {
      // The LFSR's seed, the operand of the LDD at `seeded`.
      emul_ptr[sym.at("seeded") + 1] = static_cast<uint8_t>(c.seed >> 8);
      emul_ptr[sym.at("seeded") + 2] = static_cast<uint8_t>(c.seed);
    }
    current.CYCLES = c.start_cycles;
    if (c.ports) link_ports(file_prefix, c.ports == 2);
  }

  void link_ports(const std::string& prefix, bool verbose_a) {
    // Inputs of pseudo-random numbers; outputs to files of their own.
    std::string numbers;
    uint32_t x = 12345;
    for (int i = 0; i < 4000; ++i) {
      x = x * 1103515245u + 12345u;
      numbers += std::to_string((x >> 16) & 0xFF) + "\n";
    }
    const uint8_t methods[5][2] = {{PORT_TIME, PORT_RANDOM}, {PORT_VERBOSE, PORT_TIME}, {PORT_RANDOM, PORT_RANDOM},
                                   {PORT_TIME, PORT_TIME},   {PORT_RANDOM, PORT_VERBOSE}};
    const float intervals[5] = {0.00037f, 0.0005f, 0.00021f, 0.0013f, 0.0009f};
    for (int i = 0; i < 5; ++i) {
      PORT_INFO& p = *all_port_records[i];
      const std::string in = "in" + std::to_string(i);
      TempDir::write(in.c_str(), numbers);
      ASSERT_TRUE(link_port_input(p, in.c_str()));
      ASSERT_TRUE(link_port_output(p, (prefix + std::to_string(i)).c_str()));
      p.input_method = verbose_a && i == 0 ? uint8_t{PORT_VERBOSE} : methods[i][0];
      p.output_method = verbose_a && i == 0 ? uint8_t{PORT_VERBOSE} : methods[i][1];
      p.input_interval = p.output_interval = intervals[i];
      p.input_range[0] = p.output_range[0] = 0.0001f;
      p.input_range[1] = p.output_range[1] = intervals[i] * 3;
    }
    update_timed_port_links();
  }

  // The pins of the run, the same in both: IRQ and XIRQ now and then, one
  // reset late in the run.
  static void raise_pins(int n) {
    if (n % 7919 == 0) interrupt_flags.irq = 1;
    if (n % 15013 == 0) interrupt_flags.xirq = 1;
    if (n == 120007) interrupt_flags.reset = 1;
  }

  static void step() {
    dispatch.instruct_flag = EXECUTE;
    dispatch.instruct_mem = current.PC;
    call_instruction();
  }

  static bool checkpoint(int n, int steps) { return n % CHECK_EVERY == 0 || n == steps; }

  TempDir dir_;
};

TEST_F(PeripheralClockTest, ScheduledRunEndsExactlyAsUpdatingAfterEveryStep) {
  const Config configs[] = {
      {"4 MHz", 1, MODE_SINGLE_CHIP, 0, 0, 0xACE1},
      {"8 MHz", 2, MODE_SINGLE_CHIP, 0, 0, 0x1D2B},
      {"0.477 us cycle", 3, MODE_SINGLE_CHIP, 0, 0, 0x5EED},
      {"8 MHz, bootstrap (TCNT written)", 2, MODE_BOOTSTRAP, 0, 0, 0xBEEF},
      {"4 MHz, timed port links", 1, MODE_SINGLE_CHIP, 1, 0, 0x0F0F},
      {"0.477 us cycle, timed port links, expanded", 3, MODE_EXPANDED, 1, 0, 0x7A11},
      {"8 MHz, port A Verbose", 2, MODE_SINGLE_CHIP, 2, 0, 0xC0DE},
      {"8 MHz across the wrap of CYCLES", 2, MODE_SINGLE_CHIP, 0, 0xFFFC0000u, 0x3141},
      {"0.477 us cycle across the wrap of CYCLES", 3, MODE_SINGLE_CHIP, 1, 0xFFFE0000u, 0x2718},
      // Compares that only set their flags, cleared by the program alone.
      {"software timers, 4 MHz", 1, MODE_SINGLE_CHIP, 0, 0, 0, "flag_poll", 600000},
      {"software timers, 0.477 us cycle", 3, MODE_SINGLE_CHIP, 0, 0, 0, "flag_poll", 600000},
      // A compare value written behind the counter, which has moved on
      // since it was read without an update in between.
      {"compare values passed before the write, 4 MHz", 1, MODE_SINGLE_CHIP, 0, 0, 0, "late_compare", 300000},
      {"compare values passed before the write, 8 MHz", 2, MODE_SINGLE_CHIP, 0, 0, 0, "late_compare", 300000},
  };
  unsigned fired = 0;
  for (const Config& c : configs) {
    SCOPED_TRACE(c.what);
    // Every step updating: the reference.
    start(c, "ref");
    std::vector<MachineSnapshot> expected;
    for (int n = 1; n <= c.steps; ++n) {
      raise_pins(n);
      step();
      if (checkpoint(n, c.steps)) expected.push_back(MachineSnapshot::take());
    }
    close_all_port_files();
    const std::string program = c.program;
    const auto& image = expected.back().image;
    if (program == "timer_fuzz") {
      // The sources whose routine ran (its counter in RAM moved).
      for (size_t k = 0; k < 14; ++k)
        if (image[0x0003 + k] != 0) fired |= 1u << k;
    } else if (program == "flag_poll") {
      // Every compare's laps were counted.
      for (size_t k = 0; k < 5; ++k) EXPECT_GE(image[k], 2) << "compare " << k + 1;
    } else {
      // Some values were passed already when written, and some were not:
      // a match in some of the rounds, not in all.
      const unsigned matches = static_cast<unsigned>(image[0] << 8 | image[1]);
      const unsigned rounds = static_cast<unsigned>(image[2] << 8 | image[3]);
      EXPECT_GT(matches, rounds / 4);
      EXPECT_LT(matches, rounds * 3 / 4);
    }

    // The same under the schedule, ended and started again at each check.
    start(c, "run");
    peripherals_begin_run();
    size_t k = 0;
    for (int n = 1; n <= c.steps; ++n) {
      raise_pins(n);
      step();
      if (!checkpoint(n, c.steps)) continue;
      peripherals_end_run();
      const MachineSnapshot now = MachineSnapshot::take();
      const std::string diff = differences(expected[k], now) + bookkeeping_differences(expected[k], now);
      ASSERT_EQ(diff, "") << "after " << n << " steps";
      ++k;
      peripherals_begin_run();
    }
    peripherals_end_run();
    close_all_port_files();
    if (c.ports) {
      for (int i = 0; i < 5; ++i) {
        const std::string ref = TempDir::read_text(("ref" + std::to_string(i)).c_str());
        EXPECT_EQ(TempDir::read_text(("run" + std::to_string(i)).c_str()), ref) << "port " << i;
        const bool writes = i != 4 && !(i == 1 && c.mode == MODE_EXPANDED);  // E never, B not as the bus
        if (writes) {
          EXPECT_FALSE(ref.empty()) << "port " << i << " wrote nothing";
        }
      }
    }
  }
  // The fuzzer's point: every timer interrupt and both pins were taken.
  EXPECT_EQ(fired, 0x3FFFu) << "sources never taken: " << std::hex << (~fired & 0x3FFF);
}

}  // namespace
