/*
 * Turns the command line into a RunOptions, or into one error message. parse_run_options walks the
 * words once, hands each option's text to small parsers that check it and store the result, and
 * then tests the combinations that cannot work together. An address given as a symbol cannot be
 * looked up yet, so its name is stored beside a placeholder address of 0. resolve_address_names
 * fills in the real addresses afterwards, and must have run before those addresses are used.
 * Functions that can fail return false with the reason in `error`.
 */
#include "runner/runner_options.h"

#include <cstring>
#include <string_view>

#include "core/format.h"
#include "machine/chip_names.h"

namespace {

// Whether `text` is written as a number (decimal, 0x.. or $..), however large.
bool written_as_number(const char* text) {
  const std::string_view t = text;
  // The prefix both selects the digit set and gets cut off: "$1F" and "0x1F" leave "1F" with hex
  // digits allowed, while "12" is kept whole and takes decimal digits only.
  const bool hex = t.starts_with('$') || t.starts_with("0x") || t.starts_with("0X");
  const std::string_view digits = t.substr(t.starts_with('$') ? 1 : hex ? 2 : 0);
  // A bare "$" or "0x" has no digits left, and neither does an empty text, so none of them counts
  // as a number.
  if (digits.empty()) return false;
  for (char c : digits)
    if (!(c >= '0' && c <= '9') && !(hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))) return false;
  return true;
}

// Parses a number from 0 to `max` and words the error to suit the limit. `option` goes in front of
// the message, so callers pass the option as the user knows it, such as "--set A".
bool number_option(std::string_view option, const char* text, uint64_t max, uint64_t& value, std::string& error) {
  if (parse_number(text, max, value)) return true;
  // Only the full 64-bit range needs this case: 18446744073709551616 is one past the largest count
  // and would otherwise be reported as not being a number. With a smaller `max`, the message below
  // already names the range.
  if (max == UINT64_MAX && written_as_number(text)) {
    // A number, too large for the count: the limit, not "not a number".
    error = std::string(option) + ": '" + text + "' is too large; the largest is " + std::to_string(max);
    return false;
  }
  error = std::string(option) + ": '" + text + "' is not a number";
  // The range is named only where it is a real restriction: for --set A the text gains "from 0 to
  // 255".
  if (max != UINT64_MAX) error += " from 0 to " + std::to_string(max);
  error += " (decimal, 0x.. or $..)";
  return false;
}

// An address, or a symbol's name kept in `symbol` (its address comes once
// the programs are loaded).
bool address_option(std::string_view option, const char* text, uint16_t& address, std::string& symbol,
                    std::string& error) {
  // Names are tried before numbers. `symbol` is written only here and stays untouched when the
  // text is a number, so a caller that reuses a string must clear it first.
  if (names_a_symbol(text)) {
    symbol = text;
    // A placeholder until resolve_address_names writes the symbol's address; a non-empty `symbol`
    // is what marks it as one.
    address = 0;
    return true;
  }
  uint64_t value;
  if (parse_number(text, 0xFFFF, value)) {
    address = static_cast<uint16_t>(value);
    return true;
  }
  error = std::string(option) + ": '" + text +
          "' is not an address ($0000 to $FFFF, decimal, 0x.. or $.., or a symbol)";
  return false;
}

// The --poke bytes from `poke.address` stay below $10000.
bool poke_fits(const Poke& poke, std::string& error) {
  // The sum is made in size_t, so it does not wrap at 16 bits. Two bytes from $FFFE give 0x10000
  // and fit; three give 0x10001 and are refused. apply_pokes_and_sets writes the bytes without a
  // bounds check of its own and relies on this test, made at parsing for a numeric address and in
  // resolve_address_names for a symbol.
  if (poke.address + poke.bytes.size() <= 0x10000) return true;
  char at[8];
  std::snprintf(at, sizeof at, "$%04X", poke.address);
  // For a symbol the message shows both the name and the address it resolved to, since the name
  // alone would not explain the overrun.
  error = "--poke: " + std::to_string(poke.bytes.size()) + " bytes from " +
          (poke.symbol.empty() ? std::string(at) : poke.symbol + " (" + at + ")") + " run past $FFFF";
  return false;
}

