/*
 * Resets for a load, reads the named program and then sets the PC, from the reset vector or by
 * asking; a failed load returns before the PC is chosen.
 */
#include "sim/program_start.h"

#include "core/cpu.h"
#include "memory/memory.h"
#include "memory/registers.h"
#include "periph/interrupts.h"
#include "sim/loader.h"
#include "sim/run.h"
#include "sim/state.h"
#include "ui/status_line.h"

uint16_t reset_vector_address() { return vector_address(0xFFFE, register_byte(HPRIO)); }

void load_startup_program(const char* path) {
  clear_status_message();
  reset_for_load();
  S19Load load;
  if (!load_with_notes(path, load)) return;
  const uint16_t vector = reset_vector_address();
  // One byte alone would give a half-set start address.
  if (s19_wrote(load, vector) && s19_wrote(load, static_cast<uint16_t>(vector + 1))) {
    current.PC = peek_word(vector);
    refresh_reg_window = TRUE;
  } else {
    get_new_pc();
  }
  if (simulation.only_s19) decode_line(current.PC);
}
