#include "sim/headless.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "periph/ports.h"
#include "sim/port_set.h"
#include "sim/sci_link.h"

namespace {

// A run that cannot start or finish: the message on the error stream and,
// with --json, as one JSON object on the output stream. Returns the status.
int fail(bool json, const std::string& message, FILE* out, FILE* err, bool usage = false) {
  std::fprintf(err, "%s: %s\n", RUNNER_NAME, message.c_str());
  if (usage) std::fprintf(err, "Try '%s --help'.\n", RUNNER_NAME);
  if (json) {
    print_failure_json(RUN_USAGE, message, out);
    std::fflush(out);
  }
  return RUN_USAGE;
}

}  // namespace

int headless_main(int argc, const char* const* argv, FILE* out, FILE* err) {
  RunOptions options;
  std::string error;
  if (!parse_run_options(argc, argv, options, error))
    return fail(asks_for_json(argc, argv), error, out, err, true);
  if (options.help) {
    std::fputs(run_usage(), out);
    return RUN_OK;
  }
  if (options.version) {
    std::fprintf(out, "%s %s\n", RUNNER_NAME, ZORBU_VERSION);
    return RUN_OK;
  }
  const bool json = options.json;

  FILE* trace = nullptr;
  bool own_trace = false;
  if (options.trace) {
    if (options.trace_path == "-") {
      trace = out;
    } else {
      trace = std::fopen(options.trace_path.c_str(), "w");
      if (!trace)
        return fail(json, "cannot open trace file '" + options.trace_path + "': " + std::strerror(errno), out, err);
      own_trace = true;
      std::setvbuf(trace, nullptr, _IOFBF, 1 << 20);
    }
  }

  if (!load_program(options, err, error)) {
    if (own_trace) std::fclose(trace);
    return fail(json, error, out, err);
  }
  // The links come after the load, whose start-up resets the port records.
  if (!options.ports.empty() && !load_port_set(options.ports.c_str())) {
    const std::string reason = std::strerror(errno);
    if (own_trace) std::fclose(trace);
    return fail(json, "cannot open port set '" + options.ports + "': " + reason, out, err);
  }
  // The SCI's links come after the load too, whose reset starts the SCI afresh.
  std::string sci_error;
  if (!sci_link_open(options.sci, SciLinkMode::headless, out, sci_error)) {
    close_all_port_files();
    if (own_trace) std::fclose(trace);
    return fail(json, sci_error, out, err);
  }
  apply_pokes_and_sets(options);
  const RunResult result = run_loaded(options, trace, err);
  close_all_port_files();  // every line written out before the report
  // What could not be written out fails the run; the final state is still
  // reported (with --json in the same object, with the status and message).
  std::string failure;
  const auto late_failure = [&](const std::string& message) {
    std::fprintf(err, "%s: %s\n", RUNNER_NAME, message.c_str());
    if (failure.empty()) failure = message;
  };
  if (!sci_link_close(sci_error)) late_failure(sci_error);
  if (own_trace) {
    bool trace_written = !std::ferror(trace);
    trace_written = std::fclose(trace) == 0 && trace_written;
    if (!trace_written) late_failure("cannot write trace file '" + options.trace_path + "': " + std::strerror(errno));
  }
  // With the SCI's bytes on standard output, the final state goes to the
  // error stream, so that the two never mix.
  FILE* report = options.sci.out == "-" ? err : out;
  print_final_state(options, result, report, failure);
  std::fflush(report);
  std::fflush(out);
  if (std::ferror(out)) {
    std::fprintf(err, "%s: cannot write to standard output\n", RUNNER_NAME);
    return RUN_USAGE;
  }
  return failure.empty() ? exit_status(result.reason) : RUN_USAGE;
}