// One accepted spelling of a register. Several spellings may lead to the same `reg`, and `max` is
// the largest value the register holds, so 8-bit registers refuse anything above 0xFF.
struct RegisterName {
  const char* name;
  SetRegister reg;
  uint16_t max;
};

// The names of the final report, and those of the register window.
constexpr RegisterName register_names[] = {
    {"PC", SetRegister::PC, 0xFFFF}, {"SP", SetRegister::SP, 0xFFFF},  {"A", SetRegister::A, 0xFF},      {"B", SetRegister::B, 0xFF},
    {"D", SetRegister::D, 0xFFFF},   {"X", SetRegister::X, 0xFFFF},    {"Y", SetRegister::Y, 0xFFFF},    {"CCR", SetRegister::CCR, 0xFF},
    {"ACCA", SetRegister::A, 0xFF},  {"ACCB", SetRegister::B, 0xFF},   {"ACCD", SetRegister::D, 0xFFFF}, {"INX", SetRegister::X, 0xFFFF},
    {"INY", SetRegister::Y, 0xFFFF},
};

// --set REG=VALUE
bool set_option(const char* text, RegisterSet& set, std::string& error) {
  const std::string_view t = text;
  // The split is at the first '='. The value runs to the end of `text`, so `text + eq + 1` is a
  // terminated C string and can be passed on as it is; `name` is a view without a terminator and
  // has to be copied for messages.
  const size_t eq = t.find('=');
  if (eq == std::string_view::npos) {
    error = std::string("--set: '") + text + "' is not REG=VALUE";
    return false;
  }
  const std::string_view name = t.substr(0, eq);
  for (const RegisterName& r : register_names) {
    if (!equal_ignoring_case(name, r.name)) continue;
    // PC is the one register that may be given as a symbol. For the others a name falls through to
    // number_option and is refused as not a number.
    if (r.reg == SetRegister::PC && names_a_symbol(text + eq + 1)) {
      set = {r.reg, 0, text + eq + 1};
      return true;
    }
    uint64_t value;
    if (!number_option("--set " + std::string(name), text + eq + 1, r.max, value, error)) return false;
    // The cast loses nothing, because number_option has held the value to r.max, which is at most
    // 0xFFFF. The empty symbol tells resolve_address_names to leave this value alone.
    set = {r.reg, static_cast<uint16_t>(value), ""};
    return true;
  }
  error = "--set: '" + std::string(name) + "' is not a register (PC, SP, A, B, D, X, Y or CCR)";
  return false;
}

// --poke ADDR=HEXBYTES
bool poke_option(const char* text, Poke& poke, std::string& error) {
  const std::string t = text;
  const size_t eq = t.find('=');
  if (eq == std::string::npos) {
    error = "--poke: '" + t + "' is not ADDR=HEXBYTES";
    return false;
  }
  // address_option does not empty the name for a numeric address, and a leftover one would make
  // the poke look unresolved.
  poke.symbol.clear();
  if (!address_option("--poke", t.substr(0, eq).c_str(), poke.address, poke.symbol, error)) return false;
  const std::string hex = t.substr(eq + 1);
  // Bytes need two digits each, so an empty text or an odd count such as "0A1" is refused before
  // the digits are looked at. The loop then ends at the first character that is not hexadecimal.
  bool digits = !hex.empty() && hex.size() % 2 == 0;
  for (size_t i = 0; digits && i < hex.size(); ++i) digits = hex_digit(hex[i]) >= 0;
  if (!digits) {
    error = "--poke: '" + hex + "' is not bytes as pairs of hexadecimal digits (e.g. 0A1B)";
    return false;
  }
  poke.bytes.clear();
  // Each pair gives one byte, high digit first: "0A1B" becomes 0x0A and then 0x1B, stored at
  // successive addresses.
  for (size_t i = 0; i < hex.size(); i += 2)
    poke.bytes.push_back(static_cast<uint8_t>(hex_digit(hex[i]) << 4 | hex_digit(hex[i + 1])));
  // From a symbol, once its address is known.
  return !poke.symbol.empty() || poke_fits(poke, error);
}

}  // namespace

