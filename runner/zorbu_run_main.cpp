// zorbu-run: the MC68HC11 simulator without a screen, for scripts, CI and
// grading. runner/zorbu_run.h lists the files that make it up.
#include <cstdio>

#include "periph/port_files.h"
#include "periph/ports.h"
#include "runner/zorbu_run.h"

int main(int argc, char** argv) {
  // Port files linked by --ports are written out on an interrupting signal too.
  install_port_file_exit_handlers();
  return headless_main(argc, argv, stdout, stderr);
}
