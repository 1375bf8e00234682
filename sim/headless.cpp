#include "sim/headless.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "core/cpu.h"
#include "memory/memory.h"
#include "memory/registers.h"
#include "memory/warnings.h"
#include "periph/interrupts.h"
#include "periph/ports.h"
#include "periph/timer.h"
#include "sim/code_buffer.h"
#include "sim/loader.h"
#include "sim/port_set.h"
#include "sim/state.h"
#include "ui/warning_texts.h"

namespace {

constexpr const char* PROGRAM_NAME = "zorbu-run";

// Warnings shown on the error stream before the rest are only counted.
constexpr uint64_t WARNINGS_SHOWN = 1000;

// The code buffer line that receives the trace's disassembly.
constexpr uint16_t TRACE_CODE_LINE = 0;

// One byte per address: nonzero where the run stops before executing.
uint8_t until_table[0x10000];

// What the warning handler needs to know about the step in progress.
struct WarningState {
  FILE* err = nullptr;
  bool stop_on_warning = false;
  bool muted = false;       // the trace's disassembly reads are not the program's
  bool stop_now = false;    // a warning asked the run to stop
  uint64_t count = 0;
  uint16_t step_pc = 0;     // address of the instruction in progress
  uint32_t step_cycles = 0; // cycle count before it
};
WarningState warning_state;

void headless_warning(int code) {
  error_occurred = TRUE;
  WarningState& w = warning_state;
  if (w.muted) return;
  ++w.count;
  if (w.stop_on_warning) w.stop_now = true;
  if (!w.err) return;
  if (w.count <= WARNINGS_SHOWN) {
    const std::string text = warning_line(code);
    std::fprintf(w.err, "%s: cycles=%u PC=$%04X %s (warning %d)\n", PROGRAM_NAME, w.step_cycles,
                 w.step_pc, text.empty() ? "WARNING: (no text)" : text.c_str(), code);
  } else if (w.count == WARNINGS_SHOWN + 1) {
    std::fprintf(w.err, "%s: more warnings follow; they are counted, not shown\n", PROGRAM_NAME);
  }
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] >= 'a' && a[i] <= 'z' ? a[i] - 32 : a[i];
    const char y = b[i] >= 'a' && b[i] <= 'z' ? b[i] - 32 : b[i];
    if (x != y) return false;
  }
  return true;
}

// "MC68HC711E9", "68HC711E9" or "711E9", in either case; the MC68HC11 parts
// also by their suffix alone ("E9").
int chip_by_name(std::string_view name) {
  for (int chip = 1; chip <= 8; ++chip) {
    const std::string_view full = chip_names[chip];
    if (equal_ignoring_case(name, full) || equal_ignoring_case(name, full.substr(2)) ||
        equal_ignoring_case(name, full.substr(6)))
      return chip;
    if (full.substr(0, 8) == "MC68HC11" && equal_ignoring_case(name, full.substr(8))) return chip;
  }
  return 0;
}

// The reset vector's address, chosen as a reset would choose it.
uint16_t reset_vector_address() { return vector_address(0xFFFE, register_byte(HPRIO)); }

bool halted() { return (stop_processing_flag | waiting_for_interrupt) != 0; }

// ---- the run ----

struct Run {
  uint64_t max_instructions;
  uint64_t max_cycles;
  std::vector<PinEvent> events;  // in cycle order
  size_t next = 0;               // first event not raised
  uint64_t next_event = UINT64_MAX;
  uint64_t cycle_check = UINT64_MAX;  // the smaller of max_cycles and next_event
  uint64_t steps = 0;
  uint64_t total = 0;  // cycles counted by this run
  FILE* trace = nullptr;
};

void update_next_event(Run& r) {
  r.next_event = r.next < r.events.size() ? r.events[r.next].cycle : UINT64_MAX;
  r.cycle_check = std::min(r.max_cycles, r.next_event);
}