// The text is one literal joined at compile time, so the *_HELP macros in it must be string
// literals too. Some figures are written out by hand: the 100 character times repeat
// SCI_IDLE_CHARACTERS, and statuses 0 to 3 repeat the RUN_ constants, so a change there needs one
// here.
const char* run_usage() {
  return "Usage: zorbu-run [options] PROGRAM.s19...\n"
         "Runs an MC68HC11 program without a screen and prints its final state.\n"
         "Several programs are loaded in the order given (a monitor, then a user\n"
         "program); - reads one from standard input. A program is an S19 file or\n"
         "an ELF executable from m68hc11-ld, whatever its name.\n"
         "Numbers are decimal, or hexadecimal as 0x.. or $.. (quote $ in a shell).\n"
         "An ADDR may also be a symbol of the programs (a name: it starts with a\n"
         "letter, _ or .).\n"
         "\n"
         "Machine (default: MC68HC711E9, single chip, 8 MHz, no PRU):\n" MACHINE_OPTIONS_HELP
         "  --ports FILE           link the ports to files from a saved port set\n"
         "                         (as the Options menu's \"load ports\" does)\n"
         PORT_LINK_OPTIONS_HELP
         "                         over the links of --ports\n"
         RUNNER_SCI_OPTIONS_HELP
         "Start:\n"
         "  --pc ADDR              start address (default: the reset vector in the image,\n"
         "                         else the last program's S9 record or ELF entry)\n"
         "  --symbols FILE         the programs' symbols from FILE: an ELF file, an nm\n"
         "                         listing or a linker map (default: an ELF program's\n"
         "                         own; NAME.sym, else NAME.map, beside NAME.s19)\n"
         "  --set REG=VALUE        after the load, set PC, SP, A, B, D, X, Y or CCR\n"
         "                         (repeatable; PC=SYMBOL too)\n"
         "  --poke ADDR=HEXBYTES   after the load, write bytes into memory without side\n"
         "                         effects, e.g. --poke '$202E=05' (repeatable)\n"
         "Stopping:\n"
         "  --until ADDR           stop before executing ADDR, like a breakpoint\n"
         "                         (repeatable)\n"
         "  --stop-on-swi          stop before an SWI executes\n"
         "  --max-instructions N   stop after N instructions (default 100000000)\n"
         "  --max-cycles N         stop once N cycles have been counted (default: no\n"
         "                         limit)\n"
         "  --stop-on-warning      stop after the first instruction that raises a warning\n"
         "  --warnings all|count|none\n"
         "                         show each warning (default), only their total, or\n"
         "                         nothing (--json counts them in every case)\n"
         "  --stop-on-sci-idle     stop once the program has read all of --sci-in and\n"
         "                         the serial line has then been quiet for 100\n"
         "                         character times (status 0)\n"
         "Pins:\n"
         "  --irq-at N             raise IRQ when the run has counted N cycles\n"
         "                         (repeatable)\n"
         "  --xirq-at N            raise XIRQ likewise (repeatable)\n"
         "  --reset-at N           raise RESET likewise (repeatable)\n"
         "Output:\n"
         "  --json                 the final state (or the failure) as one JSON object\n"
         "  --dump ADDR:LEN        also print LEN bytes of memory from ADDR (repeatable)\n"
         "  --trace FILE           one line per executed instruction to FILE (- for\n"
         "                         standard output)\n"
         "  --profile FILE         per symbol, the instructions and cycles from its\n"
         "                         address up to the next symbol's, most cycles first,\n"
         "                         as NAME INSTRUCTIONS CYCLES lines to FILE (- for\n"
         "                         standard output)\n"
         "  --help                 this text\n"
         "  --version              the version\n"
         "\n"
         "Exit status: 0 stop address or SWI reached, STOP/WAI that nothing can end, or\n"
         "the serial line idle with --stop-on-sci-idle;\n"
         "1 instruction or cycle limit reached; 2 bad usage or unreadable program;\n"
         "3 warning raised with --stop-on-warning; 130 ended by Ctrl+C.\n";
}

