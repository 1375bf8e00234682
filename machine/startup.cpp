#include "machine/startup.h"

#include "core/cpu.h"
#include "machine/code_buffer.h"
#include "machine/colors.h"
#include "machine/sim_flags.h"
#include "memory/access.h"
#include "memory/memory.h"
#include "memory/port_hooks.h"
#include "memory/warnings.h"
#include "periph/interrupts.h"
#include "periph/ports.h"
#include "periph/sci.h"
#include "periph/timer.h"

void build_machine() {
  set_chip_defaults();
  memory_setup();
  code_buffer_setup();
  port_defaults();
  reset_port_hooks();
  timer_startup_state();
  interrupt_defaults();
  insetup();
}

void reset_machine_records() {
  s_colors = default_colors;
  set_simulation_defaults();
  sim_flags.all = SIM_FLAGS_DEFAULT;
  error_occurred = FALSE;
  watch_modified = FALSE;
  interrupt_occurred = FALSE;
  sci_startup_state();
  build_machine();
  instruct_flag = 0;
  instruct_mem = 0;
  instruct_text = nullptr;
  instruct_loc = 0;
}
