/*
 * Turns the argument list into a RunOptions in one pass from left to right. parse_run_options
 * splits each option into a name and an optional inline value, then one if-chain stores the
 * setting, with the helpers fetching and converting values. The first bad argument ends the parse
 * with false and a message, so the options may then be half filled. Checks on the command line as
 * a whole wait until the loop is over, because options and program may come in any order.
 */
#include "sim/runner_options.h"

#include <cstring>
#include <string_view>

#include "memory/memory.h"
#include "sim/chip_names.h"

namespace {

// Picks the inline value if there is one, otherwise the next argument, and moves the caller's i
// onto it so that the loop does not read it again as an option or a program. The next argument is
// taken even if it starts with a dash, which lets "--trace -" work. "--pc=" gives an empty value,
// not a missing one.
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

// On failure value is left as it was, so a default already in the options stays. The message names
// the range only when the limit is below the full 64 bits.
bool number_option(std::string_view option, const char* text, uint64_t max, uint64_t& value, std::string& error) {
  if (parse_number(text, max, value)) return true;
  error = std::string(option) + ": '" + text + "' is not a number";
  if (max != UINT64_MAX) error += " from 0 to " + std::to_string(max);
  error += " (decimal, 0x.. or $..)";
  return false;
}

// Parses into 64 bits first, so that $10000 is refused instead of being cut to $0000.
bool address_option(std::string_view option, const char* text, uint16_t& address, std::string& error) {
  uint64_t value;
  if (parse_number(text, 0xFFFF, value)) {
    address = static_cast<uint16_t>(value);
    return true;
  }
  error = std::string(option) + ": '" + text + "' is not an address ($0000 to $FFFF, decimal, 0x.. or $..)";
  return false;
}

}  // namespace

// RUNNER_SCI_OPTIONS_HELP has to be a string literal, since it is joined to its neighbours at
// compile time. The defaults quoted here are plain text and must be kept in step with the
// initialisers of RunOptions by hand.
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
         RUNNER_SCI_OPTIONS_HELP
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
  // Refuses an empty text and a bare "$" or "0x".
  if (!*p) return false;
  uint64_t v = 0;
  for (; *p; ++p) {
    unsigned digit;
    if (*p >= '0' && *p <= '9') digit = static_cast<unsigned>(*p - '0');
    else if (base == 16 && *p >= 'a' && *p <= 'f') digit = static_cast<unsigned>(*p - 'a' + 10);
    else if (base == 16 && *p >= 'A' && *p <= 'F') digit = static_cast<unsigned>(*p - 'A' + 10);
    else return false;
    // Tests before multiplying, so that v * base + digit can neither pass max nor wrap round. With
    // max 65535 and "65536", v is 6553 at the last digit and (65535 - 6) / 10 is 6552, so it is
    // refused; for "65535" the bound is 6553 and it passes. digit > max comes first because max -
    // digit would otherwise wrap.
    if (digit > max || v > (max - digit) / base) return false;
    v = v * base + digit;
  }
  value = v;
  return true;
}

bool parse_run_options(int argc, const char* const* argv, RunOptions& o, std::string& error) {
  // Starts from the defaults, so nothing from an earlier parse stays, lists included.
  o = RunOptions{};
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // A lone dash counts as a program name, and after "--" so does an argument that starts with a
    // dash.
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
    // Only the first '=' splits: "--trace=a=b" gives the name --trace and the value a=b. The value
    // points into argv, so shortening name does not touch it.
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
      // A number is tried first, with 8 as the limit. "711E9" stops at the E and 0 fails n >= 1,
      // so both go on to the name lookup, whose result 0 means no match.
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
    } else if (name == "--sci-in" || name == "--sci-out") {
      if (!value() || !set_sci_link_path(name, v, o.sci, error)) return false;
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
      // Events are kept in command-line order, not sorted by cycle.
      o.events.push_back({n, pin});
    } else if (name == "--json") {
      if (!flag()) return false;
      o.json = true;
    } else if (name == "--dump") {
      if (!value()) return false;
      const std::string text = v;
      // "$C000:16" splits at index 5 into the address $C000 and the length 16.
      const size_t colon = text.find(':');
      uint16_t address;
      if (colon == std::string::npos) {
        error = "--dump: '" + text + "' is not ADDR:LEN";
        return false;
      }
      if (!address_option(name, text.substr(0, colon).c_str(), address, error)) return false;
      const std::string length = text.substr(colon + 1);
      // 65536 is allowed, one more than a uint16_t holds, so the length is stored in 32 bits.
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
  // Help needs no program, but it is tested only after the loop, so a bad option elsewhere on the
  // line still fails.
  if (o.help) return true;
  if (o.trace && o.trace_path == "-" && o.sci.out == "-") {
    error = "--trace - and --sci-out - cannot both write to standard output";
    return false;
  }
  if (o.program.empty()) {
    error = "no program given";
    return false;
  }
  return true;
}
