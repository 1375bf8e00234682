// zorbu: an interactive MC68HC11 simulator for the terminal.
#include <cstdio>
#include <cstring>
#include <string>

#include "memory/warnings.h"
#include "periph/ports.h"
#include "sim/main_loop.h"
#include "sim/sci_link.h"
#include "ui/console.h"
#include "ui/main_screen.h"
#include "ui/terminal.h"

namespace {

const char* const usage =
    "Usage: zorbu [options]\n"
    "The MC68HC11 simulator, full screen in the terminal.\n"
    "\n" ZORBU_SCI_OPTIONS_HELP
    "Other:\n"
    "  --help                 this text\n";

// The command line: true when the program ends here, with its status (and
// a message in `error` for bad usage).
bool parse_zorbu_sci_options(int argc, char** argv, SciLinkOptions& sci, FILE* out, std::string& error,
                             int& status) {
  for (int i = 1; i < argc; ++i) {
    std::string name = argv[i];
    const char* value = nullptr;
    const size_t eq = name.find('=');
    if (eq != std::string::npos) {
      value = argv[i] + eq + 1;
      name.resize(eq);
    }
    if (name == "--help" || name == "-h") {
      std::fputs(usage, out);
      status = 0;
      return true;
    }
    if (name == "--sci-pty" && !value) {
      sci.pty = true;
      continue;
    }
    if (name == "--sci-in" || name == "--sci-out") {
      if (!value && i + 1 < argc) value = argv[++i];
      if (set_sci_link_path(name, value, sci, error)) continue;
    } else {
      error = "unknown option '" + std::string(argv[i]) + "'";
    }
    status = 2;
    return true;
  }
  if (!check_zorbu_sci_options(sci, error)) {
    status = 2;
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // The command line is settled, and the serial line opened, before the
  // terminal is touched, so that a problem is a plain message.
  SciLinkOptions sci;
  std::string error;
  int status = 0;
  if (parse_zorbu_sci_options(argc, argv, sci, stdout, error, status)) {
    if (!error.empty()) std::fprintf(stderr, "zorbu: %s\nTry 'zorbu --help'.\n", error.c_str());
    return status;
  }
  if (!sci_link_open(sci, SciLinkMode::interactive, nullptr, error)) {
    std::fprintf(stderr, "zorbu: %s\n", error.c_str());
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
  // the console looks at the terminal; its name stays on the status line.
  console_set_poll_hook(sci_link_poll);
  set_status_note(sci_link_description().c_str());
  startup();
  main_loop();
  close_all_port_files();
  const bool sci_written = sci_link_close(error);
  shutdown_console();
  if (!sci_written) {
    std::fprintf(stderr, "zorbu: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
