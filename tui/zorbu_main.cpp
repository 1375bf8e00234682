// zorbu: an interactive MC68HC11 simulator for the terminal.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/session_files.h"
#include "memory/warnings.h"
#include "tui/messages.h"
#include "periph/port_files.h"
#include "periph/ports.h"
#include "tui/main_loop.h"
#include "machine/sci_link.h"
#include "tui/zorbu_options.h"
#include "term/console.h"
#include "tui/main_screen.h"
#include "tui/status_line.h"
#include "term/terminal.h"

namespace {

// Whenever the console looks at the terminal: the pseudo-terminal read and
// the SCI's output written out, and the port files' lines so far too.
void poll_links() {
  sci_link_poll();
  flush_port_outputs();
}

}  // namespace

int main(int argc, char** argv) {
  // The command line is settled, and the serial line opened, before the
  // terminal is touched, so that a problem is a plain message.
  ZorbuOptions options;
  int status;
  if (command_line_ends_here(argc, argv, options, stdout, stderr, status)) return status;
  std::string error;
  // The program is one of the session's files before the serial line's
  // output is opened, so that the output cannot be opened over it.
  if (!options.program.empty())
    remember_session_path(options.program.c_str(), "the program '" + options.program + "'");
  if (!sci_link_open(options.sci, SciLinkMode::interactive, nullptr, error)) {
    std::fprintf(stderr, "zorbu: %s\n", escape_controls(error).c_str());
    return 2;
  }
  Backend* terminal = open_terminal_backend();
  if (!terminal) return 1;
  console_attach(terminal);
  set_fatal_cleanup(console_shutdown);
  // After the terminal's signal handlers, so that ours writes the port
  // files out first and then hands the signal on to them; a fatal error
  // (or any exit) closes them through atexit.
  install_port_file_exit_handlers();
  // The pseudo-terminal is read and the SCI's output written out whenever
  // the console looks at the terminal (the port files' lines are written
  // out there too); its name stays on the status line.
  console_set_poll_hook(poll_links);
  install_screen_notes();
  install_screen_output_failures();
  status_notes().note(sci_link_description().c_str());
  startup(options);
  main_loop();
  close_all_port_files();
  const bool sci_written = sci_link_close(error);
  shutdown_console();
  if (!sci_written) {
    std::fprintf(stderr, "zorbu: %s\n", escape_controls(error).c_str());
    return 1;
  }
  return 0;
}
