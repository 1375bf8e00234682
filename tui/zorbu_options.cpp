/*
 * Turns the command line into a ZorbuOptions and carries its choices into the simulator.
 * command_line_ends_here parses the words, then either finishes with help, the version or an
 * error, or returns false so that the start-up goes on. The two apply functions later copy the
 * choices into shared state such as `simulation`. Failures travel as text in `error`, printed on a
 * stream by the first and sent to the status notes by the port link step.
 */
#include "base/session_files.h"
#include "tui/zorbu_options.h"

#include "machine/status_notes.h"
#include "machine/symbol_files.h"
#include "memory/memory.h"
#include "tui/interactive_run.h"

// The *_HELP names stand between string literals, so they must be macros that expand to literals.
// The default rate of 10 is plain text here and does not follow DEFAULT_ANIMATE_RATE.
const char* zorbu_usage() {
  return "Usage: zorbu [options] [PROGRAM.s19]\n"
         "The MC68HC11 simulator, full screen in the terminal. A PROGRAM is loaded\n"
         "after the title box, as F2 loads it, and starts at its reset vector; a\n"
         "program that sets none asks for its start PC. A program is an S19 file or\n"
         "an ELF executable from m68hc11-ld, whatever its name.\n"
         "Numbers are decimal, or hexadecimal as 0x.. or $.. (quote $ in a shell).\n"
         "\n"
         "Machine, for this session only (default: the settings in ZORBU.CFG;\n"
         "Setup, Save settings keeps them):\n" MACHINE_OPTIONS_HELP ZORBU_SCI_OPTIONS_HELP
         "Ports:\n" PORT_LINK_OPTIONS_HELP
         "Programs:\n"
         "  --symbols FILE         every load's symbols from FILE: an ELF file, an nm\n"
         "                         listing or a linker map (default: an ELF program's\n"
         "                         own; NAME.sym, else NAME.map, beside NAME.s19)\n"
         "Runs:\n"
         "  --animate-rate N       instructions a second of an animated run (default\n"
         "                         10; 0 draws as fast as the screen goes)\n"
         "Other:\n"
         "  --help                 this text\n"
         "  --version              the version\n"
         "\n"
         "Exit status: 0 after File, eXit; 1 when the terminal cannot be used or the\n"
         "settings file cannot be created; 2 bad usage or an SCI link that cannot be\n"
         "opened; 130 after Ctrl+C.\n";
}

// Stops at the first bad word, leaving `o` partly filled, so its contents count only when the
// result is true.
bool parse_zorbu_options(int argc, const char* const* argv, ZorbuOptions& o, std::string& error) {
  o = ZorbuOptions{};
  ArgWalker args(argc, argv);
  while (args.next()) {
    if (args.operand()) {
      if (!o.program.empty()) {
        error = "more than one program given ('" + o.program + "' and '" + args.word() + "')";
        return false;
      }
      o.program = args.word();
      if (o.program == "-") {
        error = "zorbu reads its keys from the terminal; it cannot load a program from standard input (-)";
        return false;
      }
      continue;
    }
    // The shared option groups see the word first; one they neither take nor reject falls through
    // to zorbu's own names below.
    const Taken machine = take_machine_option(args, o.machine, error);
    if (machine == Taken::error) return false;
    if (machine == Taken::yes) continue;
    const Taken program = take_program_option(args, o.port_links, o.symbols, error);
    if (program == Taken::error) return false;
    if (program == Taken::yes) continue;
    const std::string& name = args.name();
    const char* v = nullptr;
    if (name == "--sci-pty") {
      if (!args.no_value(error)) return false;
      o.sci.pty = true;
    } else if (name == "--sci-in" || name == "--sci-out") {
      if (!args.value(v, error) || !set_sci_link_path(name, v, o.sci, error)) return false;
    } else if (name == "--animate-rate") {
      uint64_t n;
      if (!args.value(v, error)) return false;
      if (!parse_number(v, MAX_ANIMATE_RATE, n)) {
        error = "--animate-rate takes a number of instructions a second from 0 to " +
                std::to_string(MAX_ANIMATE_RATE) + ", not '" + v + "'";
        return false;
      }
      // The limit of 1000000 keeps the 64-bit number within `unsigned`.
      o.animate_rate = static_cast<unsigned>(n);
    } else if (name == "--help" || name == "-h") {
      if (!args.no_value(error)) return false;
      o.help = true;
    } else if (name == "--version") {
      if (!args.no_value(error)) return false;
      o.version = true;
    } else {
      error = "unknown option '" + name + "'";
      return false;
    }
  }
  // The SCI options are checked together once all words are read, so their order does not matter.
  // Help or version skips this check, but a bad word before or after them has already failed the
  // parse.
  return o.help || o.version || check_zorbu_sci_options(o.sci, error);
}

bool command_line_ends_here(int argc, const char* const* argv, ZorbuOptions& options, FILE* out, FILE* err,
                            int& status) {
  std::string error;
  // Port files are tried here, while a failure can still end the program with a plain message;
  // help and version need none of them.
  if (!parse_zorbu_options(argc, argv, options, error) ||
      (!options.help && !options.version && !port_links_can_open(options.port_links, error))) {
    std::fprintf(err, "%s: %s\nTry '%s --help'.\n", ZORBU_NAME, escape_controls(error).c_str(), ZORBU_NAME);
    status = 2;
    return true;
  }
  if (options.help) {
    std::fputs(zorbu_usage(), out);
  } else if (options.version) {
    std::fprintf(out, "%s %s\n", ZORBU_NAME, ZORBU_VERSION);
  } else {
    return false;
  }
  // Buffered text may fail only when it is written out, so the flush has to come before ferror:
  // help sent to a full disk ends with status 2, not 0.
  std::fflush(out);
  status = std::ferror(out) ? 2 : 0;
  return true;
}

void apply_session_choices(const ZorbuOptions& options) {
  const MachineChoice& m = options.machine;
  // A choice not given leaves the setting as it was, and `pru` can only switch the unit on. The
  // rate and the symbols file are copied regardless, defaults included.
  if (m.chip_given) simulation.chip = m.chip;
  if (m.mode_given) simulation.mode = m.mode;
  if (m.crystal_given) simulation.crystal_freq = m.crystal_freq;
  if (m.pru) simulation.port_replacement_unit = 1;
  animate_rate = options.animate_rate;
  symbols_file_option = options.symbols;
}

void apply_session_port_links(const ZorbuOptions& options) {
  std::string error;
  if (!apply_port_links(options.port_links, error)) status_notes().message(error.c_str());
}
