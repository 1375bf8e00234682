#include "sim/program_start.h"

#include <string>

#include "core/cpu.h"
#include "memory/memory.h"
#include "memory/registers.h"
#include "periph/interrupts.h"
#include "sim/loader.h"
#include "sim/run.h"
#include "sim/state.h"
#include "ui/messages.h"
#include "ui/status_line.h"

uint16_t reset_vector_address() { return vector_address(0xFFFE, register_byte(HPRIO)); }

void load_startup_program(const char* path) {
  clear_status_message();
  reset_for_load();
  const S19Load load = load_s19_file(path);
  const std::string name = path;
  if (!load.read) {
    show_status_message((name + ": " + load.error).c_str());
    non_fatal_error(1);
    return;
  }
  if (!load.ok) {
    show_status_message((name + ": " + load.error + "; nothing loaded").c_str());
  } else {
    const std::string note = load_status_text(load, STATUS_MESSAGE_WIDTH);
    if (!note.empty()) show_status_message(note.c_str());
  }
  const uint16_t vector = reset_vector_address();
  if (s19_wrote(load, vector) && s19_wrote(load, static_cast<uint16_t>(vector + 1))) {
    current.PC = peek_word(vector);
    refresh_reg_window = TRUE;
  } else {
    get_new_pc();
  }
  if (simulation.only_s19) decode_line(current.PC);
}
