// The error and warning boxes. fatal_error lives with the warning interface
// (memory/warnings.h) so the core can reach it without a screen.
#pragma once
#include <string>

// The error box's codes.
enum ERROR_CODE : int {
  ERR_OPEN_FILE = 1,       // "Unable to open file"
  ERR_OPEN_INPUT = 2,      // "Unable to open input file"
  ERR_OPEN_OUTPUT = 3,     // "Unable to open output file"
  ERR_WRITE_SETTINGS = 4,  // "Unable to write to config file"
};

void non_fatal_error(int type);
// The error box with a message of its own ("ERROR: " and the message over
// up to four rows; a long quoted name loses its middle so that the reason
// stays).
void error_message_box(const std::string& message);
// Installs error_message_box (and the status line) as the report of a write
// that fails on the way (base/session_files.h).
void install_screen_output_failures();
void warning_message(int type);
