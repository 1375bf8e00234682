// The ncursesw terminal backend.
#pragma once
#include <cstdint>

#include "term/backend.h"

// Takes over the terminal (raw keys, mouse reporting, hidden cursor) and
// returns the backend; the terminal is given back by shutdown(), at exit and
// on SIGINT, SIGTERM, SIGHUP and SIGQUIT. Returns nullptr with a message on
// standard error when standard input/output is not a terminal.
Backend* open_terminal_backend();

// How the cells are shown; the pieces below are pure so they can be tested
// without a terminal.

// The Unicode character of a code page 437 character (0 and 255 as spaces).
char32_t cp437_to_unicode(uint8_t ch);
// A plain ASCII stand-in for terminals without UTF-8 (+ - | for the frames).
char cp437_to_ascii(uint8_t ch);

// What the terminal can show: no colour, 8 colours (bright foregrounds by
// bold, bright backgrounds as their dark twins), the 16 ANSI colours, or the
// xterm 256-colour palette (the exact text-mode colours).
enum class ColourDepth { MONO, EIGHT, SIXTEEN, XTERM256 };
ColourDepth colour_depth_for(int colours, int colour_pairs);

struct CellLook {
  int fg, bg;    // text-mode colours 0..15 after folding to the depth
  int pair;      // curses colour pair (0 when MONO)
  bool bold;     // EIGHT: bright foreground; MONO: bright text
  bool reverse;  // MONO: a light background
  bool blank;    // text and background alike: the glyph is not visible
};
CellLook cell_look(uint8_t attr, ColourDepth depth);
// The curses colour number of text-mode colour 0..15 at a depth (the
// text-mode order is black, blue, green, cyan, red, magenta, brown, grey;
// curses numbers red 1 and blue 4).
int curses_colour(int colour, ColourDepth depth);
