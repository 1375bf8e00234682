// zorbu-run's command line: the options of a run and how they are parsed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "machine/command_line.h"
#include "machine/port_links.h"
#include "machine/sci_link.h"
#include "machine/symbols.h"

// The program's name in its messages.
constexpr const char* RUNNER_NAME = "zorbu-run";

enum class Pin : uint8_t { irq, xirq, reset };

// Raise a pin's flag once the run has counted `cycle` cycles.
struct PinEvent {
  uint64_t cycle;
  Pin pin;
};

// An address option may name a symbol: the name is kept as given, in
// `symbol`, and its address is filled in once the programs are loaded
// (resolve_address_names).

struct DumpRange {
  uint16_t address;
  uint32_t length;  // 1 to 65536; wraps past $FFFF
  std::string symbol;
};

// The registers --set can give a value.
enum class SetRegister : uint8_t { PC, SP, A, B, D, X, Y, CCR };

// --set REG=VALUE: the value fits the register (8 bits for A, B and CCR).
struct RegisterSet {
  SetRegister reg;
  uint16_t value;
  std::string symbol;  // PC only
};

// --poke ADDR=HEXBYTES: bytes written into the image from the address on;
// they never run past $FFFF.
struct Poke {
  uint16_t address;
  std::vector<uint8_t> bytes;
  std::string symbol;
};

constexpr uint64_t DEFAULT_MAX_INSTRUCTIONS = 100'000'000;

// --warnings: each warning on the error stream, only their total, or nothing.
enum class WarningsShown : uint8_t { all, count, none };

struct RunOptions {
  // The program files in the order they are loaded; "-" is standard input.
  std::vector<std::string> programs;
  bool pc_given = false;
  uint16_t pc = 0;
  std::string pc_symbol;
  // The settings defaults of the interactive program unless chosen.
  MachineChoice machine;
  std::string ports;  // a saved port set to link the ports from, as "load ports" does
  std::vector<PortLinkChoice> port_links;  // --port, over the set, in order
  WarningsShown warnings = WarningsShown::all;
  std::string symbols;  // --symbols FILE: the program's symbols from FILE; "" each program's own
  SciLinkOptions sci;  // --sci-in, --sci-out: the SCI switched on and linked
  std::vector<RegisterSet> sets;
  std::vector<Poke> pokes;
  uint64_t max_cycles = UINT64_MAX;
  uint64_t max_instructions = DEFAULT_MAX_INSTRUCTIONS;
  std::vector<uint16_t> until;
  std::vector<std::string> until_symbols;  // added to `until` once resolved
  bool stop_on_warning = false;
  bool stop_on_swi = false;
  bool stop_on_sci_idle = false;  // needs --sci-in
  std::vector<PinEvent> events;
  bool json = false;
  std::vector<DumpRange> dumps;
  bool trace = false;
  std::string trace_path;  // "-" for the output stream
  bool profile = false;
  std::string profile_path;  // "-" for the output stream
  bool help = false;
  bool version = false;
};

// The --help text.
const char* run_usage();

// Parses the command line (argv[0] is the program name). false with a
// message in `error` on bad usage.
bool parse_run_options(int argc, const char* const* argv, RunOptions& options, std::string& error);

// The addresses of the symbols that address options name, from `table`
// (the loaded programs' symbols): --pc's into `pc`, --until's appended to
// `until`, those of --dump, --poke and --set PC= into their entries. false
// with a message naming the option when a name is unknown (or a --poke's
// bytes from its symbol would run past $FFFF).
bool resolve_address_names(RunOptions& options, const SymbolTable& table, std::string& error);

// Whether the command line asks for JSON output (a "--json" word before any
// "--"), also when it cannot be parsed: its failure is then reported as JSON.
bool asks_for_json(int argc, const char* const* argv);
