// zorbu: an interactive MC68HC11 simulator for the terminal.
#include <cstdio>

#include "memory/warnings.h"
#include "sim/main_loop.h"
#include "ui/console.h"
#include "ui/terminal.h"

int main() {
  Backend* terminal = open_terminal_backend();
  if (!terminal) return 1;
  console_attach(terminal);
  set_fatal_cleanup(console_shutdown);
  startup();
  main_loop();
  shutdown_console();
  return 0;
}
