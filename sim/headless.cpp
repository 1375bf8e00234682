#include "sim/headless.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "periph/ports.h"
#include "sim/port_set.h"
#include "sim/sci_link.h"

namespace {

// Whether the trace's path names a file the run reads or writes already: the
// program, the port set, or a linked port file. Writing the trace there would
// destroy it.
const char* trace_clash(const RunOptions& options) {
  struct stat trace;
  if (stat(options.trace_path.c_str(), &trace) != 0) return nullptr;  // a new file: no clash
  auto same = [&](const struct stat& other) { return other.st_dev == trace.st_dev && other.st_ino == trace.st_ino; };
  struct stat other;
  if (stat(options.program.c_str(), &other) == 0 && same(other)) return "the program";
  if (!options.ports.empty() && stat(options.ports.c_str(), &other) == 0 && same(other)) return "the port set";
  for (const std::string& sci : {options.sci.in, options.sci.out})
    if (!sci.empty() && sci != "-" && stat(sci.c_str(), &other) == 0 && same(other)) return "a serial line file";
  for (const PORT_INFO* p : all_port_records)
    for (FILE* f : {p->input, p->output})
      if (f && fstat(fileno(f), &other) == 0 && same(other)) return "a linked port file";
  return nullptr;
}

}  // namespace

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

  if (!load_program(options, err)) return RUN_USAGE;
  // The links come after the load, whose start-up resets the port records.
  if (!options.ports.empty() && !load_port_set(options.ports.c_str())) {
    std::fprintf(err, "%s: cannot open port set '%s': %s\n", RUNNER_NAME, options.ports.c_str(),
                 std::strerror(errno));
    return RUN_USAGE;
  }
  // The SCI's links come after the load too, whose reset starts the SCI afresh.
  std::string sci_error;
  if (!sci_link_open(options.sci, SciLinkMode::headless, out, sci_error)) {
    std::fprintf(err, "%s: %s\n", RUNNER_NAME, sci_error.c_str());
    close_all_port_files();
    return RUN_USAGE;
  }

  // The trace is opened (and so emptied) only once everything else is in
  // place, and never over a file the run needs.
  FILE* trace = nullptr;
  bool own_trace = false;
  if (options.trace) {
    if (options.trace_path == "-") {
      trace = out;
    } else if (const char* clash = trace_clash(options)) {
      std::fprintf(err, "%s: the trace file '%s' is %s; choose another name\n", RUNNER_NAME,
                   options.trace_path.c_str(), clash);
      close_all_port_files();
      sci_link_close(sci_error);
      return RUN_USAGE;
    } else {
      trace = std::fopen(options.trace_path.c_str(), "w");
      if (!trace) {
        std::fprintf(err, "%s: cannot open trace file '%s': %s\n", RUNNER_NAME, options.trace_path.c_str(),
                     std::strerror(errno));
        close_all_port_files();
        sci_link_close(sci_error);
        return RUN_USAGE;
      }
      own_trace = true;
      std::setvbuf(trace, nullptr, _IOFBF, 1 << 20);
    }
  }

  RunResult result = run_loaded(options, trace, err);
  close_all_port_files();  // every line written out before the report
  const bool sci_written = sci_link_close(sci_error);
  if (!sci_written) std::fprintf(err, "%s: %s\n", RUNNER_NAME, sci_error.c_str());
  if (result.reason != StopReason::trace_failed && own_trace) {
    // The last lines go out at the close.
    const bool failed = std::ferror(trace) != 0;
    errno = 0;
    if (std::fclose(trace) != 0 || failed) {
      result.reason = StopReason::trace_failed;
      result.trace_errno = errno ? errno : EIO;
    }
    own_trace = false;
  }
  if (result.reason == StopReason::trace_failed) {
    if (own_trace) std::fclose(trace);
    if (options.trace_path == "-") {
      std::fprintf(err, "%s: cannot write the trace to standard output: %s\n", RUNNER_NAME,
                   std::strerror(result.trace_errno));
    } else {
      std::fprintf(err, "%s: cannot write trace file '%s': %s\n", RUNNER_NAME, options.trace_path.c_str(),
                   std::strerror(result.trace_errno));
    }
    return RUN_USAGE;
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
  return sci_written ? exit_status(result.reason) : RUN_USAGE;
}
