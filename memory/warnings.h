// The one way the core, the memory path and the peripherals reach the user:
// a warning code (1 to 15). The interactive program installs the warning box;
// the headless runner and the tests install their own handler.
#pragma once
#include "core/types.h"

// What a step raised for the run that made it to look at: the run stops on
// them as the run options say, and clears them before its next step.
struct EVENT_FLAGS {
  BOOLEAN error_occurred = FALSE;      // raised by every error or warning
  BOOLEAN watch_modified = FALSE;      // raised by a write to a watched address
  BOOLEAN interrupt_occurred = FALSE;  // raised when registers are stacked
};
extern EVENT_FLAGS events;

typedef void (*WARNING_HANDLER)(int code);

// Installs the handler; nullptr restores the default, which only raises
// error_occurred.
void set_warning_handler(WARNING_HANDLER handler);

// Raises warning `code` through the installed handler.
void raise_warning(int code);

// Ends the program: runs the installed cleanup (the console restores the
// terminal), writes "FATAL ERROR: code %d\n" to standard error, exits with 1.
[[noreturn]] void fatal_error(int code);
void set_fatal_cleanup(void (*cleanup)());
// Runs the installed cleanup now, for a program that ends in its own words.
void run_fatal_cleanup();
