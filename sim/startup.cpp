/*
 * Puts the simulator's global records into their start-up state: one function resets settings,
 * flags and messages and calls the other to rebuild the machine.
 */
#include <cstring>

#include "core/cpu.h"
#include "memory/access.h"
#include "memory/memory.h"
#include "memory/port_hooks.h"
#include "memory/warnings.h"
#include "periph/interrupts.h"
#include "periph/ports.h"
#include "periph/sci.h"
#include "periph/timer.h"
#include "sim/code_buffer.h"
#include "sim/state.h"
#include "ui/colors.h"
#include "ui/main_screen.h"
#include "ui/status_line.h"

void build_machine() {
  set_chip_defaults();
  memory_setup();
  port_defaults();
  reset_port_hooks();
  timer_startup_state();
  interrupt_defaults();
  insetup();
}

void reset_all_records() {
  s_colors = default_colors;
  set_simulation_defaults();
  sim_flags.all = SIM_FLAGS_DEFAULT;
  quit_flag = 0;
  error_occurred = FALSE;
  watch_modified = FALSE;
  interrupt_occurred = FALSE;
  sci_startup_state();
  set_status_note("");
  // Runs after the settings defaults, so the machine is built from them; a caller that then
  // changes the settings builds again.
  build_machine();
  instruct_flag = 0;
  instruct_mem = 0;
  instruct_loc = 0;
  forget_status_message();
}
