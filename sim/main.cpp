// zorbu: an interactive MC68HC11 simulator for the terminal.
#include <cstdio>

#include "memory/warnings.h"
#include "periph/ports.h"
#include "sim/main_loop.h"
#include "ui/console.h"
#include "ui/terminal.h"

int main() {
  Backend* terminal = open_terminal_backend();
  if (!terminal) return 1;
  console_attach(terminal);
  set_fatal_cleanup(console_shutdown);
  // After the terminal's signal handlers, so that ours writes the port
  // files out first and then hands the signal on to them; a fatal error
  // (or any exit) closes them through atexit.
  install_port_file_exit_handlers();
  startup();
  main_loop();
  close_all_port_files();
  shutdown_console();
  return 0;
}
