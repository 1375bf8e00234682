/*
 * Turns a warning into a count, a line on the error stream and, if asked, a request to stop, which
 * is left in warning_state for the run to see. Installing resets that state, so show_each_warning
 * has an effect only when called afterwards.
 */
#include "runner/runner_warnings.h"

#include <string>

#include "core/step.h"
#include "memory/warnings.h"
#include "runner/runner_options.h"
#include "machine/warning_texts.h"

WarningState warning_state;

namespace {

// Warnings shown on the error stream before the rest are only counted.
constexpr uint64_t WARNINGS_SHOWN = 1000;

void runner_warning(int code) {
  events.error_occurred = TRUE;
  WarningState& w = warning_state;
  if (w.muted) return;
  ++w.count;
  // Decided before the returns below, so that a run showing no warnings can still be stopped by
  // one.
  if (w.stop_on_warning) w.stop_now = true;
  if (!w.err || !w.each_shown) return;
  // The count already includes this warning: the 1000th is still shown, the 1001st prints the
  // notice instead, and later ones print nothing.
  if (w.count <= WARNINGS_SHOWN) {
    const std::string text = warning_line(code);
    std::fprintf(w.err, "%s: cycles=%u PC=$%04X %s (warning %d)\n", RUNNER_NAME, step_start.cycles, step_start.pc,
                 text.empty() ? "WARNING: (no text)" : text.c_str(), code);
  } else if (w.count == WARNINGS_SHOWN + 1) {
    std::fprintf(w.err, "%s: more warnings follow; they are counted, not shown\n", RUNNER_NAME);
  }
}

}  // namespace

void install_runner_warnings(FILE* err, bool stop_on_warning) {
  warning_state = WarningState{};
  warning_state.err = err;
  warning_state.stop_on_warning = stop_on_warning;
  set_warning_handler(runner_warning);
}

void remove_runner_warnings() { set_warning_handler(nullptr); }

void show_each_warning(bool shown) { warning_state.each_shown = shown; }

void print_warning_total(FILE* err) {
  const uint64_t n = warning_state.count;
  std::fprintf(err, "%s: %llu warning%s\n", RUNNER_NAME, static_cast<unsigned long long>(n), n == 1 ? "" : "s");
}