void raise_pin(Pin pin) {
  switch (pin) {
    case Pin::irq: interrupt_flags.irq = 1; break;
    case Pin::xirq: interrupt_flags.xirq = 1; break;
    case Pin::reset: interrupt_flags.reset = 1; break;
  }
}

// Raises every event whose cycle has come.
void raise_due_events(Run& r) {
  while (r.next < r.events.size() && r.events[r.next].cycle <= r.total) raise_pin(r.events[r.next++].pin);
  update_next_event(r);
}

// Raises the earliest events that are still to come, whatever the count.
void raise_next_events(Run& r) {
  const uint64_t cycle = r.events[r.next].cycle;
  while (r.next < r.events.size() && r.events[r.next].cycle == cycle) raise_pin(r.events[r.next++].pin);
  update_next_event(r);
}

// Disassembles the instruction at the PC into the trace's code line, as the
// code window's decode after a step does. Reads made for the text are not the
// program's: they neither warn nor count as errors.
void decode_for_trace() {
  const BOOLEAN error_before = error_occurred;
  warning_state.muted = true;
  instruct_flag = DISASSEMBLE;
  instruct_mem = current.PC;
  instruct_loc = TRACE_CODE_LINE;
  call_instruction();
  warning_state.muted = false;
  error_occurred = error_before;
}

// One dispatcher step. `Checked` is for steps that may perform a reset, which
// sets the count back to 0 and adds no cycles of its own.
// `steps` and `total` are the run's counts, which the run loop keeps in
// locals of its own between its slower paths.
template <bool Trace, bool Checked>
inline void step(Run& r, uint64_t& steps, uint64_t& total) {
  const uint16_t pc = current.PC;
  const uint32_t cycles = current.CYCLES;
  warning_state.step_pc = pc;
  warning_state.step_cycles = cycles;
  bool executes = true;
  bool resetting = false;
  if constexpr (Checked) resetting = interrupt_flags.reset;
  if constexpr (Trace) executes = !interrupt_flags.reset && !halted();
  instruct_flag = EXECUTE;
  instruct_mem = pc;
  call_instruction();
  ++steps;
  if (!resetting) total += static_cast<uint32_t>(current.CYCLES - cycles);
  if constexpr (Trace) {
    if (executes) {
      char line[TRACE_LINE_SIZE];
      const int n = format_trace_line(line, cycles, pc, code_array[TRACE_CODE_LINE]);
      line[n] = '\n';
      std::fwrite(line, 1, static_cast<size_t>(n) + 1, r.trace);
    }
    decode_for_trace();
  }
}

template <bool Trace, bool Checked>
inline void step(Run& r) {
  step<Trace, Checked>(r, r.steps, r.total);
}

// Whether an interrupt source inside the chip could still end a WAI: the I
// bit is clear and a timer or pulse-accumulator interrupt is enabled.
bool internal_source_can_end_wait() {
  if (current.CCR.I) return false;
  return register_byte(TMSK1) != 0 || (register_byte(TMSK2) & TMSK2_FLAG_ENABLES) != 0;
}

// Runs while the processor is stopped or waiting. STOP halts the clock, so
// only a pin can end it: the events still to come are raised at once, in
// order, until one ends it or none is left. While WAI waits the clock runs
// (a cycle a step), so the pin events come at their own cycles; a wait that
// neither an enabled internal source nor a pin event to come can end ends
// the run.
template <bool Trace>
StopReason run_halted(Run& r) {
  while (halted()) {
    if (r.steps >= r.max_instructions) return StopReason::max_instructions;
    if (r.total >= r.max_cycles) return StopReason::max_cycles;
    if (r.total >= r.next_event) raise_due_events(r);
    const bool resetting = interrupt_flags.reset;
    const uint32_t before = current.CYCLES;
    step<Trace, true>(r);
    if (warning_state.stop_now) return StopReason::warning;
    if (resetting || !halted()) continue;
    if (stop_processing_flag) {
      if (current.CYCLES != before) continue;
      if (r.next >= r.events.size()) return StopReason::stop;
      raise_next_events(r);
    } else if (r.next >= r.events.size() && !internal_source_can_end_wait()) {
      return StopReason::wait;
    }
  }
  return StopReason::none;
}

