// zorbu's command line: zorbu [options] [PROGRAM.s19]. Without arguments the
// program starts as it always has; the options choose the machine for this
// session only and name a program to load after the title box.
#pragma once
#include <cstdio>
#include <string>

#include <vector>

#include "machine/command_line.h"
#include "machine/port_links.h"
#include "machine/sci_link.h"
#include "tui/interactive_run.h"

// The program's name in its messages.
constexpr const char* ZORBU_NAME = "zorbu";

// The fastest pace --animate-rate takes (a million a second is beyond what
// any screen shows anyway).
constexpr uint64_t MAX_ANIMATE_RATE = 1000000;

struct ZorbuOptions {
  std::string program;    // empty: none
  MachineChoice machine;  // only the choices given count
  SciLinkOptions sci;     // --sci-pty, --sci-in, --sci-out
  std::vector<PortLinkChoice> port_links;  // --port, made after the start-up in order
  std::string symbols;    // --symbols FILE: every load's symbols from FILE; "" each program's own
  unsigned animate_rate = DEFAULT_ANIMATE_RATE;  // --animate-rate: instructions a second of an animated run, 0 as fast as it draws
  bool help = false;
  bool version = false;
};

// The --help text.
const char* zorbu_usage();

// Parses the command line (argv[0] is the program name). false with a
// message in `error` on bad usage.
bool parse_zorbu_options(int argc, const char* const* argv, ZorbuOptions& options, std::string& error);

// What the command line settles before the terminal is touched: --help and
// --version print on `out`, bad usage on `err` (a --port file that cannot
// be opened too). true when the program ends here, with its exit status in
// `status` (0, or 2 for bad usage).
bool command_line_ends_here(int argc, const char* const* argv, ZorbuOptions& options, FILE* out, FILE* err,
                            int& status);

// The machine chosen on the command line over the settings just read, for
// this session: the settings file is not written. The animated run's pace
// too.
void apply_session_choices(const ZorbuOptions& options);
// The --port links over the start-up's port records; a file that cannot be
// opened after all is told on the status line, its link left closed.
void apply_session_port_links(const ZorbuOptions& options);
