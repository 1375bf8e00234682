// What the screen keeps between redraws: which windows must be drawn again,
// where the memory window stands, the name of the last load, and the exit
// request of the File menu.
#pragma once
#include <cstdint>

#include "core/types.h"
#include "tui/input.h"

struct SCREEN_VIEW {
  // Set by whoever changes what a window shows; cleared by refresh_display.
  BOOLEAN refresh_code_window = TRUE;
  BOOLEAN refresh_mem_window = TRUE;
  BOOLEAN refresh_reg_window = TRUE;

  int8_t quit_flag = 0;              // set by File, eXit
  char filename[FILE_PATH_SIZE] = "";  // the name typed for the last load, path included

  // The memory window's first address (normal mode) and first watch (watch mode).
  uint16_t mem_view_top = 0;
  uint16_t mem_first_watch = 0;
};
extern SCREEN_VIEW screen_view;

// The view of a machine just built: every window to be drawn, the memory
// window at $0000 and its first watch, no load named, no exit asked for.
void reset_screen_view();

// The screen's records at their start-up state: the view, the status note,
// no passing message, no warnings counted, the animated run's own pace.
void reset_screen_records();
// Every record of the program: the machine's (reset_machine_records) and the
// screen's.
void reset_all_records();