// The per-step path: the instruction limit, one compare against the next
// cycle that matters (the cycle limit or a pin event), the step, and the
// checks after it: a warning that stops the run, a halted processor, a stop
// address. The counts live in locals, so they stay in registers across the
// dispatcher call; the slower paths get them through the Run and hand them
// back.
template <bool Trace>
StopReason run_loop(Run& r) {
  uint64_t steps = r.steps;
  uint64_t total = r.total;
  uint64_t cycle_check = r.cycle_check;
  const uint64_t max_instructions = r.max_instructions;
  StopReason reason = StopReason::none;
  for (;;) {
    if (steps >= max_instructions) {
      reason = StopReason::max_instructions;
      break;
    }
    if (total >= cycle_check) {
      if (total >= r.max_cycles) {
        reason = StopReason::max_cycles;
        break;
      }
      r.total = total;
      raise_due_events(r);
      cycle_check = r.cycle_check;
      step<Trace, true>(r, steps, total);
    } else {
      step<Trace, false>(r, steps, total);
    }
    if (warning_state.stop_now) [[unlikely]] {
      reason = StopReason::warning;
      break;
    }
    if (halted()) [[unlikely]] {
      r.steps = steps;
      r.total = total;
      reason = run_halted<Trace>(r);
      steps = r.steps;
      total = r.total;
      cycle_check = r.cycle_check;
      if (reason != StopReason::none) break;
    }
    if (until_table[current.PC]) [[unlikely]] {
      reason = StopReason::until;
      break;
    }
  }
  r.steps = steps;
  r.total = total;
  return reason;
}

// ---- command line ----

bool take_value(int argc, const char* const* argv, int& i, std::string_view option, const char*& inline_value,
                const char*& value, std::string& error) {
  if (inline_value) {
    value = inline_value;
    return true;
  }
  if (i + 1 >= argc) {
    error = std::string(option) + " needs a value";
    return false;
  }
  value = argv[++i];
  return true;
}

bool number_option(std::string_view option, const char* text, uint64_t max, uint64_t& value, std::string& error) {
  if (parse_number(text, max, value)) return true;
  error = std::string(option) + ": '" + text + "' is not a number";
  if (max != UINT64_MAX) error += " from 0 to " + std::to_string(max);
  error += " (decimal, 0x.. or $..)";
  return false;
}

bool address_option(std::string_view option, const char* text, uint16_t& address, std::string& error) {
  uint64_t value;
  if (parse_number(text, 0xFFFF, value)) {
    address = static_cast<uint16_t>(value);
    return true;
  }
  error = std::string(option) + ": '" + text + "' is not an address ($0000 to $FFFF, decimal, 0x.. or $..)";
  return false;
}

void put_json_string(FILE* out, const char* text) {
  std::fputc('"', out);
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
    if (*c == '"' || *c == '\\') {
      std::fputc('\\', out);
      std::fputc(*c, out);
    } else if (*c < 0x20) {
      std::fprintf(out, "\\u%04x", *c);
    } else {
      std::fputc(*c, out);
    }
  }
  std::fputc('"', out);
}

}  // namespace

const char* stop_reason_name(StopReason reason) {
  switch (reason) {
    case StopReason::none: return "none";
    case StopReason::until: return "until";
    case StopReason::stop: return "stop";
    case StopReason::wait: return "wait";
    case StopReason::max_instructions: return "max-instructions";
    case StopReason::max_cycles: return "max-cycles";
    case StopReason::warning: return "warning";
  }
  return "none";
}

int exit_status(StopReason reason) {
  switch (reason) {
    case StopReason::until:
    case StopReason::stop:
    case StopReason::wait: return RUN_OK;
    case StopReason::max_instructions:
    case StopReason::max_cycles: return RUN_LIMIT;
    case StopReason::warning: return RUN_WARNING;
    case StopReason::none: break;
  }
  return RUN_USAGE;
}

