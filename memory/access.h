// The data path of the simulated program: every operand and data access of
// an instruction, the interrupt stacking and the output-compare pin write.
// Outside the register block the memory map decides (RAM read and written,
// ROM and EEPROM read only, nothing reads as 0 with warning 1); inside it
// each register's row of register_table (memory/registers.h) gives the side
// effect. Problems are reported through raise_warning (memory/warnings.h)
// and the access then goes on. Everything that must see the image without
// side effects uses emul_ptr or register_byte instead.
#pragma once
#include <cstdint>

#include "core/cpu.h"
#include "core/types.h"
#include "memory/memory.h"

extern BOOLEAN watch_modified;  // raised by a write to a watched address

// The accesses that can warn, touch the register block or see a watchpoint;
// memread and memwrite hand everything but plain RAM traffic to them.
uint8_t memread_slow(uint16_t address);
void memwrite_slow(uint16_t address, uint8_t value);

// Whether `address` lies outside the 64 bytes from the register block base,
// counted modulo 64 KiB. The block itself never wraps past $FFFF, so every
// address this passes is outside it; the others take the full test.
inline bool clear_of_register_block(uint16_t address) {
  return static_cast<uint16_t>(address - current.initlo) >= 0x40;
}

// RAM, ROM and EEPROM reads outside the register block are the image's byte.
inline uint8_t memread(uint16_t address) {
  if (clear_of_register_block(address) && (map_bits(address) & (MAP_RAM1 | MAP_RAM2))) [[likely]]
    return emul_ptr[address];
  return memread_slow(address);
}

// An unwatched RAM byte outside the register block takes the value.
inline void memwrite(uint16_t address, uint8_t value) {
  if (clear_of_register_block(address) &&
      (map_bits(address) & (MAP_RAM1 | MAP_RAM2 | MAP_WATCHPOINT)) == MAP_RAM1) [[likely]] {
    emul_ptr[address] = value;
    return;
  }
  memwrite_slow(address, value);
}
