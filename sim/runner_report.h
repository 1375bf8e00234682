// zorbu-run's report of the final state: key=value lines, or one JSON
// object with --json, each with the memory dumps asked for.
#pragma once
#include <cstdio>
#include <string>

#include "sim/runner_options.h"
#include "sim/runner_run.h"

void print_final_state(const RunOptions& options, const RunResult& result, FILE* out);

// With --json, a run that cannot start or finish: one object with its exit
// status and the message ({"stop":"error","status":2,"message":"..."}).
void print_failure_json(int status, const std::string& message, FILE* out);