const char* run_usage() {
  return "Usage: zorbu-run [options] PROGRAM.s19\n"
         "Runs an MC68HC11 program without a screen and prints its final state.\n"
         "Numbers are decimal, or hexadecimal as 0x.. or $.. (quote $ in a shell).\n"
         "\n"
         "Machine:\n"
         "  --pc ADDR              start address (default: the reset vector in the image)\n"
         "  --chip N|NAME          1..8 or a variant name: MC68HC11E0 MC68HC11E1 MC68HC11E8\n"
         "                         MC68HC11E9 MC68HC711E9 MC68HC11E20 MC68HC711E20\n"
         "                         MC68HC811E2 (also without MC68HC, e.g. 711E9, or E9 for\n"
         "                         an MC68HC11 part); default 5 (MC68HC711E9)\n"
         "  --mode MODE            single, bootstrap or expanded (default single)\n"
         "  --crystal 4|8          crystal in MHz (default 8)\n"
         "  --pru                  a port replacement unit is fitted\n"
         "  --ports FILE           link the ports to files from a saved port set\n"
         "                         (as the Options menu's \"load ports\" does)\n"
         "Stopping:\n"
         "  --until ADDR           stop before executing ADDR, like a breakpoint (repeatable)\n"
         "  --max-instructions N   stop after N instructions (default 100000000)\n"
         "  --max-cycles N         stop once N cycles have been counted (default: no limit)\n"
         "  --stop-on-warning      stop after the first instruction that raises a warning\n"
         "Pins:\n"
         "  --irq-at N             raise IRQ when the run has counted N cycles (repeatable)\n"
         "  --xirq-at N            raise XIRQ likewise (repeatable)\n"
         "  --reset-at N           raise RESET likewise (repeatable)\n"
         "Output:\n"
         "  --json                 the final state as one JSON object\n"
         "  --dump ADDR:LEN        also print LEN bytes of memory from ADDR (repeatable)\n"
         "  --trace FILE           one line per executed instruction to FILE (- for stdout)\n"
         "  --help                 this text\n"
         "\n"
         "Exit status: 0 stop address reached, or STOP/WAI that nothing can end;\n"
         "1 instruction or cycle limit reached; 2 bad usage or unreadable program;\n"
         "3 warning raised with --stop-on-warning.\n";
}

bool parse_number(const char* text, uint64_t max, uint64_t& value) {
  if (!text) return false;
  unsigned base = 10;
  const char* p = text;
  if (*p == '$') {
    base = 16;
    ++p;
  } else if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  }
  if (!*p) return false;
  uint64_t v = 0;
  for (; *p; ++p) {
    unsigned digit;
    if (*p >= '0' && *p <= '9') digit = static_cast<unsigned>(*p - '0');
    else if (base == 16 && *p >= 'a' && *p <= 'f') digit = static_cast<unsigned>(*p - 'a' + 10);
    else if (base == 16 && *p >= 'A' && *p <= 'F') digit = static_cast<unsigned>(*p - 'A' + 10);
    else return false;
    if (digit > max || v > (max - digit) / base) return false;
    v = v * base + digit;
  }
  value = v;
  return true;
}

