// Where a loaded program starts, and zorbu's load of the program named on
// its command line.
#pragma once
#include <cstdint>

// The address a reset takes its vector from: $FFFE, or $BFFE in bootstrap
// mode, as HPRIO chooses.
uint16_t reset_vector_address();

// zorbu PROGRAM: the program loaded after the title box as F2 loads it (the
// notes on the status line, error 1 for a file that cannot be read),
// started at its reset vector when its records set both bytes, otherwise at
// the PC asked for in the start PC box.
void load_startup_program(const char* path);
