#include "sim/program_start.h"

#include "core/cpu.h"
#include "memory/memory.h"
#include "memory/registers.h"
#include "periph/interrupts.h"
#include "sim/loader.h"
#include "sim/run.h"
#include "sim/state.h"
#include "ui/messages.h"

uint16_t reset_vector_address() { return vector_address(0xFFFE, register_byte(HPRIO)); }

bool reset_vector_loaded(const std::function<void()>& load_again, uint16_t& start) {
  const uint16_t vector = reset_vector_address();
  const uint16_t low = static_cast<uint16_t>(vector + 1);
  bool set = emul_ptr[vector] != 0 || emul_ptr[low] != 0;
  if (!set) {
    emul_ptr[vector] = emul_ptr[low] = 0xFF;
    load_again();
    set = emul_ptr[vector] == 0 && emul_ptr[low] == 0;
    if (!set) emul_ptr[vector] = emul_ptr[low] = 0;
  }
  if (set) start = peek_word(vector);
  return set;
}

void load_startup_program(const char* path) {
  reset_for_load();
  if (!read_s19_file(path)) {
    non_fatal_error(1);
    return;
  }
  uint16_t start;
  if (reset_vector_loaded([path] { read_s19_file(path); }, start)) {
    current.PC = start;
    refresh_reg_window = TRUE;
  } else {
    get_new_pc();
  }
  if (simulation.only_s19) decode_line(current.PC);
}
