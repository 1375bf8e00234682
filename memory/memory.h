// The 64 KiB memory image, the per-address memory map, the chip variants and
// operating modes.
#pragma once
#include <cstdint>

#include "core/types.h"

// One attribute byte per address.
struct MEMORY_MAP {
  uint8_t ram1 : 1;        // with ram2 clear: RAM; with ram2 set: ROM
  uint8_t ram2 : 1;        // alone: EEPROM
  uint8_t breakpoint : 1;
  uint8_t watchpoint : 1;
  uint8_t listed : 1;      // only during a fast run: a byte of a RAM line it lists without looking
  uint8_t registers : 1;   // the register block (marked RAM too)
  uint8_t unused : 2;
};
static_assert(sizeof(MEMORY_MAP) == 1);

enum : uint8_t {
  MAP_RAM1 = 0x01,
  MAP_RAM2 = 0x02,
  MAP_BREAKPOINT = 0x04,
  MAP_WATCHPOINT = 0x08,
  MAP_LISTED = 0x10,
  MAP_REGISTERS = 0x20
};

struct SIMULATION {
  uint8_t chip;                   // 1..8, see chip_names
  uint8_t mode;                   // 1 single chip, 2 bootstrap, 3 expanded
  uint8_t only_s19;               // nonzero: disassemble after loads and steps
  uint8_t crystal_freq;           // 1 = 4 MHz, 2 = 8 MHz, 3 = 0.477 us cycle
  uint8_t port_replacement_unit;  // nonzero: PRU installed
};
static_assert(sizeof(SIMULATION) == 5);

enum : uint8_t { MODE_SINGLE_CHIP = 1, MODE_BOOTSTRAP = 2, MODE_EXPANDED = 3 };

extern SIMULATION simulation;

// The memory image and the memory map, 65,536 entries each. The image is the
// side-effect-free accessor for opcode and vector fetches, the loader, the
// dialogs and the windows; the simulated program's data goes through
// memread/memwrite (memory/access.h).
extern uint8_t* emul_ptr;
extern MEMORY_MAP* map_ptr;

// "MC68HC11E0" ... "MC68HC811E2", index 1..8 (index 0 is empty).
extern const char* const chip_names[9];

inline uint8_t map_bits(uint16_t address) {
  return *reinterpret_cast<const uint8_t*>(&map_ptr[address]);
}

void set_simulation_defaults();  // 5, 1, 1, 2, 0
void set_chip_defaults();        // processor registers to their defaults
void memory_setup();             // allocate image and map once, then clear them
void set_memory_emul();          // clear marks, reset the register block
void set_memory_map();           // rebuild ram1/ram2 for chip and mode
// The ram1/ram2 bits that set_memory_map gives a chip and mode, without the
// marks, into `classes` (65,536 bytes); the live map is not touched.
void memory_classes(uint8_t chip, uint8_t mode, uint8_t* classes);

// The image's 16-bit big-endian word at a, wrapping at $FFFF.
inline uint16_t peek_word(uint16_t a) {
  return static_cast<uint16_t>(emul_ptr[a] << 8 | emul_ptr[static_cast<uint16_t>(a + 1)]);
}
