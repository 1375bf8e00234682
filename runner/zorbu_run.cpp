#include "runner/zorbu_run.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "core/cpu.h"
#include "machine/symbols.h"
#include "periph/port_files.h"
#include "periph/ports.h"
#include "machine/port_links.h"
#include "machine/port_set.h"
#include "machine/sci_link.h"
#include "runner/runner_warnings.h"
#include "base/session_files.h"

namespace {

// A write that fails on the way (a port output, the SCI output): said at
// once, and the run stops after the instruction that made it.
std::vector<std::string> output_failures;
FILE* failure_stream = stderr;

void on_output_failure(const std::string& message) {
  output_failures.push_back(message);
  std::fprintf(failure_stream, "%s: %s\n", RUNNER_NAME, escape_controls(message).c_str());
  std::fflush(failure_stream);
  warning_state.stop_now = true;
}

// A run that cannot start or finish: the message on the error stream and,
// with --json, as one JSON object on the output stream. Returns the status.
int fail(bool json, const std::string& message, FILE* out, FILE* err, bool usage = false) {
  std::fprintf(err, "%s: %s\n", RUNNER_NAME, escape_controls(message).c_str());
  if (usage) std::fprintf(err, "Try '%s --help'.\n", RUNNER_NAME);
  if (json) {
    print_failure_json(RUN_USAGE, message, out);
    std::fflush(out);
  }
  return RUN_USAGE;
}

}  // namespace