// Replaces the stored symbol names by their addresses from `table`. It stops at the first unknown
// name, and by then earlier options may already be filled in, so after false the options are not
// fit for a run.
bool resolve_address_names(RunOptions& o, const SymbolTable& table, std::string& error) {
  auto resolve = [&](const char* option, const std::string& name, uint16_t& address) {
    if (table.find(name, address)) return true;
    error = std::string(option) + ": " + unknown_symbol_message(table, name);
    return false;
  };
  if (!o.pc_symbol.empty() && !resolve("--pc", o.pc_symbol, o.pc)) return false;
  // Stop addresses from symbols join the numeric ones in `o.until`, the only list run_loaded
  // reads.
  for (const std::string& name : o.until_symbols) {
    uint16_t address;
    if (!resolve("--until", name, address)) return false;
    o.until.push_back(address);
  }
  // Emptied so that a second call would not add the same addresses again. The other options keep
  // their names, as resolving them again just overwrites one address.
  o.until_symbols.clear();
  for (DumpRange& dump : o.dumps)
    if (!dump.symbol.empty() && !resolve("--dump", dump.symbol, dump.address)) return false;
  // A symbolic poke gets its range check here, the first moment its address is known; a numeric
  // one passed it in poke_option.
  for (Poke& poke : o.pokes)
    if (!poke.symbol.empty() && (!resolve("--poke", poke.symbol, poke.address) || !poke_fits(poke, error)))
      return false;
  for (RegisterSet& set : o.sets)
    if (!set.symbol.empty() && !resolve("--set PC", set.symbol, set.value)) return false;
  return true;
}

// Looks for the flag by comparing whole words, apart from the real parsing, so the answer is
// available even for a command line that parse_run_options refuses and whose failure is to be
// printed as JSON.
bool asks_for_json(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    // Words after "--" are operands, so a "--json" there is a program's name.
    if (std::strcmp(argv[i], "--") == 0) return false;
    if (std::strcmp(argv[i], "--json") == 0) return true;
  }
  return false;
}

