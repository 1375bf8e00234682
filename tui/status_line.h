// A passing message on the status line, where the status note of the main
// screen (tui/main_screen.h: what the serial line is linked to) stands: row
// 24, columns 1 to 58, clear of the run indicator at column 60, in the code
// text colour on the editor background. It stays until it is cleared or
// another message replaces it; cleared, the note is back.
#pragma once
#include <cstddef>

#include "tui/main_screen.h"

constexpr size_t STATUS_MESSAGE_WIDTH = STATUS_NOTE_WIDTH;
// A report that stands while no run goes on may take the run indicator's
// columns too: the row from column 1 to column 78.
constexpr size_t STATUS_REPORT_WIDTH = 78;

// Shows `text` (cut to the width), the rest of the area blank.
void show_status_message(const char* text);
// The same over the row's STATUS_REPORT_WIDTH columns: what a run or a step
// ended on, shown while none goes on (the next run's indicator takes its
// columns again once it is cleared).
void show_status_report(const char* text);
// The note again in place of the message, if a message is shown.
void clear_status_message();
// Takes the area as holding no message, without drawing (a fresh start).
void forget_status_message();
// The machine's status notes (machine/status_notes.h) go to this line.
void install_screen_notes();
