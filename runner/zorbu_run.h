// zorbu-run: the simulator without a screen. Loads an S19 program as the
// interactive loader does, runs it through the same core, memory and
// peripheral code until a stop address, a halt, a limit or a warning, and
// reports the final state. One file for each job, in runner/:
//   runner_options  the command line        run_policy      when the run stops
//   runner_load     start-up and the load   runner_trace    the trace lines
//   runner_warnings the warnings            runner_report   the final state,
//                                                           key=value or JSON
//   runner_profile  the counts per symbol
// and machine/chip_names for the variants' names.
#pragma once
#include <cstdio>

#include "runner/runner_load.h"
#include "runner/runner_options.h"
#include "runner/runner_profile.h"
#include "runner/runner_report.h"
#include "runner/run_policy.h"
#include "runner/runner_trace.h"

// The whole program: parse, load, run, report. Returns the exit status. A
// program named "-" is read from `in`.
int headless_main(int argc, const char* const* argv, FILE* out, FILE* err, FILE* in = stdin);
