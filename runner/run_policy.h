// zorbu-run's run policy: the program runs through the same dispatcher as a
// step of the code window, until a stop address, a STOP or WAI that nothing
// can end any more, a limit or a warning; pins are raised at their cycles.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

#include "runner/runner_options.h"
#include "runner/runner_profile.h"

enum class StopReason : uint8_t {
  none,              // still running (internal)
  until,             // the next instruction is at a stop address
  stop,              // STOP, and no interrupt left that can end it
  wait,              // WAI, and no interrupt left that can end it
  max_instructions,  // the instruction limit was reached
  max_cycles,        // the cycle limit was reached
  warning,           // a warning, with --stop-on-warning
  swi,               // the next instruction is an SWI, with --stop-on-swi
  trace_failed,      // a trace line could not be written
  sci_idle,          // the SCI's input all read and the line quiet, with --stop-on-sci-idle
  output_failed,     // a port or SCI output could not be written
};

// With --stop-on-sci-idle: the character times the line must stay quiet
// after the program has read the last byte of its input.
constexpr uint32_t SCI_IDLE_CHARACTERS = 100;

struct RunResult {
  StopReason reason = StopReason::none;
  uint64_t instructions = 0;  // dispatcher steps, halted ones included
  uint64_t elapsed_cycles = 0;  // cycles counted by this run, across resets
  // The processor's cycle count and elapsed microseconds since its last reset
  // (or the load), in full: current.CYCLES and current.us are these modulo
  // 2^32 (the register window's view), which wrap after 2^32 cycles.
  uint64_t cycles = 0;
  uint64_t us = 0;
  uint64_t warnings = 0;
  int trace_errno = 0;  // with trace_failed: why the write failed
  std::vector<ProfileLine> profile;  // with --profile: the stretches that ran
};

// Exit statuses.
enum : int { RUN_OK = 0, RUN_LIMIT = 1, RUN_USAGE = 2, RUN_WARNING = 3 };

// "until", "stop", "wait", "max-instructions", "max-cycles", "warning",
// "trace-failed", "output-failed", "swi", "sci-idle".
const char* stop_reason_name(StopReason reason);
int exit_status(StopReason reason);

// Runs the loaded program. Warnings go to `err`; with a non-null `trace`,
// one line per executed instruction goes there, and the run stops at the
// first line that cannot be written (trace_failed). With --profile the
// steps are counted in the stretches of `program_symbols`.
RunResult run_loaded(const RunOptions& options, FILE* trace, FILE* err);
