#include "machine/startup.h"

#include "core/cpu.h"
#include "machine/code_buffer.h"
#include "machine/port_set.h"
#include "machine/settings_file.h"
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
  install_port_input_notes();
  timer_startup_state();
  interrupt_defaults();
  insetup();
}

// One call per record; build_machine resets the processor, the memory, the
// code buffer, the ports, the timer and the interrupts.
void reset_machine_records() {
  reset_settings();
  events = EVENT_FLAGS{};
  sci_startup_state();
  build_machine();
  dispatch = DISPATCH{};
}
