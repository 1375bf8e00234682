// The memory map of every chip in every mode, probed at range edges.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/cpu.h"
#include "memory/memory.h"
#include "tests/support/machine.h"

namespace {

// The kinds of address that class_of tells apart. Each probe expects one of them, so the tests
// never spell out map bit patterns.
enum Class { NONE, RAM, ROM, EEPROM };

// Gives a failed comparison words instead of enum numbers. The "?" after the switch is reached
// only by a value that is none of the four enumerators.
const char* name(Class c) {
  switch (c) {
    case NONE: return "nothing";
    case RAM: return "RAM";
    case ROM: return "ROM";
    case EEPROM: return "EEPROM";
  }
  return "?";
}

// Reads the class of an address from two bits of its map entry. All other bits are masked off
// first, so they cannot disturb the comparisons.
Class class_of(uint16_t a) {
  const uint8_t bits = map_bits(a) & (MAP_RAM1 | MAP_RAM2);
  if (bits == MAP_RAM1) return RAM;
  // The bits are compared as a pair because ROM has both set. Testing MAP_RAM1 alone would report
  // ROM as RAM, and testing MAP_RAM2 alone would report it as EEPROM.
  if (bits == (MAP_RAM1 | MAP_RAM2)) return ROM;
  if (bits == MAP_RAM2) return EEPROM;
  return NONE;
}

// One address and the class it must have under a given chip and mode. These two are ints, which a
// failure message prints as numbers, where a uint8_t would print as a character.
struct Probe {
  int chip, mode;
  uint16_t address;
  Class expected;
};

// Probes at both edges of every range of the chip and expansion tables.
const std::vector<Probe> probes = {
    // chip 1, E0: RAM only
    {1, 1, 0x0000, RAM}, {1, 1, 0x01FF, RAM}, {1, 1, 0x0200, NONE}, {1, 1, 0xB600, NONE},
    {1, 1, 0xD000, NONE}, {1, 1, 0xFFBF, NONE}, {1, 1, 0xFFC0, ROM}, {1, 1, 0xFFFF, ROM},
    {1, 1, 0x1000, RAM}, {1, 1, 0x103F, RAM}, {1, 1, 0x1040, NONE}, {1, 1, 0x0FFF, NONE},
    {1, 3, 0x0200, RAM}, {1, 3, 0x0FFF, RAM}, {1, 3, 0x1040, RAM}, {1, 3, 0xFFBF, RAM},
    {1, 3, 0xFFC0, ROM}, {1, 3, 0xB600, RAM},
    // chip 2, E1: EEPROM
    {2, 1, 0xB600, EEPROM}, {2, 1, 0xB7FF, EEPROM}, {2, 1, 0xB5FF, NONE}, {2, 1, 0xB800, NONE},
    {2, 1, 0xD000, NONE}, {2, 3, 0xB5FF, RAM}, {2, 3, 0xB600, EEPROM}, {2, 3, 0xB800, RAM},
    {2, 3, 0xFFBF, RAM}, {2, 3, 0x0200, RAM},
    // chip 3, E8: ROM, no EEPROM
    {3, 1, 0xD000, ROM}, {3, 1, 0xCFFF, NONE}, {3, 1, 0xFFBF, ROM}, {3, 1, 0xB600, NONE},
    {3, 3, 0xB600, NONE}, {3, 3, 0xB7FF, NONE}, {3, 3, 0xB5FF, RAM}, {3, 3, 0xB800, RAM},
    {3, 3, 0xCFFF, RAM}, {3, 3, 0xD000, ROM},
    // chip 4, E9 and chip 5, 711E9
    {4, 1, 0x01FF, RAM}, {4, 1, 0x0200, NONE}, {4, 1, 0xB600, EEPROM}, {4, 1, 0xD000, ROM},
    {5, 1, 0x01FF, RAM}, {5, 1, 0x0200, NONE}, {5, 1, 0xB600, EEPROM}, {5, 1, 0xB7FF, EEPROM},
    {5, 1, 0xD000, ROM}, {5, 1, 0xFFFF, ROM}, {5, 1, 0xBF00, NONE},
    {5, 3, 0x0200, RAM}, {5, 3, 0x0FFF, RAM}, {5, 3, 0x1040, RAM}, {5, 3, 0xB5FF, RAM},
    {5, 3, 0xB600, EEPROM}, {5, 3, 0xB800, RAM}, {5, 3, 0xCFFF, RAM}, {5, 3, 0xD000, ROM},
    {5, 3, 0xFFBF, ROM},
    // chip 6, E20 and chip 7, 711E20: 768 bytes of RAM, two ROM areas
    {6, 1, 0x02FF, RAM}, {6, 1, 0x0300, NONE}, {6, 1, 0x9000, ROM}, {6, 1, 0xAFFF, ROM},
    {6, 1, 0x8FFF, NONE}, {6, 1, 0xB000, NONE}, {6, 1, 0xB600, EEPROM}, {6, 1, 0xD000, ROM},
    {6, 3, 0x0300, RAM}, {6, 3, 0x8FFF, RAM}, {6, 3, 0x9000, ROM}, {6, 3, 0xB000, RAM},
    {6, 3, 0xB5FF, RAM}, {6, 3, 0xB600, EEPROM}, {6, 3, 0xB800, RAM}, {6, 3, 0xCFFF, RAM},
    {7, 1, 0x9000, ROM}, {7, 1, 0x02FF, RAM}, {7, 3, 0xB000, RAM}, {7, 3, 0xAFFF, ROM},
    // chip 8, 811E2: 256 bytes of RAM, EEPROM at the top
    {8, 1, 0x00FF, RAM}, {8, 1, 0x0100, NONE}, {8, 1, 0xF800, EEPROM}, {8, 1, 0xFFBF, EEPROM},
    {8, 1, 0xF7FF, NONE}, {8, 1, 0xFFC0, ROM}, {8, 1, 0xD000, NONE},
    {8, 3, 0x0100, RAM}, {8, 3, 0x0FFF, RAM}, {8, 3, 0x1040, RAM}, {8, 3, 0xF7FF, RAM},
    {8, 3, 0xF800, EEPROM},
    // bootstrap mode: boot ROM on every chip
    {1, 2, 0xBF00, ROM}, {1, 2, 0xBFFF, ROM}, {1, 2, 0xBEFF, NONE}, {1, 2, 0xC000, NONE},
    {2, 2, 0xBF00, ROM}, {3, 2, 0xBF00, ROM}, {4, 2, 0xBFFF, ROM}, {5, 2, 0xBF00, ROM},
    {6, 2, 0xBF00, ROM}, {7, 2, 0xBF00, ROM}, {8, 2, 0xBF00, ROM}, {8, 2, 0xBEFF, NONE},
    {5, 2, 0x0200, NONE}, {5, 2, 0xD000, ROM},
};

// Adds nothing to MachineTest; it only gives these tests a suite name of their own.
class MemoryMapTest : public MachineTest {};

// Nothing resets the map between probes, so each rebuild must also undo the one before. Address
// 0x0200 is RAM for chip 2 in mode 3, for example, and must be NONE again once chip 4 in mode 1 is
// built.
TEST_F(MemoryMapTest, EveryChipAndModeMatchesTheTables) {
  for (const Probe& p : probes) {
    simulation.chip = static_cast<uint8_t>(p.chip);
    simulation.mode = static_cast<uint8_t>(p.mode);
    // Chip and mode must be set before this call, because class_of sees only the map that it
    // builds.
    set_memory_map();
    // std::hex comes after the chip and the mode in the message, so only the address is printed in
    // hexadecimal.
    EXPECT_STREQ(name(class_of(p.address)), name(p.expected))
        << "chip " << p.chip << " mode " << p.mode << " address $" << std::hex << p.address;
  }
}

// Checks all 64 register addresses and all 64 top addresses in each of the 24 combinations, where
// the probe table only samples them. ASSERT ends the test at the first wrong address instead of
// reporting each one.
TEST_F(MemoryMapTest, RegisterBlockAndVectorsOnEveryChip) {
  for (int chip = 1; chip <= 8; ++chip) {
    for (int mode = 1; mode <= 3; ++mode) {
      simulation.chip = static_cast<uint8_t>(chip);
      simulation.mode = static_cast<uint8_t>(mode);
      set_memory_map();
      for (uint32_t a = 0x1000; a <= 0x103F; ++a) ASSERT_EQ(class_of(static_cast<uint16_t>(a)), RAM);
      // The counter is wider than an address on purpose: a uint16_t would wrap from 0xFFFF to 0
      // and the loop would never end.
      for (uint32_t a = 0xFFC0; a <= 0xFFFF; ++a) ASSERT_EQ(class_of(static_cast<uint16_t>(a)), ROM);
    }
  }
}

// Chip 9 is one past the last chip. The map must still hold the register block and the vectors,
// with no RAM at 0 and no ROM at 0xD000.
TEST_F(MemoryMapTest, ChipOutsideTheRangeGetsOnlyRegistersAndVectors) {
  simulation.chip = 9;
  set_memory_map();
  EXPECT_EQ(class_of(0x0000), NONE);
  EXPECT_EQ(class_of(0x1000), RAM);
  EXPECT_EQ(class_of(0xFFFE), ROM);
  EXPECT_EQ(class_of(0xD000), NONE);
}

// The marked addresses change class during the 24 rebuilds: 0x0100, for instance, is RAM on chip 1
// and unmapped on chip 8 in mode 1. Marks and bytes must survive even while their address is
// unmapped.
TEST_F(MemoryMapTest, RebuildKeepsMarksAndImage) {
  map_ptr[0x0100].breakpoint = 1;
  map_ptr[0xE000].watchpoint = 1;
  emul_ptr[0xE000] = 0x86;
  emul_ptr[0x0200] = 0x55;
  for (int chip = 1; chip <= 8; ++chip) {
    simulation.chip = static_cast<uint8_t>(chip);
    for (int mode = 1; mode <= 3; ++mode) {
      simulation.mode = static_cast<uint8_t>(mode);
      set_memory_map();
    }
  }
  EXPECT_EQ(map_ptr[0x0100].breakpoint, 1);
  EXPECT_EQ(map_ptr[0xE000].watchpoint, 1);
  EXPECT_EQ(emul_ptr[0xE000], 0x86);
  EXPECT_EQ(emul_ptr[0x0200], 0x55);
}

// The counterpart of the rebuild test: set_memory_emul drops both kinds of mark, yet leaves the
// stored byte alone and the address mapped as RAM.
TEST_F(MemoryMapTest, SetMemoryEmulClearsMarksButNotMemory) {
  map_ptr[0x0100].breakpoint = 1;
  map_ptr[0x0100].watchpoint = 1;
  emul_ptr[0x0100] = 0x42;
  set_memory_emul();
  EXPECT_EQ(map_ptr[0x0100].breakpoint, 0);
  EXPECT_EQ(map_ptr[0x0100].watchpoint, 0);
  EXPECT_EQ(emul_ptr[0x0100], 0x42);
  EXPECT_EQ(class_of(0x0100), RAM);
}

TEST_F(MemoryMapTest, ChipDefaults) {
  current.PC = 0x1234;
  current.CCR.all = 0xFF;
  current.CYCLES = 99;
  set_chip_defaults();
  EXPECT_EQ(current.PC, 0);
  EXPECT_EQ(current.CCR.all, 0x50);
  EXPECT_EQ(current.initlo, 0x1000);
  EXPECT_EQ(current.CYCLES, 0u);
  EXPECT_EQ(simulation.chip, 5);
  EXPECT_EQ(simulation.mode, 1);
  EXPECT_EQ(simulation.crystal_freq, 2);
}

}  // namespace
