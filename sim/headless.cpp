#include "sim/headless.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "periph/ports.h"
#include "sim/port_set.h"
#include "sim/sci_link.h"

int headless_main(int argc, const char* const* argv, FILE* out, FILE* err) {
  RunOptions options;
  std::string error;
  if (!parse_run_options(argc, argv, options, error)) {
    std::fprintf(err, "%s: %s\nTry '%s --help'.\n", RUNNER_NAME, error.c_str(), RUNNER_NAME);
    return RUN_USAGE;
  }
  if (options.help) {
    std::fputs(run_usage(), out);
    return RUN_OK;
  }

  FILE* trace = nullptr;
  bool own_trace = false;
  if (options.trace) {
    if (options.trace_path == "-") {
      trace = out;
    } else {
      trace = std::fopen(options.trace_path.c_str(), "w");
      if (!trace) {
        std::fprintf(err, "%s: cannot open trace file '%s': %s\n", RUNNER_NAME, options.trace_path.c_str(),
                     std::strerror(errno));
        return RUN_USAGE;
      }
      own_trace = true;
      std::setvbuf(trace, nullptr, _IOFBF, 1 << 20);
    }
  }

  if (!load_program(options, err)) {
    if (own_trace) std::fclose(trace);
    return RUN_USAGE;
  }
  // The links come after the load, whose start-up resets the port records.
  if (!options.ports.empty() && !load_port_set(options.ports.c_str())) {
    std::fprintf(err, "%s: cannot open port set '%s': %s\n", RUNNER_NAME, options.ports.c_str(),
                 std::strerror(errno));
    if (own_trace) std::fclose(trace);
    return RUN_USAGE;
  }
  // The SCI's links come after the load too, whose reset starts the SCI afresh.
  std::string sci_error;
  if (!sci_link_open(options.sci, SciLinkMode::headless, out, sci_error)) {
    std::fprintf(err, "%s: %s\n", RUNNER_NAME, sci_error.c_str());
    close_all_port_files();
    if (own_trace) std::fclose(trace);
    return RUN_USAGE;
  }
  const RunResult result = run_loaded(options, trace, err);
  close_all_port_files();  // every line written out before the report
  const bool sci_written = sci_link_close(sci_error);
  if (!sci_written) std::fprintf(err, "%s: %s\n", RUNNER_NAME, sci_error.c_str());
  bool trace_written = true;
  if (own_trace) {
    trace_written = !std::ferror(trace);
    trace_written = std::fclose(trace) == 0 && trace_written;
    if (!trace_written)
      std::fprintf(err, "%s: cannot write trace file '%s': %s\n", RUNNER_NAME, options.trace_path.c_str(),
                   std::strerror(errno));
  }
  // With the SCI's bytes on standard output, the final state goes to the
  // error stream, so that the two never mix.
  FILE* report = options.sci.out == "-" ? err : out;
  print_final_state(options, result, report);
  std::fflush(report);
  std::fflush(out);
  if (std::ferror(out)) {
    std::fprintf(err, "%s: cannot write to standard output\n", RUNNER_NAME);
    return RUN_USAGE;
  }
  return trace_written && sci_written ? exit_status(result.reason) : RUN_USAGE;
}
