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
#include "ui/terminal.h"
#include "ui/windows.h"

// ---- instruction set ----
void install_instruction_handlers() {}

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

// ---- terminal backend ----
Backend* open_terminal_backend() { return nullptr; }

// ---- pop-up windows and message boxes ----
void window_back(int, int, int, int, int, int, int) {}
void put_button(int, int, const char*, int, int, int, int) {}
void push_button(int, int, const char*, int, int, int) {}
void draw_scroll(int, int) {}
void acknowledge_ok(int, int, int, int, int) {}
void non_fatal_error(int) {}
void warning_message(int) {}

// ---- main screen and input fields ----
void display_screen() {}
void refresh_display() {}
void display_title() {}
void memory_scroll(int) {}
void memory_position() {}
uint16_t get_value(int, int, int, int, int) { return 0; }
BOOLEAN get_name(char*, int, int, int, int) { return FALSE; }
BOOLEAN getfloat(int, int, int, int, int, float* result) { *result = 0.0f; return FALSE; }
uint16_t value(const char*, int) { return 0; }

// ---- menus, settings file, dialogs ----
void mainmenu(int) {}
void get_screen_colors() {}
void set_colors_default() {}
void modify_port(PORT_INFO&) {}
void modify_sp() {}
