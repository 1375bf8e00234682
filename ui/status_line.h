// A message on the status line: row 24, columns 0 to 58 (the run's spinner
// has column 60 on), in the code text colour on the editor background. It
// stays until it is cleared or another message replaces it.
#pragma once
#include <cstddef>

constexpr size_t STATUS_MESSAGE_WIDTH = 59;

// Shows `text` (cut to the width), the rest of the area blank.
void show_status_message(const char* text);
// Blanks the area if a message is shown.
void clear_status_message();
// Takes the area as holding no message, without drawing (a fresh start).
void forget_status_message();
