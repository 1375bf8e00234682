// zorbu-run's report of the final state: key=value lines, or one JSON
// object with --json, each with the memory dumps asked for.
#pragma once
#include <cstdio>

#include "sim/runner_options.h"
#include "sim/runner_run.h"

void print_final_state(const RunOptions& options, const RunResult& result, FILE* out);