bool parse_run_options(int argc, const char* const* argv, RunOptions& o, std::string& error) {
  o = RunOptions{};
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (options_done || arg[0] != '-' || std::strcmp(arg, "-") == 0) {
      if (!o.program.empty()) {
        error = std::string("more than one program given ('") + o.program + "' and '" + arg + "')";
        return false;
      }
      o.program = arg;
      continue;
    }
    if (std::strcmp(arg, "--") == 0) {
      options_done = true;
      continue;
    }
    // --option=value or --option value
    std::string name = arg;
    const char* inline_value = nullptr;
    const size_t eq = name.find('=');
    if (eq != std::string::npos) {
      inline_value = arg + eq + 1;
      name.resize(eq);
    }
    const char* v = nullptr;
    auto value = [&]() { return take_value(argc, argv, i, name, inline_value, v, error); };
    auto flag = [&]() {
      if (!inline_value) return true;
      error = name + " takes no value";
      return false;
    };
    uint64_t n;
    if (name == "--help" || name == "-h") {
      if (!flag()) return false;
      o.help = true;
    } else if (name == "--pc") {
      if (!value() || !address_option(name, v, o.pc, error)) return false;
      o.pc_given = true;
    } else if (name == "--chip") {
      if (!value()) return false;
      if (parse_number(v, 8, n) && n >= 1) {
        o.chip = static_cast<uint8_t>(n);
      } else if (int chip = chip_by_name(v)) {
        o.chip = static_cast<uint8_t>(chip);
      } else {
        error = std::string("--chip: '") + v + "' is not 1 to 8 or a variant name (see --help)";
        return false;
      }
    } else if (name == "--mode") {
      if (!value()) return false;
      if (equal_ignoring_case(v, "single")) o.mode = MODE_SINGLE_CHIP;
      else if (equal_ignoring_case(v, "bootstrap")) o.mode = MODE_BOOTSTRAP;
      else if (equal_ignoring_case(v, "expanded")) o.mode = MODE_EXPANDED;
      else {
        error = std::string("--mode: '") + v + "' is not single, bootstrap or expanded";
        return false;
      }
    } else if (name == "--crystal") {
      if (!value()) return false;
      if (std::strcmp(v, "4") == 0) o.crystal_freq = 1;
      else if (std::strcmp(v, "8") == 0) o.crystal_freq = 2;
      else {
        error = std::string("--crystal: '") + v + "' is not 4 or 8 (MHz)";
        return false;
      }
    } else if (name == "--pru") {
      if (!flag()) return false;
      o.pru = true;
    } else if (name == "--ports") {
      if (!value()) return false;
      if (!*v) {
        error = "--ports needs a file name";
        return false;
      }
      o.ports = v;
    } else if (name == "--max-cycles") {
      if (!value() || !number_option(name, v, UINT64_MAX, o.max_cycles, error)) return false;
    } else if (name == "--max-instructions") {
      if (!value() || !number_option(name, v, UINT64_MAX, o.max_instructions, error)) return false;
    } else if (name == "--until") {
      uint16_t address;
      if (!value() || !address_option(name, v, address, error)) return false;
      o.until.push_back(address);
    } else if (name == "--stop-on-warning") {
      if (!flag()) return false;
      o.stop_on_warning = true;
    } else if (name == "--irq-at" || name == "--xirq-at" || name == "--reset-at") {
      if (!value() || !number_option(name, v, UINT64_MAX, n, error)) return false;
      const Pin pin = name == "--irq-at" ? Pin::irq : name == "--xirq-at" ? Pin::xirq : Pin::reset;
      o.events.push_back({n, pin});
    } else if (name == "--json") {
      if (!flag()) return false;
      o.json = true;
    } else if (name == "--dump") {
      if (!value()) return false;
      const std::string text = v;
      const size_t colon = text.find(':');
      uint16_t address;
      if (colon == std::string::npos) {
        error = "--dump: '" + text + "' is not ADDR:LEN";
        return false;
      }
      if (!address_option(name, text.substr(0, colon).c_str(), address, error)) return false;
      const std::string length = text.substr(colon + 1);
      if (!parse_number(length.c_str(), 0x10000, n) || n == 0) {
        error = "--dump: '" + length + "' is not a length from 1 to 65536";
        return false;
      }
      o.dumps.push_back({address, static_cast<uint32_t>(n)});
    } else if (name == "--trace") {
      if (!value()) return false;
      if (!*v) {
        error = "--trace needs a file name (or - for standard output)";
        return false;
      }
      o.trace = true;
      o.trace_path = v;
    } else {
      error = "unknown option '" + name + "'";
      return false;
    }
  }
  if (o.help) return true;
  if (o.program.empty()) {
    error = "no program given";
    return false;
  }
  return true;
}

