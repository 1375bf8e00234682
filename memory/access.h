// The data path of the simulated program: every operand and data access of
// an instruction, the interrupt stacking and the output-compare pin write.
// Outside the register block the memory map decides (RAM read and written,
// ROM and EEPROM read only, nothing reads as 0 with WARN_NO_MEMORY); inside
// it each register's row of register_table (memory/registers.h) gives the side
// effect. Problems are reported through raise_warning (memory/warnings.h)
// and the access then goes on. Everything that must see the image without
// side effects uses emul_ptr or register_byte instead.
#pragma once
#include <cstdint>

#include "core/types.h"
#include "memory/memory.h"
#include "memory/registers.h"
#include "memory/warnings.h"


inline uint8_t memread(uint16_t address);
inline void memwrite(uint16_t address, uint8_t value);

// Everything but plain RAM, ROM and EEPROM outside the register block, out
// of line (the register block, missing memory, a refused or watched write).
[[gnu::noinline]] uint8_t memread_other(uint16_t address);
[[gnu::noinline]] void memwrite_other(uint16_t address, uint8_t value);

// The PORTA bits that take their values from outside (a port A input file):
// the pin rule of PACTL (DDRA7, DDRA3, I4/O5) and OC1M.
uint8_t porta_input_mask();

// The common access inline: memory that is there, outside the register
// block, which the memory map marks as RAM and as MAP_REGISTERS, so that
// the map byte alone tells.
//
// Whether a read of `address` through memread has no side effect: RAM, ROM
// or EEPROM (RAM1, RAM2 or both) outside the register block.
[[gnu::always_inline]] inline bool plain_read(uint16_t address) {
  const unsigned kind = map_bits(address) & (MAP_RAM1 | MAP_RAM2 | MAP_REGISTERS);
  return kind - 1u < (MAP_RAM1 | MAP_RAM2);
}
// The map bits of a byte whose write only stores it: RAM (RAM1 alone),
// neither watched nor listed, outside the register block.
constexpr uint8_t PLAIN_WRITE_BITS = MAP_RAM1 | MAP_RAM2 | MAP_WATCHPOINT | MAP_LISTED | MAP_REGISTERS;
// Whether a write through memwrite only stores its byte: RAM, unwatched,
// unlisted, outside the register block.
[[gnu::always_inline]] inline bool plain_write(uint16_t address) {
  return (map_bits(address) & PLAIN_WRITE_BITS) == MAP_RAM1;
}

// Called by memwrite for a write to a byte marked MAP_LISTED, before the
// write: the run that marked it lists that line again. Set by that run.
extern void (*listed_byte_written)(uint16_t address);

[[gnu::always_inline]] inline uint8_t memread(uint16_t address) {
  if (plain_read(address)) [[likely]] return emul_ptr[address];
  return memread_other(address);
}

[[gnu::always_inline]] inline void memwrite(uint16_t address, uint8_t value) {
  if (plain_write(address)) [[likely]] {
    emul_ptr[address] = value;
    return;
  }
  memwrite_other(address, value);
}

// Whether reading `count` addresses from `address` on through memread has no
// side effect at all: RAM, ROM or EEPROM outside the register block (no
// register action, no warning). The disassembly of an instruction there
// depends on its bytes and its address alone.
inline bool plain_memory(uint16_t address, int count) {
  for (int i = 0; i < count; ++i)
    if (!plain_read(static_cast<uint16_t>(address + i))) return false;
  return true;
}
