// How the terminal backend shows cells: glyphs and colours, without a terminal.
#include <gtest/gtest.h>

#include <set>

#include "term/terminal.h"

namespace {

TEST(TerminalGlyphs, TheProgramsCodePage437CharactersAsUnicode) {
  const struct { uint8_t cp437; char32_t unicode; char ascii; } table[] = {
      {0xDA, U'┌', '+'}, {0xC4, U'─', '-'}, {0xC2, U'┬', '+'}, {0xBF, U'┐', '+'},
      {0xB3, U'│', '|'}, {0xC3, U'├', '+'}, {0xC1, U'┴', '+'}, {0xB4, U'┤', '+'},
      {0xC0, U'└', '+'}, {0xD9, U'┘', '+'}, {0xC5, U'┼', '+'}, {0xCD, U'═', '='},
      {0xBA, U'║', '|'}, {0xC9, U'╔', '+'}, {0xBC, U'╝', '+'},
      {0xDC, U'▄', '_'}, {0xDF, U'▀', '-'}, {0xDB, U'█', '#'}, {0xB0, U'░', '#'},
      {0x1E, U'▲', '^'}, {0x1F, U'▼', 'v'}, {0x10, U'►', '>'}, {0x11, U'◄', '<'},
      {0x18, U'↑', '^'}, {0x19, U'↓', 'v'}, {0x1A, U'→', '>'}, {0x1B, U'←', '<'},
      {0xE6, U'µ', 'u'}, {0xE1, U'ß', 'B'}, {0xF8, U'°', 'o'}, {0xF1, U'±', '+'},
      {0x82, U'é', 'e'}, {0x9A, U'Ü', 'U'}, {0xFE, U'■', '#'},
      {0x00, U' ', ' '}, {0xFF, U' ', ' '}, {' ', U' ', ' '}, {'A', U'A', 'A'},
      {'~', U'~', '~'}, {'$', U'$', '$'}};
  for (const auto& t : table) {
    EXPECT_EQ(cp437_to_unicode(t.cp437), t.unicode) << std::hex << int(t.cp437);
    EXPECT_EQ(cp437_to_ascii(t.cp437), t.ascii) << std::hex << int(t.cp437);
  }
}

TEST(TerminalGlyphs, EveryCharacterHasAPrintableFormAndNoTwoUnicodeFormsClash) {
  std::set<char32_t> seen;
  for (int c = 1; c < 255; ++c) {
    const char32_t u = cp437_to_unicode(static_cast<uint8_t>(c));
    EXPECT_GE(u, U' ') << c;
    if (c != ' ') {
      EXPECT_TRUE(seen.insert(u).second) << "two characters show as U+" << std::hex << int(u);
    }
    const char a = cp437_to_ascii(static_cast<uint8_t>(c));
    EXPECT_TRUE(a >= 32 && a < 127) << c;
  }
}

TEST(TerminalColours, TextModeOrderBecomesCursesOrder) {
  // Blue and red, cyan and brown swap between the two orders.
  const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(curses_colour(c, ColourDepth::SIXTEEN), ansi[c]) << c;
    EXPECT_EQ(curses_colour(c, ColourDepth::EIGHT), ansi[c] & 7) << c;
  }
  // The exact palette: black, brown (#AA5500 -> #AF5F00), yellow, white.
  EXPECT_EQ(curses_colour(0, ColourDepth::XTERM256), 16);
  EXPECT_EQ(curses_colour(6, ColourDepth::XTERM256), 130);
  EXPECT_EQ(curses_colour(14, ColourDepth::XTERM256), 227);
  EXPECT_EQ(curses_colour(15, ColourDepth::XTERM256), 231);
}

TEST(TerminalColours, DepthFromWhatTheTerminalOffers) {
  EXPECT_EQ(colour_depth_for(256, 65536), ColourDepth::XTERM256);
  EXPECT_EQ(colour_depth_for(16, 256), ColourDepth::SIXTEEN);
  EXPECT_EQ(colour_depth_for(16, 64), ColourDepth::EIGHT);  // not enough pairs for 16 x 16
  EXPECT_EQ(colour_depth_for(8, 64), ColourDepth::EIGHT);
  EXPECT_EQ(colour_depth_for(0, 0), ColourDepth::MONO);
}

