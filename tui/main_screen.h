// The main screen: menu bar, CODE, MEMORY and REGISTERS windows, the title
// box and the memory window's scrolling.
#pragma once
#include "machine/status_notes.h"


void display_screen();
void refresh_display();
// The REGISTERS window drawn now, whatever the refresh flags say.
void refresh_register_window();
void display_title();
void memory_scroll(int direction);  // 0 up, 1 down
void memory_position();
// A note at the left of the status line (row 24, from column 1, at most
// STATUS_NOTE_WIDTH characters, clear of the run indicator at column 60),
// kept across redraws of the whole screen: what the serial line is linked
// to. "" removes it.
void set_status_note(const char* text);
// Draws the note again (or blanks its cells when there is none), over
// whatever a passing message (tui/status_line.h) left there.
void redraw_status_note();
