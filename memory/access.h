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

#include "core/types.h"

extern BOOLEAN watch_modified;  // raised by a write to a watched address

uint8_t memread(uint16_t address);
void memwrite(uint16_t address, uint8_t value);

// The PORTA bits that take their values from outside (a port A input file):
// the pin rule of PACTL (DDRA7, DDRA3, I4/O5) and OC1M.
uint8_t porta_input_mask();
