// zorbu-run's load: the start-up with the chosen chip, mode, crystal and
// port replacement unit, the interactive loader's reset and records, and the
// start address.
#pragma once
#include <cstdio>

#include "sim/runner_options.h"

// Start-up with the options' chip, mode, crystal and PRU, then the load reset,
// the S1 records of the program, and the start PC: --pc, or the reset vector
// the program sets. false with a message on `err` (naming the file) when the
// program cannot be loaded or has no start.
bool load_program(const RunOptions& options, FILE* err);
