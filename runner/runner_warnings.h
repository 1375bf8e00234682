// zorbu-run's warnings: each one on the error stream with the cycle count and
// the address of the instruction that raised it, the first thousand shown and
// the rest counted; with --stop-on-warning the first one stops the run.
#pragma once
#include <cstdint>
#include <cstdio>

// What the warning handler needs to know about the step in progress.
struct WarningState {
  FILE* err = nullptr;
  bool stop_on_warning = false;
  bool each_shown = true;   // each warning on `err`; otherwise only counted
  bool muted = false;       // the trace's disassembly reads are not the program's
  bool stop_now = false;    // a warning asked the run to stop
  uint64_t count = 0;
  // (The instruction in progress and its cycles before it: step_start.)
};
extern WarningState warning_state;

// Starts counting afresh and installs the runner's warning handler; warnings
// go to `err` (none shown for nullptr).
void install_runner_warnings(FILE* err, bool stop_on_warning);
// --warnings count and none: the warnings are counted, none of them shown.
void show_each_warning(bool shown);
// --warnings count: the run's total on `err`, as "zorbu-run: N warnings".
void print_warning_total(FILE* err);
// Puts the default handler back.
void remove_runner_warnings();
