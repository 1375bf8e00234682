// The data path of the simulated program: every operand and data access of
// an instruction, the interrupt stacking and the output-compare pin write.
#pragma once
#include <cstdint>

#include "core/types.h"

extern BOOLEAN watch_modified;  // raised by a write to a watched address

uint8_t memread(uint16_t address);
void memwrite(uint16_t address, uint8_t value);
