// The error and warning boxes. fatal_error lives with the warning interface
// (memory/warnings.h) so the core can reach it without a screen.
#pragma once

// The error box's codes.
enum ERROR_CODE : int {
  ERR_OPEN_FILE = 1,       // "Unable to open file"
  ERR_OPEN_INPUT = 2,      // "Unable to open input file"
  ERR_OPEN_OUTPUT = 3,     // "Unable to open output file"
  ERR_WRITE_SETTINGS = 4,  // "Unable to write to config file"
};

void non_fatal_error(int type);
void warning_message(int type);
