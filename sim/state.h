// Records shared by the simulation control and the user interface.
#pragma once
#include <cstdint>

#include "core/types.h"

// Run options and display switches, one byte; bit 0 first. Default $27.
union SIM_FLAGS {
  uint8_t all;
  struct {
    uint8_t stop_on_error : 1;
    uint8_t stop_on_interrupt : 1;
    uint8_t stop_on_watch_change : 1;
    uint8_t fast_run_in_progress : 1;
    uint8_t memory_watches : 1;
    uint8_t code_method : 1;  // 1 listing by address, 0 execution trace
    uint8_t unused : 2;
  };
};

extern SIM_FLAGS sim_flags;
constexpr uint8_t SIM_FLAGS_DEFAULT = 0x27;

// Set by whoever changes what a window shows; cleared by refresh_display.
extern BOOLEAN refresh_code_window;
extern BOOLEAN refresh_mem_window;
extern BOOLEAN refresh_reg_window;

extern int8_t quit_flag;   // set by File, eXit
extern char filename[13];  // the name typed for the last load

// The memory window's first address (normal mode) and first watch (watch mode).
extern uint16_t mem_view_top;
extern uint16_t mem_first_watch;

// The start-up of the simulated chip once the settings are known: processor
// defaults, memory image, map and code buffer, ports, timer and interrupt
// bookkeeping, and the dispatch tables.
void build_machine();

// Puts every record of the simulator back to its program start-up state,
// without touching the console: settings defaults, memory image and map,
// code buffer, ports, interrupts, timer and the dispatch tables. Used by the
// tests and the headless runner.
void reset_all_records();
