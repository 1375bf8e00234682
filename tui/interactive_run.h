// Stepping, continuous runs and the code window trace.
#pragma once
#include <cstdint>

// The pace of an animated run, in instructions a second (0: as fast as the
// screen draws); zorbu --animate-rate sets it for the session.
constexpr unsigned DEFAULT_ANIMATE_RATE = 10;
extern unsigned animate_rate;

void execute_line();
void fastrun(uint8_t animated);
void decode_line(uint16_t address);