int headless_main(int argc, const char* const* argv, FILE* out, FILE* err, FILE* in) {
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

  forget_all_session_files();
  output_failures.clear();
  failure_stream = err;
  output_failure_handler() = on_output_failure;
  // The session's files are this run's only.
  struct SessionEnd {
    ~SessionEnd() {
      output_failure_handler() = nullptr;
      forget_all_session_files();
    }
  } session_end;
  if (!load_program(options, err, error, in)) return fail(json, error, out, err);
  // Names in address options are the loaded programs' symbols.
  if (!resolve_address_names(options, program_symbols, error)) return fail(json, error, out, err, true);
  if (!options.pc_symbol.empty()) current.PC = options.pc;
  // The links come after the load, whose start-up resets the port records.
  std::vector<std::string> notes;
  if (!options.ports.empty()) {
    remember_session_path(options.ports.c_str(), "the port set '" + options.ports + "'");
    PortSetReport report;
    if (!load_port_set(options.ports.c_str(), &report))
      return fail(json, "cannot open port set '" + options.ports + "': " + open_reason(report.error), out, err);
    if (report.clash) {
      close_all_port_files();
      for (const std::string& link : report.links)
        if (link.find("choose another name") != std::string::npos) return fail(json, link, out, err);
    }
    // A link that cannot be made is said, and the run goes on without it.
    for (const std::string& link : report.links) {
      std::fprintf(err, "%s: %s\n", RUNNER_NAME, escape_controls(link).c_str());
      notes.push_back(link);
    }
  }
  // --port over the set's links, in the order given.
  if (!apply_port_links(options.port_links, error)) {
    close_all_port_files();
    return fail(json, error, out, err);
  }
  // The SCI's links come after the load too, whose reset starts the SCI afresh.
  std::string sci_error;
  if (!sci_link_open(options.sci, SciLinkMode::headless, out, sci_error)) {
    close_all_port_files();
    return fail(json, sci_error, out, err);
  }
  // The exercise's inputs and registers, over what the load left.
  apply_pokes_and_sets(options);

  // The trace is opened (and so emptied) only once everything else is in
  // place, and never over a file the run needs.
  FILE* trace = nullptr;
  bool own_trace = false;
  if (options.trace) {
    if (options.trace_path == "-") {
      trace = out;
    } else if (const SessionFile* clash = session_clash(options.trace_path.c_str())) {
      const std::string message = "the trace file '" + options.trace_path + "' is " + clash->what + "; choose another name";
      close_all_port_files();
      sci_link_close(sci_error);
      return fail(json, message, out, err);
    } else {
      trace = open_output_stream(options.trace_path.c_str(), "w");
      if (!trace) {
        const std::string reason = std::strerror(errno);
        close_all_port_files();
        sci_link_close(sci_error);
        return fail(json, "cannot open trace file '" + options.trace_path + "': " + reason, out, err);
      }
      own_trace = true;
      remember_session_fd(fileno(trace), "the trace file '" + options.trace_path + "'");
      std::setvbuf(trace, nullptr, _IOFBF, 1 << 20);
    }
  }
  // The profile's file likewise, written once the run is over.
  FILE* profile = nullptr;
  if (options.profile) {
    const SessionFile* clash = options.profile_path == "-" ? nullptr : session_clash(options.profile_path.c_str());
    if (options.profile_path == "-") {
      profile = out;
    } else if (!clash) {
      profile = open_output_stream(options.profile_path.c_str(), "w");
    }
    if (!profile) {
      const std::string reason = clash ? "" : std::strerror(errno);
      close_all_port_files();
      sci_link_close(sci_error);
      if (own_trace) std::fclose(trace);
      return fail(json,
                  clash ? "the profile file '" + options.profile_path + "' is " + clash->what + "; choose another name"
                        : "cannot open profile file '" + options.profile_path + "': " + reason,
                  out, err);
    }
  }

  RunResult result = run_loaded(options, trace, err);
  if (options.warnings == WarningsShown::count) print_warning_total(err);
  const size_t failed_on_the_way = output_failures.size();
  close_all_port_files();  // every line written out before the report
  const bool sci_written = sci_link_close(sci_error);
  if (!output_failures.empty() && result.reason != StopReason::trace_failed) result.reason = StopReason::output_failed;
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
    // The run stopped at the first line that could not be written: no
    // final state, as for a run that could not start.
    if (own_trace) std::fclose(trace);
    if (profile && profile != out) std::fclose(profile);
    if (!sci_written && failed_on_the_way == output_failures.size())
      std::fprintf(err, "%s: %s\n", RUNNER_NAME, escape_controls(sci_error).c_str());
    const std::string reason = std::strerror(result.trace_errno);
    return fail(json,
                options.trace_path == "-" ? "cannot write the trace to standard output: " + reason
                                          : "cannot write trace file '" + options.trace_path + "': " + reason,
                out, err);
  }
  // Output of the SCI that could not be written fails the run; the final
  // state is still reported (with --json in the same object, with the status
  // and the message).
  // A write that failed on the way was said when it failed (the SCI output's
  // close reports it once more unless it was).
  if (!sci_written && output_failures.empty()) {
    std::fprintf(err, "%s: %s\n", RUNNER_NAME, escape_controls(sci_error).c_str());
    output_failures.push_back(sci_error);
  }
  std::string failure = output_failures.empty() ? "" : output_failures.front();
  // The profile, before the final state (on standard output, lines first and
  // the final state after them, as with the trace); one that cannot be
  // written fails the run the same way.
  if (profile) {
    errno = 0;
    bool written = write_profile(profile, result.profile);
    written = (profile == out ? std::fflush(out) == 0 : std::fclose(profile) == 0) && written;
    if (!written) {
      const std::string reason = std::strerror(errno ? errno : EIO);
      const std::string message = options.profile_path == "-"
                                      ? "cannot write the profile to standard output: " + reason
                                      : "cannot write profile file '" + options.profile_path + "': " + reason;
      std::fprintf(err, "%s: %s\n", RUNNER_NAME, escape_controls(message).c_str());
      if (failure.empty()) failure = message;
    }
  }
  // With the SCI's bytes on standard output, the final state goes to the
  // error stream, so that the two never mix.
  FILE* report = options.sci.out == "-" ? err : out;
  print_final_state(options, result, report, failure, notes);
  std::fflush(report);
  std::fflush(out);
  if (std::ferror(out)) {
    std::fprintf(err, "%s: cannot write to standard output\n", RUNNER_NAME);
    return RUN_USAGE;
  }
  return failure.empty() ? exit_status(result.reason) : RUN_USAGE;
}
