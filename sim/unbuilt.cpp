// Operations of subsystems that are not built yet. Each is a plain no-op so
// that the program links and runs; a subsystem that lands removes its
// section from this file. Nothing here is the finished behaviour.
#include <cstdint>

#include "core/cpu.h"
#include "periph/interrupts.h"
#include "periph/ports.h"
#include "periph/timer.h"
#include "sim/dialogs.h"
#include "sim/loader.h"
#include "sim/run.h"
#include "sim/settings.h"
#include "ui/input.h"
#include "ui/main_screen.h"
#include "ui/menus.h"
#include "ui/messages.h"
#include "ui/windows.h"

// ---- interrupts and reset ----
INTERRUPT_FLAGS interrupt_flags = {};
uint8_t waiting_for_interrupt = 0;
uint8_t stop_processing_flag = 0;
BOOLEAN interrupt_occurred = FALSE;
void interrupts() {}
void stack_cpu_registers() {}
void set_register_defaults() {}
void interrupt_defaults() {}

// ---- timer ----
WORD_SPLIT tcnt_start = {};
uint8_t tcnt_overflow = 0;
uint8_t write_to_cforc = 0;
BYTE_SPLIT porta_saved = {};
void update_TCNT() {}
void output_compares() {}
void input_captures() {}
void real_time_interrupt() {}
void pulse_accumulator() {}
void timer_startup_state() {}

// ---- port file transfers ----
void porta_update() {}
void portb_update() {}
void portc_update() {}
void portd_update() {}
void porte_update() {}
float random_float(float low, float) { return low; }


// ---- stepping, runs and the loader ----
void execute_line() {}
void fastrun(uint8_t) {}
void decode_line(uint16_t) {}
void loads19() {}
void get_new_pc() {}
BOOLEAN file_name_box(char*, int) { return FALSE; }
void reset_for_load() {}
BOOLEAN read_s19_file(const char*) { return FALSE; }

// ---- menus, settings file, dialogs ----
void mainmenu(int) {}
void get_screen_colors() {}
void set_colors_default() {}
void modify_port(PORT_INFO&) {}
void modify_sp() {}
