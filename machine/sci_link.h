// The other end of the SCI's serial line for the two programs: files,
// standard input and output (zorbu-run), and a pseudo-terminal that any
// terminal program can attach to (zorbu). Opening a link switches the SCI on
// (periph/sci.h); without one it stays off.
//
// Input from a file or a pipe is paced as a person would type: the next
// byte is sent once the program waits for it, its answer ended and polling
// for a key (SCI_PACED_QUIET_CHARACTERS, periph/sci.h), so a script of
// keystrokes is never lost to an overrun, nor read away by a monitor that
// looks for a key while it prints. A pseudo-terminal sends as a terminal
// does, as fast as the line allows, and a byte that comes before the last
// was read is an overrun; but keys typed while the program is stopped (the
// SCI's clock has moved on by less than a character time since the last
// poll) are paced as a file's, and do not come as one burst when the run
// goes on. What the program sends before a terminal program attaches waits
// for it, also when the terminal program flushes its input as it sets its
// modes.
//
// zorbu-run reads a pipe or a terminal when the line asks for a byte; when
// none is there and the program has gone quiet (nothing sent and nothing
// read for a character time), it writes out the output and waits for the
// input, simulated time standing still (a terminal is switched to single
// keys without echo meanwhile, as a terminal program does, and back at the
// end). zorbu never waits: the pseudo-terminal and the input file are
// read, and the output written out, at the console's polling rate
// (sci_link_poll), and input that is not there yet is simply not there.
#pragma once
#include <cstdio>
#include <string>

struct SciLinkOptions {
  std::string in;    // input file; "-" standard input (zorbu-run); "" none
  std::string out;   // output file; "-" standard output (zorbu-run); "" none
  bool pty = false;  // a pseudo-terminal for both (zorbu)
  bool any() const { return pty || !in.empty() || !out.empty(); }
};

enum class SciLinkMode { headless, interactive };

// Sets a --sci-in or --sci-out value; false with a message for an empty one.
bool set_sci_link_path(const std::string& option, const char* value, SciLinkOptions& options, std::string& error);
// What zorbu cannot take: standard input and output are its terminal, and
// the pseudo-terminal is both ends of the line. false with a message.
bool check_zorbu_sci_options(const SciLinkOptions& options, std::string& error);

// The options' lines of the --help texts.
#define ZORBU_SCI_OPTIONS_HELP                                                     \
  "Serial interface (SCI), off unless one of these is given:\n"                    \
  "  --sci-pty              a pseudo-terminal for the SCI, named on the status\n"  \
  "                         line: attach a terminal program to it\n"              \
  "                         (screen /dev/pts/N)\n"                                 \
  "  --sci-in FILE          bytes the SCI receives, typed in one by one\n"        \
  "  --sci-out FILE         bytes the SCI sends\n"
#define RUNNER_SCI_OPTIONS_HELP                                                    \
  "Serial interface (SCI), off unless one of these is given:\n"                    \
  "  --sci-in FILE          bytes the SCI receives, typed in one by one (- for\n"  \
  "                         standard input); at its end no more bytes arrive\n"   \
  "  --sci-out FILE         bytes the SCI sends (- for standard output; the\n"     \
  "                         final state then goes to standard error)\n"

// Opens the links the options name and switches the SCI on; does nothing
// when none is named. `standard_output` is where "-" output goes. false
// with a message (naming the file and the reason) when a link cannot be
// opened; nothing is then left open and the SCI stays off.
bool sci_link_open(const SciLinkOptions& options, SciLinkMode mode, FILE* standard_output, std::string& error);
// zorbu's polling, at the console's rate: new input from the pseudo-terminal
// or the input file, and the output written out. Never waits.
void sci_link_poll();
// Writes the output out, closes the links and switches the SCI off. false
// with a message when the output could not be written.
bool sci_link_close(std::string& error);
// The pseudo-terminal's name ("/dev/pts/3"), "" without one.
const char* sci_link_pty_name();
// What the SCI is linked to, for the status line: "SCI: /dev/pts/3",
// "SCI: in keys.txt, out log.txt"; "" while the SCI is off.
std::string sci_link_description();