bool load_program(const RunOptions& o, FILE* err) {
  reset_all_records();
  // The start-up again with the chosen settings, as the interactive program
  // starts after reading its settings file.
  simulation.chip = o.chip;
  simulation.mode = o.mode;
  simulation.crystal_freq = o.crystal_freq;
  simulation.port_replacement_unit = o.pru ? 1 : 0;
  build_machine();

  // The load itself, as the interactive loader does it.
  reset_for_load();
  const char* path = o.program.c_str();
  struct stat info;
  if (stat(path, &info) == 0 && S_ISDIR(info.st_mode)) {
    std::fprintf(err, "%s: cannot read program '%s': it is a directory\n", PROGRAM_NAME, path);
    return false;
  }
  if (!read_s19_file(path)) {
    // The loader only says that it failed; the system says why.
    errno = 0;
    FILE* probe = std::fopen(path, "r");
    const int e = probe ? 0 : errno;
    if (probe) std::fclose(probe);
    std::fprintf(err, "%s: cannot open program '%s': %s\n", PROGRAM_NAME, path,
                 e ? std::strerror(e) : "unreadable");
    return false;
  }

  if (o.pc_given) {
    current.PC = o.pc;
    return true;
  }
  // The reset vector, if the program sets it. The image is zero there before
  // the load, so a nonzero vector was loaded; a zero one may be loaded or
  // not, which a second reading with $FF there tells apart.
  const uint16_t vector = reset_vector_address();
  const uint16_t low = static_cast<uint16_t>(vector + 1);
  bool set = emul_ptr[vector] != 0 || emul_ptr[low] != 0;
  if (!set) {
    emul_ptr[vector] = emul_ptr[low] = 0xFF;
    read_s19_file(path);
    set = emul_ptr[vector] == 0 && emul_ptr[low] == 0;
    if (!set) emul_ptr[vector] = emul_ptr[low] = 0;
  }
  if (!set) {
    std::fprintf(err,
                 "%s: program '%s' does not set the reset vector at $%04X-$%04X; give the start address with "
                 "--pc\n",
                 PROGRAM_NAME, path, vector, low);
    return false;
  }
  current.PC = peek_word(vector);
  return true;
}

RunResult run_loaded(const RunOptions& o, FILE* trace, FILE* err) {
  std::memset(until_table, 0, sizeof until_table);
  for (uint16_t address : o.until) until_table[address] = 1;

  warning_state = WarningState{};
  warning_state.err = err;
  warning_state.stop_on_warning = o.stop_on_warning;
  set_warning_handler(headless_warning);

  Run r;
  r.max_instructions = o.max_instructions;
  r.max_cycles = o.max_cycles;
  r.events = o.events;
  std::stable_sort(r.events.begin(), r.events.end(),
                   [](const PinEvent& a, const PinEvent& b) { return a.cycle < b.cycle; });
  update_next_event(r);
  r.trace = trace;

  RunResult result;
  if (trace) {
    decode_for_trace();
    result.reason = run_loop<true>(r);
    std::fflush(trace);
  } else {
    result.reason = run_loop<false>(r);
  }
  set_warning_handler(nullptr);
  result.instructions = r.steps;
  result.elapsed_cycles = r.total;
  result.warnings = warning_state.count;
  return result;
}

int format_trace_line(char* out, uint32_t cycles_before, uint16_t pc, const char* text) {
  const int n = std::snprintf(out, TRACE_LINE_SIZE, "%10u  $%4.4X %-29s  A=%02X B=%02X X=%04X Y=%04X SP=%04X CCR=%02X",
                              cycles_before, pc, text, current.ACCA.all, current.ACCB.all, current.INX, current.INY,
                              current.SP, current.CCR.all);
  return std::clamp(n, 0, static_cast<int>(TRACE_LINE_SIZE) - 2);
}

