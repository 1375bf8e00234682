// zorbu-run's load: the start-up with the chosen chip, mode, crystal and
// port replacement unit, the interactive loader's reset and the records of
// every program in turn, the start address, and then the pokes and register
// values of the command line.
#pragma once
#include <cstdio>
#include <string>

#include "sim/runner_options.h"

// Start-up with the options' chip, mode, crystal and PRU, then the load
// reset, the S1 records of the programs in order, and the start PC: --pc, or
// the reset vector the programs set. false with a message in `failure`
// (naming the file) when a program cannot be loaded or there is no start.
// Notes about the files that do not stop the run go to `err`.
bool load_program(const RunOptions& options, FILE* err, std::string& failure);

// The command line's --poke bytes (straight into the image, as the memory
// dialog writes them) and --set register values, in that order.
void apply_pokes_and_sets(const RunOptions& options);
