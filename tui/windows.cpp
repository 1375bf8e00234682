/*
 * Draws pop-up windows, buttons and scroll arrows cell by cell, and runs the wait loop of an OK
 * box. No record of open windows is kept here: the caller holds the coordinates and buffer needed
 * to restore the screen. Colours are set on the console first and apply to the cells put after
 * them, so the order of the calls matters.
 */
#include "tui/windows.h"

#include <cstring>

#include "machine/colors.h"
#include "term/console.h"

namespace {

// Code page 437 glyphs of the frames, button shadows and scroll arrows.
constexpr uint8_t BOX_TOP_LEFT = 0xDA, BOX_TOP_RIGHT = 0xBF, BOX_BOTTOM_LEFT = 0xC0,
                  BOX_BOTTOM_RIGHT = 0xD9, BOX_HORIZONTAL = 0xC4, BOX_VERTICAL = 0xB3;
constexpr uint8_t LOWER_HALF_BLOCK = 0xDC, UPPER_HALF_BLOCK = 0xDF;
constexpr uint8_t ARROW_UP = 0x1E, ARROW_DOWN = 0x1F;

constexpr int BLACK = 0;

void put_at(int col, int row, uint8_t ch) {
  goto_xy(col, row);
  put_ch(ch);
}

}  // namespace

void window_back(int x1, int x2, int y1, int y2, int background, int border, int buffer) {
  cursor_off();

  // The saved area is the box plus its shadow column and row.
  save_video(x1, x2 + 1, y1, y2 + 1, buffer);

  const uint8_t box_attr = make_attr(background, BLACK);
  for (int row = y1; row < y2; ++row)
    for (int col = x1; col < x2; ++col) set_attr(col, row, box_attr);

  // Shadow: one column to the right, one row below, each shifted by one.
  text_color(BLACK);
  text_background(BLACK);
  for (int row = y1 + 1; row < y2; ++row) put_at(x2, row, ' ');
  for (int col = x1 + 1; col <= x2; ++col) put_at(col, y2, ' ');

  text_color(border);
  text_background(background);
  // x2 and y2 belong to the shadow, so with x1 = 10 and x2 = 20 the corners stand in columns 10
  // and 19 and the line between them covers 11 to 18.
  put_at(x1, y1, BOX_TOP_LEFT);
  put_at(x1, y2 - 1, BOX_BOTTOM_LEFT);
  put_at(x2 - 1, y1, BOX_TOP_RIGHT);
  put_at(x2 - 1, y2 - 1, BOX_BOTTOM_RIGHT);
  for (int col = x1 + 1; col <= x2 - 2; ++col) {
    put_at(col, y1, BOX_HORIZONTAL);
    put_at(col, y2 - 1, BOX_HORIZONTAL);
  }
  for (int row = y1 + 1; row <= y2 - 2; ++row) {
    put_at(x1, row, BOX_VERTICAL);
    put_at(x2 - 1, row, BOX_VERTICAL);
  }

  cursor_on();
}

// Both faces, "[OK]" and " OK ", take n + 2 cells, so a change of `selected` repaints the same
// ones. For "OK" at x = 10 the face is columns 10 to 13, with the shadow in column 14 and, one row
// down, in 11 to 14.
void put_button(int x, int y, const char* label, int window_background, int button_background,
                int button_text, int selected) {
  const int n = static_cast<int>(std::strlen(label));
  text_color(button_text);
  text_background(button_background);
  goto_xy(x, y);
  cprintf(selected ? "[%s]" : " %s ", label);

  text_color(BLACK);
  text_background(window_background);
  put_at(x + n + 2, y, LOWER_HALF_BLOCK);
  put_at(x, y + 1, ' ');
  for (int col = x + 1; col <= x + n + 2; ++col) put_at(col, y + 1, UPPER_HALF_BLOCK);
}

// Shifts the face one cell right, onto the shadow's column, and blanks the row below. It paints
// exactly the cells put_button does, so either can be drawn over the other.
void push_button(int x, int y, const char* label, int window_background, int button_background,
                 int button_text) {
  const int n = static_cast<int>(std::strlen(label));
  text_color(BLACK);
  text_background(window_background);
  put_at(x, y, ' ');

  text_color(button_text);
  text_background(button_background);
  goto_xy(x + 1, y);
  cprintf("[%s]", label);

  text_color(BLACK);
  text_background(window_background);
  for (int col = x; col <= x + n + 2; ++col) put_at(col, y + 1, ' ');
}

void draw_scroll(int x, int y) {
  text_color(s_colors.scroll_buttons);
  text_background(s_colors.scroll_background);
  put_at(x, y, ARROW_UP);
  put_at(x, y + 1, ARROW_DOWN);
}

void acknowledge_ok(int x, int y, int window_background, int button_background, int button_text) {
  // Until a press is seen, col and row are mere zeros and must not count as a hit on a button in
  // the screen's corner.
  bool have_position = false;
  int col = 0, row = 0;
  uint8_t last_key = 0xFF;  // nothing read yet
  auto on_button = [&] { return have_position && row == y && col >= x && col <= x + 3; };

  do {
    while (leftb_pressed()) {
      int px, py;
      mouse_position(&px, &py);
      // Eight mouse units make one cell: px = 85 gives column 10. The last position read while the
      // button is held decides after the release.
      col = px / 8;
      row = py / 8;
      have_position = true;
      if (on_button())
        push_button(x, y, "OK", window_background, button_background, button_text);
      else
        put_button(x, y, "OK", window_background, button_background, button_text, 1);
    }
    if (key_waiting()) {
      last_key = get_key();
      // An extended key is one key: its scan code is not a key byte of its own.
      if (last_key == 0) get_key();
    }
  } while (!on_button() && last_key != KEY_ENTER);
}
