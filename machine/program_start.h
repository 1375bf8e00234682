// Where a loaded program starts.
#pragma once
#include <cstdint>

// The address a reset takes its vector from: $FFFE, or $BFFE in bootstrap
// mode, as HPRIO chooses.
uint16_t reset_vector_address();
