// Stepping, continuous runs and the code window trace.
#pragma once
#include <cstdint>

void execute_line();
void fastrun(uint8_t animated);
void decode_line(uint16_t address);
