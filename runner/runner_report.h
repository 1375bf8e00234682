// zorbu-run's report of the final state: key=value lines, or one JSON
// object with --json, each with the memory dumps asked for.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "runner/runner_options.h"
#include "runner/run_policy.h"

// A `failure` of a run that went to its end (a trace or SCI output that
// could not be written) makes the JSON object's status 2 and adds it as the
// "message"; the key=value lines leave it to the error stream. `notes`
// (links of the port set that could not be made) go into the JSON object
// as "notes", an array of strings, when there are any.
void print_final_state(const RunOptions& options, const RunResult& result, FILE* out,
                       const std::string& failure = "", const std::vector<std::string>& notes = {});

// With --json, a run that cannot start or finish: one object with its exit
// status and the message ({"stop":"error","status":2,"message":"..."}).
void print_failure_json(int status, const std::string& message, FILE* out);
