// zorbu-run: the simulator without a screen. Loads an S19 program as the
// interactive loader does, runs it through the same core, memory and
// peripheral code until a stop address, a halt, a limit or a warning, and
// reports the final state.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

enum class Pin : uint8_t { irq, xirq, reset };

// Raise a pin's flag once the run has counted `cycle` cycles.
struct PinEvent {
  uint64_t cycle;
  Pin pin;
};

struct DumpRange {
  uint16_t address;
  uint32_t length;  // 1 to 65536; wraps past $FFFF
};

constexpr uint64_t DEFAULT_MAX_INSTRUCTIONS = 100'000'000;

struct RunOptions {
  std::string program;
  bool pc_given = false;
  uint16_t pc = 0;
  // The settings defaults of the interactive program: MC68HC711E9, single
  // chip, 8 MHz, no port replacement unit.
  uint8_t chip = 5;
  uint8_t mode = 1;
  uint8_t crystal_freq = 2;
  bool pru = false;
  std::string ports;  // a saved port set to link the ports from, as "load ports" does
  uint64_t max_cycles = UINT64_MAX;
  uint64_t max_instructions = DEFAULT_MAX_INSTRUCTIONS;
  std::vector<uint16_t> until;
  bool stop_on_warning = false;
  std::vector<PinEvent> events;
  bool json = false;
  std::vector<DumpRange> dumps;
  bool trace = false;
  std::string trace_path;  // "-" for the output stream
  bool help = false;
};

enum class StopReason : uint8_t {
  none,              // still running (internal)
  until,             // the next instruction is at a stop address
  stop,              // STOP, and no interrupt left that can end it
  wait,              // WAI, and no interrupt left that can end it
  max_instructions,  // the instruction limit was reached
  max_cycles,        // the cycle limit was reached
  warning,           // a warning, with --stop-on-warning
};

struct RunResult {
  StopReason reason = StopReason::none;
  uint64_t instructions = 0;  // dispatcher steps, halted ones included
  uint64_t elapsed_cycles = 0;  // cycles counted by this run, across resets
  uint64_t warnings = 0;
};

// Exit statuses.
enum : int { RUN_OK = 0, RUN_LIMIT = 1, RUN_USAGE = 2, RUN_WARNING = 3 };

// "until", "stop", "wait", "max-instructions", "max-cycles", "warning".
const char* stop_reason_name(StopReason reason);
int exit_status(StopReason reason);

// The --help text.
const char* run_usage();

// Parses the command line (argv[0] is the program name). false with a
// message in `error` on bad usage.
bool parse_run_options(int argc, const char* const* argv, RunOptions& options, std::string& error);

// Parses a number in decimal, 0x.. or $.. hexadecimal, at most `max`.
bool parse_number(const char* text, uint64_t max, uint64_t& value);

// Start-up with the options' chip, mode, crystal and PRU, then the load reset,
// the S1 records of the program, and the start PC. false with a message on
// `err` (naming the file) when the program cannot be loaded or has no start.
bool load_program(const RunOptions& options, FILE* err);

// Runs the loaded program. Warnings go to `err`; with a non-null `trace`,
// one line per executed instruction goes there.
RunResult run_loaded(const RunOptions& options, FILE* trace, FILE* err);

// One trace line, without its newline: cycles before, PC, the code window's
// text of the instruction, and A, B, X, Y, SP, CCR after it.
// Returns the length written into `out` (TRACE_LINE_SIZE bytes).
constexpr size_t TRACE_LINE_SIZE = 128;
int format_trace_line(char* out, uint32_t cycles_before, uint16_t pc, const char* text);

// The final state: key=value lines, or one JSON object with --json.
void print_final_state(const RunOptions& options, const RunResult& result, FILE* out);

// The whole program: parse, load, run, report. Returns the exit status.
int headless_main(int argc, const char* const* argv, FILE* out, FILE* err);