void print_final_state(const RunOptions& o, const RunResult& r, FILE* out) {
  const unsigned a = current.ACCA.all, b = current.ACCB.all;
  const unsigned d = a << 8 | b;
  if (o.json) {
    std::fprintf(out, "{\"stop\":\"%s\",\"status\":%d,\"PC\":%u,\"A\":%u,\"B\":%u,\"D\":%u,\"X\":%u,\"Y\":%u,"
                      "\"SP\":%u,\"CCR\":%u,\"cycles\":%u,\"us\":%u,\"instructions\":%llu,\"warnings\":%llu",
                 stop_reason_name(r.reason), exit_status(r.reason), current.PC, a, b, d, current.INX, current.INY,
                 current.SP, current.CCR.all, current.CYCLES, current.us,
                 static_cast<unsigned long long>(r.instructions), static_cast<unsigned long long>(r.warnings));
    std::fputs(",\"program\":", out);
    put_json_string(out, o.program.c_str());
    std::fputs(",\"dumps\":[", out);
    for (size_t i = 0; i < o.dumps.size(); ++i) {
      const DumpRange& range = o.dumps[i];
      std::fprintf(out, "%s{\"address\":%u,\"length\":%u,\"bytes\":[", i ? "," : "", range.address, range.length);
      for (uint32_t k = 0; k < range.length; ++k)
        std::fprintf(out, "%s%u", k ? "," : "", emul_ptr[static_cast<uint16_t>(range.address + k)]);
      std::fputs("]}", out);
    }
    std::fputs("]}\n", out);
    return;
  }
  std::fprintf(out, "PC=$%04X\nA=$%02X\nB=$%02X\nD=$%04X\nX=$%04X\nY=$%04X\nSP=$%04X\nCCR=$%02X\n", current.PC, a,
               b, d, current.INX, current.INY, current.SP, current.CCR.all);
  std::fprintf(out, "cycles=%u\nus=%u\ninstructions=%llu\nwarnings=%llu\nstop=%s\n", current.CYCLES, current.us,
               static_cast<unsigned long long>(r.instructions), static_cast<unsigned long long>(r.warnings),
               stop_reason_name(r.reason));
  for (const DumpRange& range : o.dumps) {
    for (uint32_t k = 0; k < range.length; k += 16) {
      const uint16_t start = static_cast<uint16_t>(range.address + k);
      std::fprintf(out, "mem[$%04X]=", start);
      const uint32_t n = std::min<uint32_t>(16, range.length - k);
      for (uint32_t j = 0; j < n; ++j)
        std::fprintf(out, j ? " %02X" : "%02X", emul_ptr[static_cast<uint16_t>(start + j)]);
      std::fputc('\n', out);
    }
  }
}

int headless_main(int argc, const char* const* argv, FILE* out, FILE* err) {
  RunOptions options;
  std::string error;
  if (!parse_run_options(argc, argv, options, error)) {
    std::fprintf(err, "%s: %s\nTry '%s --help'.\n", PROGRAM_NAME, error.c_str(), PROGRAM_NAME);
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
        std::fprintf(err, "%s: cannot open trace file '%s': %s\n", PROGRAM_NAME, options.trace_path.c_str(),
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
    std::fprintf(err, "%s: cannot open port set '%s': %s\n", PROGRAM_NAME, options.ports.c_str(),
                 std::strerror(errno));
    if (own_trace) std::fclose(trace);
    return RUN_USAGE;
  }
  const RunResult result = run_loaded(options, trace, err);
  close_all_port_files();  // every line written out before the report
  bool trace_written = true;
  if (own_trace) {
    trace_written = !std::ferror(trace);
    trace_written = std::fclose(trace) == 0 && trace_written;
    if (!trace_written)
      std::fprintf(err, "%s: cannot write trace file '%s': %s\n", PROGRAM_NAME, options.trace_path.c_str(),
                   std::strerror(errno));
  }
  print_final_state(options, result, out);
  std::fflush(out);
  if (std::ferror(out)) {
    std::fprintf(err, "%s: cannot write to standard output\n", PROGRAM_NAME);
    return RUN_USAGE;
  }
  return trace_written ? exit_status(result.reason) : RUN_USAGE;
}
