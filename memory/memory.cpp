#include "memory/memory.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "core/cpu.h"
#include "periph/interrupts.h"
#include "memory/registers.h"
#include "memory/warnings.h"

SIMULATION simulation = {5, 1, 1, 2, 0};
uint8_t* emul_ptr = nullptr;
MEMORY_MAP* map_ptr = nullptr;

const char* const chip_names[9] = {"",           "MC68HC11E0",  "MC68HC11E1",   "MC68HC11E8",
                                   "MC68HC11E9", "MC68HC711E9", "MC68HC11E20", "MC68HC711E20",
                                   "MC68HC811E2"};

void set_simulation_defaults() { simulation = SIMULATION{5, 1, 1, 2, 0}; }

void set_chip_defaults() {
  current.inithi = 0;
  current.initlo = REGISTER_BLOCK;
  current.PC = 0;
  current.SP = 0;
  current.CCR.all = 0x50;  // X and I set
  current.ACCA.all = 0;
  current.ACCB.all = 0;
  current.INX = 0;
  current.INY = 0;
  current.CYCLES = 0;
  current.us = 0;
}

namespace {

uint8_t* raw_map() { return reinterpret_cast<uint8_t*>(map_ptr); }

// Eight words of the map at `m`, each ANDed with `and_mask`, then ORed
// with `or_mask`. (Written out: a loop of eight would be one more test for
// every word in a build that counts the tests, as the fuzzing build does.)
inline void combine64(uint8_t* m, uint64_t and_mask, uint64_t or_mask) {
  uint64_t w[8];
  std::memcpy(w, m, sizeof w);
  w[0] = (w[0] & and_mask) | or_mask;
  w[1] = (w[1] & and_mask) | or_mask;
  w[2] = (w[2] & and_mask) | or_mask;
  w[3] = (w[3] & and_mask) | or_mask;
  w[4] = (w[4] & and_mask) | or_mask;
  w[5] = (w[5] & and_mask) | or_mask;
  w[6] = (w[6] & and_mask) | or_mask;
  w[7] = (w[7] & and_mask) | or_mask;
  std::memcpy(m, w, sizeof w);
}

// Every byte of the 64 KiB map ANDed with `mask`, 64 at a time.
void and_every_byte(uint8_t* m, uint8_t mask) {
  const uint64_t wide = uint64_t{mask} * 0x0101010101010101u;
  for (uint32_t a = 0; a < 0x10000; a += 64) combine64(m + a, wide, 0);
}

void add_bits(uint8_t* m, uint32_t first, uint32_t last, uint8_t bits) {
  uint32_t a = first;
  for (; a <= last && (a & 63) != 0; ++a) m[a] |= bits;
  const uint64_t wide = uint64_t{bits} * 0x0101010101010101u;
  for (; a + 63 <= last; a += 64) combine64(m + a, ~uint64_t{0}, wide);
  for (; a <= last; ++a) m[a] |= bits;
}

struct Range {
  uint32_t first, last;
};

// Adds the ram1 and ram2 bits of a chip and mode to `m`.
void add_memory_classes(uint8_t* m, uint8_t chip, uint8_t mode) {
  add_bits(m, REGISTER_BLOCK, REGISTER_BLOCK + REGISTER_COUNT - 1, MAP_RAM1 | MAP_REGISTERS);  // register block
  add_bits(m, 0xFFC0, 0xFFFF, MAP_RAM1 | MAP_RAM2);  // vector area, read-only

  if (chip < 1 || chip > 8) return;

  // The chip's own memory, whatever the mode.
  static const uint32_t ram_end[9] = {0, 0x01FF, 0x01FF, 0x01FF, 0x01FF, 0x01FF, 0x02FF, 0x02FF, 0x00FF};
  add_bits(m, 0x0000, ram_end[chip], MAP_RAM1);
  if (chip >= 3 && chip <= 7) add_bits(m, 0xD000, 0xFFBF, MAP_RAM1 | MAP_RAM2);
  if (chip == 6 || chip == 7) add_bits(m, 0x9000, 0xAFFF, MAP_RAM1 | MAP_RAM2);
  if (chip == 2 || (chip >= 4 && chip <= 7)) add_bits(m, 0xB600, 0xB7FF, MAP_RAM2);
  if (chip == 8) add_bits(m, 0xF800, 0xFFBF, MAP_RAM2);

  // External RAM in expanded mode; read-only areas stay read-only.
  if (mode == MODE_EXPANDED) {
    static const Range e0[] = {{0x0200, 0xFFBF}};
    static const Range e1[] = {{0x0200, 0x0FFF}, {0x1040, 0xB5FF}, {0xB800, 0xFFBF}};
    static const Range e9[] = {{0x0200, 0x0FFF}, {0x1040, 0xB5FF}, {0xB800, 0xCFFF}};
    static const Range e20[] = {{0x0300, 0x0FFF}, {0x1040, 0x8FFF}, {0xB000, 0xB5FF}, {0xB800, 0xCFFF}};
    static const Range e2[] = {{0x0100, 0x0FFF}, {0x1040, 0xF7FF}};
    const Range* ranges = nullptr;
    int count = 0;
    switch (chip) {
      case 1: ranges = e0; count = 1; break;
      case 2: ranges = e1; count = 3; break;
      case 3: case 4: case 5: ranges = e9; count = 3; break;
      case 6: case 7: ranges = e20; count = 4; break;
      case 8: ranges = e2; count = 2; break;
    }
    for (int i = 0; i < count; ++i) add_bits(m, ranges[i].first, ranges[i].last, MAP_RAM1);
  }

  // Boot ROM in bootstrap mode.
  if (mode == MODE_BOOTSTRAP) add_bits(m, 0xBF00, 0xBFFF, MAP_RAM1 | MAP_RAM2);
}

}  // namespace

void memory_classes(uint8_t chip, uint8_t mode, uint8_t* classes) {
  std::memset(classes, 0, 0x10000);
  add_memory_classes(classes, chip, mode);
}

void set_memory_map() {
  uint8_t* m = raw_map();
  and_every_byte(m, MAP_BREAKPOINT | MAP_WATCHPOINT);
  add_memory_classes(m, simulation.chip, simulation.mode);
}

void set_memory_emul() {
  uint8_t* m = raw_map();
  and_every_byte(m, static_cast<uint8_t>(~(MAP_BREAKPOINT | MAP_WATCHPOINT)));
  set_register_defaults();
}

void memory_setup() {
  if (!emul_ptr) emul_ptr = new (std::nothrow) uint8_t[0x10000];
  if (!emul_ptr) fatal_error(1);
  std::memset(emul_ptr, 0, 0x10000);
  if (!map_ptr) map_ptr = new (std::nothrow) MEMORY_MAP[0x10000];
  if (!map_ptr) fatal_error(1);
  std::memset(static_cast<void*>(map_ptr), 0, 0x10000);
  // set_memory_emul() and set_memory_map() on the cleared map: no marks to
  // clear, only the classes to add.
  set_register_defaults();
  add_memory_classes(raw_map(), simulation.chip, simulation.mode);
}
