// Where a loaded program starts: its reset vector, when the load sets it.
// Shared by zorbu's command-line load and zorbu-run.
#pragma once
#include <cstdint>
#include <functional>

// The address a reset takes its vector from: $FFFE, or $BFFE in bootstrap
// mode, as HPRIO chooses.
uint16_t reset_vector_address();

// After a load: whether it set the reset vector, and its value into `start`.
// The image holds zero there before a load, so a nonzero vector was loaded;
// a zero one may have been loaded or not, which `load_again`, the same load
// made over $FF there, tells apart.
bool reset_vector_loaded(const std::function<void()>& load_again, uint16_t& start);

// zorbu PROGRAM: the program loaded after the title box as F2 loads it,
// started at its reset vector when it sets one, otherwise at the PC asked
// for in the start PC box. A file that cannot be read shows error 1.
void load_startup_program(const char* path);
