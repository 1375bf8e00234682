// zorbu-run's load: the start-up with the chosen chip, mode, crystal and
// port replacement unit, the interactive loader's reset and the records of
// every program in turn, the start address, and then the pokes and register
// values of the command line.
#pragma once
#include <cstdio>
#include <string>

#include "runner/runner_options.h"

// Start-up with the options' chip, mode, crystal and PRU, then the load
// reset and the S1 records of the programs in order ("-" read from `in`),
// and the start PC: --pc, or none yet when --set gives one, or the reset
// vector the programs set, or the last program's S9 address. false with a
// message in `failure` (naming the file) when a program cannot be loaded or
// there is no start. Notes about programs that load (bad checksums, records
// outside memory) go to `err`, and the run goes on. A program is read as
// ELF or as S-records by its content. program_symbols becomes the symbols
// of --symbols FILE (which must read: else a failure), or those every
// program brings (an ELF file's own, an S19's NAME.sym or NAME.map), all
// of them together.
bool load_program(const RunOptions& options, FILE* err, std::string& failure, FILE* in = stdin);

// The command line's --poke bytes (straight into the image, as the memory
// dialog writes them) and --set register values, in that order.
void apply_pokes_and_sets(const RunOptions& options);