bool parse_run_options(int argc, const char* const* argv, RunOptions& o, std::string& error) {
  // Starts from the defaults, so nothing from an earlier use of `o` survives.
  o = RunOptions{};
  ArgWalker args(argc, argv);
  bool standard_input = false;
  while (args.next()) {
    if (args.operand()) {
      const char* program = args.word();
      if (std::strcmp(program, "-") == 0) {
        if (standard_input) {
          error = "standard input (-) given as a program more than once";
          return false;
        }
        standard_input = true;
      }
      o.programs.push_back(program);
      continue;
    }
    // The shared option groups get the first look at each word. `error` ends the parse with the
    // message already set, `yes` means the word was used up, and anything else leaves it to the
    // chain below.
    const Taken machine = take_machine_option(args, o.machine, error);
    if (machine == Taken::error) return false;
    if (machine == Taken::yes) continue;
    const Taken program = take_program_option(args, o.port_links, o.symbols, error);
    if (program == Taken::error) return false;
    if (program == Taken::yes) continue;

    const std::string& name = args.name();
    // Set by value(), which must therefore succeed before `v` is read; the conditions below depend
    // on || evaluating from left to right.
    const char* v = nullptr;
    auto value = [&]() { return args.value(v, error); };
    auto flag = [&]() { return args.no_value(error); };
    uint64_t n;
    if (name == "--help" || name == "-h") {
      if (!flag()) return false;
      o.help = true;
    } else if (name == "--version") {
      if (!flag()) return false;
      o.version = true;
    } else if (name == "--pc") {
      // The last --pc wins. Without this, "--pc start --pc $8000" would keep the name "start", and
      // resolving it would overwrite $8000.
      o.pc_symbol.clear();
      if (!value() || !address_option(name, v, o.pc, o.pc_symbol, error)) return false;
      // A separate flag, since 0 is a valid start address. With it set, load_program takes `o.pc`
      // and does not look at the reset vector or an S9 record.
      o.pc_given = true;
    } else if (name == "--set") {
      RegisterSet set;
      if (!value() || !set_option(v, set, error)) return false;
      // Kept in command-line order, which apply_pokes_and_sets follows: "--set D=0x1234 --set B=0"
      // ends with A at 0x12 and B at 0.
      o.sets.push_back(set);
    } else if (name == "--poke") {
      Poke poke;
      if (!value() || !poke_option(v, poke, error)) return false;
      o.pokes.push_back(std::move(poke));
    } else if (name == "--ports") {
      if (!value()) return false;
      if (!*v) {
        error = "--ports needs a file name";
        return false;
      }
      o.ports = v;
    } else if (name == "--warnings") {
      if (!value()) return false;
      const std::string_view shown = v;
      if (shown == "all") o.warnings = WarningsShown::all;
      else if (shown == "count") o.warnings = WarningsShown::count;
      else if (shown == "none") o.warnings = WarningsShown::none;
      else {
        error = "--warnings takes all, count or none, not '" + std::string(shown) + "'";
        return false;
      }
    } else if (name == "--sci-in" || name == "--sci-out") {
      if (!value() || !set_sci_link_path(name, v, o.sci, error)) return false;
    } else if (name == "--max-cycles") {
      if (!value() || !number_option(name, v, UINT64_MAX, o.max_cycles, error)) return false;
    } else if (name == "--max-instructions") {
      if (!value() || !number_option(name, v, UINT64_MAX, o.max_instructions, error)) return false;
    } else if (name == "--until") {
      uint16_t address;
      std::string symbol;
      if (!value() || !address_option(name, v, address, symbol, error)) return false;
      if (symbol.empty()) o.until.push_back(address);
      else o.until_symbols.push_back(symbol);
    } else if (name == "--stop-on-warning") {
      if (!flag()) return false;
      o.stop_on_warning = true;
    } else if (name == "--stop-on-swi") {
      if (!flag()) return false;
      o.stop_on_swi = true;
    } else if (name == "--stop-on-sci-idle") {
      if (!flag()) return false;
      o.stop_on_sci_idle = true;
    } else if (name == "--irq-at" || name == "--xirq-at" || name == "--reset-at") {
      if (!value() || !number_option(name, v, UINT64_MAX, n, error)) return false;
      const Pin pin = name == "--irq-at" ? Pin::irq : name == "--xirq-at" ? Pin::xirq : Pin::reset;
      // Events may be given in any order, as run_loaded sorts them by cycle and keeps the given
      // order for equal cycles.
      o.events.push_back({n, pin});
    } else if (name == "--json") {
      if (!flag()) return false;
      o.json = true;
    } else if (name == "--dump") {
      if (!value()) return false;
      const std::string text = v;
      const size_t colon = text.find(':');
      uint16_t address;
      std::string symbol;
      if (colon == std::string::npos) {
        error = "--dump: '" + text + "' is not ADDR:LEN";
        return false;
      }
      if (!address_option(name, text.substr(0, colon).c_str(), address, symbol, error)) return false;
      const std::string length = text.substr(colon + 1);
      // The largest length, 65536, covers the whole address space and does not fit in 16 bits,
      // hence the 32-bit cast below. Zero parses as a number, so it needs its own test.
      if (!parse_number(length.c_str(), 0x10000, n) || n == 0) {
        error = "--dump: '" + length + "' is not a length from 1 to 65536";
        return false;
      }
      o.dumps.push_back({address, static_cast<uint32_t>(n), symbol});
    } else if (name == "--trace") {
      if (!value()) return false;
      if (!*v) {
        error = "--trace needs a file name (or - for standard output)";
        return false;
      }
      o.trace = true;
      o.trace_path = v;
    } else if (name == "--profile") {
      if (!value()) return false;
      if (!*v) {
        error = "--profile needs a file name (or - for standard output)";
        return false;
      }
      o.profile = true;
      o.profile_path = v;
    } else {
      error = "unknown option '" + name + "'";
      return false;
    }
  }
  // Help and version need no program, so they skip the checks below. Every word has still been
  // parsed by now, and a bad option beside --help is an error.
  if (o.help || o.version) return true;
  if (o.trace && o.trace_path == "-" && o.sci.out == "-") {
    error = "--trace - and --sci-out - cannot both write to standard output";
    return false;
  }
  if (o.profile && o.profile_path == "-" && o.sci.out == "-") {
    error = "--profile - and --sci-out - cannot both write to standard output";
    return false;
  }
  if (o.stop_on_sci_idle && o.sci.in.empty()) {
    error = "--stop-on-sci-idle needs --sci-in: it stops once that input has all been read";
    return false;
  }
  // load_stream reads standard input for the program, so the same stream cannot also serve as
  // separate serial input.
  if (standard_input && o.sci.in == "-") {
    error = "standard input cannot be both a program (-) and the SCI's input (--sci-in -)";
    return false;
  }
  // load_program takes the last loaded program with loads.back(), which needs a list that is not
  // empty.
  if (o.programs.empty()) {
    error = "no program given";
    return false;
  }
  return true;
}
