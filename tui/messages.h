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
  ERR_WRITE_FILE = 5,      // "Unable to write file"
};

void non_fatal_error(int type);
// The error box of `type` with the file and the reason beneath its text,
// over up to three more rows (a long quoted name loses its middle so that
// the reason stays); a message of a write that failed ("cannot write ...")
// gets ERR_WRITE_FILE's text.
void error_message_box(int type, const std::string& message);
// Installs error_message_box (and the status line) as the report of a write
// that fails on the way (base/session_files.h).
void install_screen_output_failures();
void warning_message(int type);