TEST(TerminalColours, AttributesToPairsAtEachDepth) {
  const struct {
    uint8_t attr;
    ColourDepth depth;
    int fg, bg, pair;
    bool bold, blank;
  } cases[] = {
      // 16 colours: pair = background * 16 + foreground, bright backgrounds kept
      {0x1F, ColourDepth::SIXTEEN, 15, 1, 31, false, false},
      {0x9E, ColourDepth::SIXTEEN, 14, 9, 158, false, false},
      {0x07, ColourDepth::XTERM256, 7, 0, 7, false, false},
      {0xF0, ColourDepth::XTERM256, 0, 15, 240, false, false},
      // invisible text: a blank in a pair that exists (never pair 0)
      {0x00, ColourDepth::SIXTEEN, 0, 0, 7, false, true},
      {0x77, ColourDepth::SIXTEEN, 7, 7, 112, false, true},
      {0x44, ColourDepth::XTERM256, 4, 4, 71, false, true},
      // 8 colours: bright text by bold, bright backgrounds as the dark twin
      {0x9E, ColourDepth::EIGHT, 6, 1, 14, true, false},
      {0x1F, ColourDepth::EIGHT, 7, 1, 15, true, false},
      // a colour on its own twin takes the contrasting text colour, so it
      // stays visible where bold is not shown brighter
      {0x19, ColourDepth::EIGHT, 7, 1, 15, true, false},   // bright blue on blue
      {0x7F, ColourDepth::EIGHT, 0, 7, 56, true, false},   // white on light grey: the box frames
      {0x91, ColourDepth::EIGHT, 7, 1, 15, false, false},  // blue on bright blue
      {0xF7, ColourDepth::EIGHT, 0, 7, 56, false, false},  // light grey on white
      {0x7F, ColourDepth::SIXTEEN, 15, 7, 127, false, false},
      {0x99, ColourDepth::EIGHT, 1, 1, 15, false, true},
      {0x08, ColourDepth::EIGHT, 7, 0, 7, false, false},  // dark grey on black: grey
  };
  for (const auto& c : cases) {
    const CellLook look = cell_look(c.attr, c.depth);
    EXPECT_EQ(look.blank, c.blank) << std::hex << int(c.attr);
    EXPECT_EQ(look.pair, c.pair) << std::hex << int(c.attr);
    EXPECT_EQ(look.bold, c.bold) << std::hex << int(c.attr);
    EXPECT_NE(look.pair, 0) << std::hex << int(c.attr);
    if (!c.blank) {
      EXPECT_EQ(look.fg, c.fg) << std::hex << int(c.attr);
      EXPECT_EQ(look.bg, c.bg) << std::hex << int(c.attr);
    }
  }
  // Monochrome: light backgrounds in reverse video, bright text in bold.
  const CellLook mono = cell_look(0x7F, ColourDepth::MONO);
  EXPECT_TRUE(mono.reverse);
  EXPECT_TRUE(mono.bold);
  EXPECT_FALSE(cell_look(0x07, ColourDepth::MONO).reverse);
}

// Text whose two colours differ is never drawn in one colour on the same
// colour, at any depth: the 16 colours fold to 8 on some terminals (the
// Linux console, TERM=xterm), and a bright text colour folds onto its twin.
TEST(TerminalColours, DifferentColoursNeverFoldIntoInvisibleText) {
  for (ColourDepth depth : {ColourDepth::EIGHT, ColourDepth::SIXTEEN, ColourDepth::XTERM256}) {
    for (int fg = 0; fg < 16; ++fg) {
      for (int bg = 0; bg < 16; ++bg) {
        if (fg == bg) continue;
        const CellLook look = cell_look(static_cast<uint8_t>(bg << 4 | fg), depth);
        EXPECT_FALSE(look.blank) << fg << " on " << bg;
        EXPECT_NE(curses_colour(look.fg, depth), curses_colour(look.bg, depth))
            << fg << " on " << bg << " at depth " << static_cast<int>(depth);
      }
    }
  }
}

// The pairs of the default colour scheme (text on background, as the main
// screen, the menus, the boxes, the input fields and the colour dialog's
// samples draw them) keep their own colours at 16 and 256 colours and stay
// readable at 8.
TEST(TerminalColours, TheDefaultSchemeIsReadableAtEveryDepth) {
  const struct {
    int fg, bg;
    const char* what;
  } pairs[] = {
      {0, 7, "menu text"},          {4, 7, "hot keys, box messages"},
      {0, 2, "selected item"},      {4, 2, "selected item's hot key"},
      {15, 7, "box and menu frames"}, {15, 1, "screen frame, values"},
      {2, 1, "labels"},             {4, 1, "link indicators, breakpoints"},
      {14, 1, "code text"},         {14, 4, "input fields, current line"},
      {14, 2, "buttons"},           {14, 0, "scroll arrows"},
      {7, 0, "grey sample"},        {4, 0, "red sample"},
      {2, 0, "green sample"},       {1, 0, "blue sample"},
      {15, 0, "white sample"},
  };
  for (const auto& p : pairs) {
    const uint8_t attr = static_cast<uint8_t>(p.bg << 4 | p.fg);
    for (ColourDepth depth : {ColourDepth::SIXTEEN, ColourDepth::XTERM256}) {
      const CellLook look = cell_look(attr, depth);
      EXPECT_EQ(look.fg, p.fg) << p.what;
      EXPECT_EQ(look.bg, p.bg) << p.what;
    }
    const CellLook eight = cell_look(attr, ColourDepth::EIGHT);
    EXPECT_FALSE(eight.blank) << p.what;
    EXPECT_NE(eight.fg, eight.bg) << p.what << " at 8 colours";
    EXPECT_EQ(eight.bg, p.bg & 7) << p.what;
    EXPECT_FALSE(cell_look(attr, ColourDepth::MONO).blank) << p.what;
  }
}

TEST(TerminalColours, NoAttributeUsesPairZeroOrAPairBeyondTheTable) {
  for (ColourDepth depth : {ColourDepth::EIGHT, ColourDepth::SIXTEEN, ColourDepth::XTERM256}) {
    const int limit = depth == ColourDepth::EIGHT ? 64 : 256;
    for (int attr = 0; attr < 256; ++attr) {
      const CellLook look = cell_look(static_cast<uint8_t>(attr), depth);
      EXPECT_GT(look.pair, 0) << attr;
      EXPECT_LT(look.pair, limit) << attr;
    }
  }
}

}  // namespace
