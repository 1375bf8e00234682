// Whole programs assembled from tests/periph/programs: interrupt routines
// driven by the timer system, checked cycle by cycle.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/symbols.h"
#include "core/cpu.h"
#include "memory/memory.h"
#include "periph/interrupts.h"
#include "periph/timer.h"
#include "machine/s19_loader.h"
#include "tests/support/machine.h"

namespace {

const std::string programs = std::string(ZORBU_SOURCE_DIR) + "/tests/periph/programs/";

class ProgramTest : public MachineTest {
 protected:
  void load(const char* name) {
    ASSERT_TRUE(read_s19_file((programs + name + ".s19").c_str())) << name;
    sym = load_symbols(programs + name + ".sym");
    ASSERT_TRUE(sym.count("start")) << name;
    current.PC = sym["start"];
  }
  // One step exactly as the step command does it.
  static void step() {
    dispatch.instruct_flag = EXECUTE;
    dispatch.instruct_mem = current.PC;
    events.interrupt_occurred = FALSE;
    call_instruction();
  }
  static uint8_t& reg(uint16_t offset) { return emul_ptr[0x1000 + offset]; }
  static uint16_t vector(uint16_t address) { return peek_word(address); }

  std::map<std::string, uint16_t> sym;
};

TEST_F(ProgramTest, RtiRoutineCountsTicksAtTheRateOfCrystalTwo) {
  load("rti_ticks");
  simulation.crystal_freq = 2;
  interrupt_flags.reset = 1;  // start the way the chip does: from the reset vector
  step();
  ASSERT_EQ(current.PC, sym["start"]);
  ASSERT_EQ(current.CYCLES, 0u);

  // 26 cycles of set-up, then 3-cycle loops; 4096 us are 8192 cycles, and each
  // routine takes 24 cycles, so the entries fall on 8192, 16385 and 24578.
  std::vector<uint32_t> entries;
  while (current.CYCLES < 2000000) {
    step();
    if (events.interrupt_occurred) {
      entries.push_back(current.CYCLES);
      EXPECT_EQ(current.PC, vector(0xFFF0));
      EXPECT_EQ(current.PC, sym["rti_isr"]);
    }
  }
  ASSERT_GE(entries.size(), 3u);
  EXPECT_EQ(entries[0], 8192u);
  EXPECT_EQ(entries[1], 16385u);
  EXPECT_EQ(entries[2], 24578u);
  // One tick per 4096 us: 244 in the first 1,000,000 us.
  EXPECT_EQ(entries.size(), 244u);
  EXPECT_EQ(emul_ptr[0x0000], 244);
  for (size_t k = 0; k < entries.size(); ++k) {
    EXPECT_GE(entries[k], 8192u * (k + 1));
    EXPECT_LT(entries[k], 8192u * (k + 1) + 3);
  }
}

TEST_F(ProgramTest, OutputCompareSquareWaveOnPa6) {
  load("oc_square");
  simulation.crystal_freq = 1;  // one count per cycle
  // TCNT is read at 12 cycles, so the first compare is at 1012 and every
  // further one HALF = 1000 counts later; a toggle ends the first 3-cycle loop
  // that reaches the compare value.
  std::vector<uint32_t> toggles;
  uint8_t pa6 = reg(0x00) & 0x40;
  while (toggles.size() < 200) {
    step();
    const uint8_t now = reg(0x00) & 0x40;
    if (now != pa6) {
      toggles.push_back(current.CYCLES);
      EXPECT_TRUE(events.interrupt_occurred);
      EXPECT_EQ(current.PC, sym["oc2_isr"]);
      pa6 = now;
    }
    ASSERT_LT(current.CYCLES, 300000u);
  }
  EXPECT_EQ(toggles[0], 1013u);
  EXPECT_EQ(toggles[1], 2014u);
  EXPECT_EQ(toggles[2], 3012u);
  EXPECT_EQ(toggles[3], 4013u);
  for (size_t k = 0; k < toggles.size(); ++k) {
    EXPECT_GE(toggles[k], 1012u + 1000u * k);
    EXPECT_LT(toggles[k], 1012u + 1000u * k + 3);
  }
  EXPECT_EQ(reg(0x00) & 0x40, 0) << "an even number of toggles";
}

TEST_F(ProgramTest, InputCapturePeriodFromPortAChanges) {
  load("ic_period");
  simulation.crystal_freq = 1;
  // PA2 is driven from outside: the level goes up at or after the given cycle
  // counts and down halfway between.
  struct Edge {
    uint32_t at;
    uint8_t level;
  };
  const Edge drive[] = {{1000, 0x04}, {1500, 0x00}, {3500, 0x04}, {4000, 0x00}, {6100, 0x04}};
  size_t next = 0;
  std::vector<uint32_t> captures;
  while (current.CYCLES < 8000) {
    step();
    if (events.interrupt_occurred) {
      captures.push_back(current.CYCLES);
      EXPECT_EQ(current.PC, sym["ic1_isr"]);
      EXPECT_EQ(peek_word(0x1010), current.CYCLES & 0xFFFF) << "TIC1 holds the count of the capturing step";
    }
    if (next < std::size(drive) && current.CYCLES >= drive[next].at) {
      reg(0x00) = static_cast<uint8_t>((reg(0x00) & ~0x04) | drive[next].level);
      ++next;
    }
  }
  // The edges are set after the steps ending at 1002, 3500 and 6100; the next
  // 3-cycle step sees each one.
  ASSERT_EQ(captures.size(), 3u);
  EXPECT_EQ(captures[0], 1005u);
  EXPECT_EQ(captures[1], 3503u);
  EXPECT_EQ(captures[2], 6103u);
  EXPECT_EQ(emul_ptr[0x0004], 3) << "edges";
  EXPECT_EQ(peek_word(0x0002), 6103 - 3503) << "period";
  EXPECT_EQ(peek_word(0x0000), 6103) << "last capture";
}

TEST_F(ProgramTest, PollingOc2fWithoutAPinActionFinishes) {
  load("oc2_poll");
  simulation.crystal_freq = 1;  // one count per cycle
  const uint8_t porta = reg(0x00);
  // Five waits of 1000 counts each, from a counter value read a few cycles
  // into each round: the program ends a little after 5000 cycles.
  while (current.PC != sym["done"]) {
    step();
    ASSERT_LT(current.CYCLES, 20000u) << "the wait for OC2F never ends";
  }
  EXPECT_EQ(emul_ptr[0x0000], 5) << "ticks";
  EXPECT_GT(current.CYCLES, 5000u);
  EXPECT_LT(current.CYCLES, 5200u);
  EXPECT_EQ(reg(0x20), 0x00) << "TCTL1: no pin action";
  EXPECT_EQ(reg(0x00), porta) << "PA6 stays as it was";
}

TEST_F(ProgramTest, SwiRoundTripsAndAnIllegalOpcodeTrap) {
  load("swi_trap");
  const uint16_t after_swi = static_cast<uint16_t>(sym["again"] + 1);

  for (int i = 0; i < 5; ++i) step();  // LDS, LDAA, LDAB, LDX, LDY: 14 cycles
  EXPECT_EQ(current.CYCLES, 14u);
  step();  // SWI
  EXPECT_TRUE(events.interrupt_occurred);
  EXPECT_EQ(current.PC, sym["swi_isr"]);
  EXPECT_EQ(current.CYCLES, 28u);
  EXPECT_EQ(current.SP, 0x01F6);
  EXPECT_EQ(current.CCR.X, 1);
  EXPECT_EQ(current.CCR.I, 1);
  const uint8_t frame[9] = {static_cast<uint8_t>(after_swi), static_cast<uint8_t>(after_swi >> 8),
                            0xBC, 0x9A, 0x78, 0x56, 0x12, 0x34, 0x58};  // LDY #$9ABC left N set
  for (int i = 0; i < 9; ++i) EXPECT_EQ(emul_ptr[0x01FF - i], frame[i]) << "frame byte " << i;

  for (int i = 0; i < 3; ++i) step();  // LDAA, LDX, RTI: 17 cycles
  EXPECT_EQ(current.PC, after_swi);
  EXPECT_EQ(current.CYCLES, 45u);
  EXPECT_EQ(current.SP, 0x01FF);
  EXPECT_EQ(current.ACCA.all, 0x12);
  EXPECT_EQ(current.INX, 0x5678);

  // Two more rounds, the trap on $1A $08 and its handler.
  int trap_entries = 0;
  while (current.PC != sym["halt"]) {
    step();
    if (events.interrupt_occurred && current.PC == sym["trap_isr"]) {
      ++trap_entries;
      EXPECT_EQ(peek_word(static_cast<uint16_t>(current.SP + 8)), sym["bad"]) << "stacked PC on the bad opcode";
    }
    ASSERT_LT(current.CYCLES, 1000u);
  }
  EXPECT_EQ(trap_entries, 1);
  EXPECT_EQ(emul_ptr[0x0000], 3) << "rounds";
  // 14 + 3 x (14 + 17 + 15) + 1 + 29
  EXPECT_EQ(current.CYCLES, 182u);
  EXPECT_EQ(current.SP, 0x01FF);
  EXPECT_EQ(current.ACCA.all, 3);
  EXPECT_EQ(current.ACCB.all, 0x34);
  EXPECT_EQ(current.INX, 0x5678);
  EXPECT_EQ(current.INY, 0x9ABC);
}

}  // namespace
