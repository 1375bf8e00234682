// zorbu-run's command line: the options of a run and how they are parsed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sim/sci_link.h"

// The program's name in its messages.
constexpr const char* RUNNER_NAME = "zorbu-run";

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
  SciLinkOptions sci;  // --sci-in, --sci-out: the SCI switched on and linked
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

// The --help text.
const char* run_usage();

// Parses the command line (argv[0] is the program name). false with a
// message in `error` on bad usage.
bool parse_run_options(int argc, const char* const* argv, RunOptions& options, std::string& error);

// Parses a number in decimal, 0x.. or $.. hexadecimal, at most `max`.
bool parse_number(const char* text, uint64_t max, uint64_t& value);
