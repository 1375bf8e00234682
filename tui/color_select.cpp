/*
 * Runs a dialog in which the user edits a working copy of the screen colours. color_select() saves
 * the screen beneath, draws the window and then polls mouse and keyboard, turning a click on a
 * sample into the same item key that typing gives. The edits reach s_colors only when activate()
 * handles OK, and activating any button ends the loop. The saved screen is then put back and the
 * main screen drawn again with the colours now in force.
 */
#include "tui/color_select.h"

#include <cctype>
#include <cstring>

#include "memory/memory.h"
#include "tui/options_menu.h"
#include "machine/settings_file.h"
#include "machine/sim_flags.h"
#include "tui/screen_state.h"
#include "machine/colors.h"
#include "term/console.h"
#include "tui/main_screen.h"
#include "tui/messages.h"
#include "tui/windows.h"

namespace {

constexpr int X1 = 2, X2 = 75, Y1 = 2, Y2 = 23;
constexpr int SAVE_BUFFER = 1;
// The struct is handled as an array of one-byte colours. A field added to it also needs an item
// text and a key, or item_texts ends in a null pointer that the drawing and the hit test would
// use.
constexpr int ENTRIES = sizeof(SCREEN_COLORS);
constexpr int LEFT_ENTRIES = 16;  // "1" to "G" in the left column
constexpr int LEFT_SAMPLE = 3, RIGHT_SAMPLE = 40, SAMPLE_WIDTH = 3;
constexpr int TEXT_OFFSET = 4;  // the item text starts four columns after its sample
constexpr int FIRST_ROW = 3;
constexpr int BUTTON_ROW = 15;
constexpr int HOLD_PAUSE_MS = 150;
constexpr int BLACK = 0;

// The order is that of the bytes in SCREEN_COLORS, and each first character must be the key
// entry_of_key() maps back to the same index.
const char* const item_texts[ENTRIES] = {
    "1> Menu/Window background",  "2> Menu text",
    "3> Menu select letter",      "4> Menu bar highlighter",
    "5> Screen background",       "6> Screen border",
    "7> Button backgrounds",      "8> Button text",
    "9> Window text",             "A> Window text (highlighted)",
    "B> Window border",           "C> Register window labels",
    "D> Register window values",  "E> Port file link indicators",
    "F> Memory window labels",    "G> Memory window values",
    "H> Scroll bar background",   "I> Scroll bar buttons",
    "J> User input background",   "K> User input text",
    "L> Code window text",        "M> Code window highlight (bgr)",
    "N> Code window highlight (fgr)", "O> Code window breakpoint",
};

enum ButtonId { OK, CANCEL, DEFAULT, BUTTONS };
struct Button {
  const char* label;
  int col, last_col;  // the face's columns
};
const Button buttons[BUTTONS] = {{"OK", 45, 48}, {"CANCEL", 51, 58}, {"DEFAULT", 61, 69}};

int sample_col(int entry) { return entry < LEFT_ENTRIES ? LEFT_SAMPLE : RIGHT_SAMPLE; }
// The right column starts again at the top: entry 16 ("H") is on row 3, entry 23 ("O") on row 10.
int entry_row(int entry) { return FIRST_ROW + (entry < LEFT_ENTRIES ? entry : entry - LEFT_ENTRIES); }

// The entry of an item key ("1" to "9", "A" to "O"), or -1.
int entry_of_key(int key) {
  if (key >= '1' && key <= '9') return key - '1';
  // "A" follows the nine digits as entry 9, and "O" gives 14 + 9 = 23, the last entry.
  if (key >= 'A' && key <= 'O') return key - 'A' + 9;
  return -1;
}

// The item key of the sample under a cell, or 0.
int key_of_sample(int col, int row) {
  for (int entry = 0; entry < ENTRIES; ++entry) {
    const int c = sample_col(entry);
    if (row == entry_row(entry) && col >= c && col < c + SAMPLE_WIDTH)
      return item_texts[entry][0];
  }
  return 0;
}

// The button whose face is under a cell, or BUTTONS.
int button_at(int col, int row) {
  if (row != BUTTON_ROW) return BUTTONS;
  for (int b = 0; b < BUTTONS; ++b)
    if (col >= buttons[b].col && col <= buttons[b].last_col) return b;
  return BUTTONS;
}

void draw_button(int b, bool selected) {
  put_button(buttons[b].col, BUTTON_ROW, buttons[b].label, s_colors.menu_background,
             s_colors.button_background, s_colors.button_text, selected ? 1 : 0);
}

// The samples take their colours from the working copy, so an edit shows before it is accepted;
// the buttons keep using s_colors.
void draw_samples_and_buttons(const uint8_t* working, int selected) {
  text_background(BLACK);
  for (int entry = 0; entry < ENTRIES; ++entry) {
    text_color(working[entry]);
    goto_xy(sample_col(entry), entry_row(entry));
    cprintf("###");
  }
  for (int b = 0; b < BUTTONS; ++b) draw_button(b, b == selected);
}

// DEFAULT: every factory setting, and what depends on the ones that changed.
void restore_defaults() {
  // Copied before the reset so that the memory map and the code display are rebuilt only when a
  // setting they depend on has changed.
  const SIMULATION before = simulation;
  const uint8_t method_before = sim_flags.code_method;
  set_colors_default();
  // The memory map follows the chip and the mode, as their choosers make it.
  if (simulation.chip != before.chip || simulation.mode != before.mode) set_memory_map();
  // A buffer written in the other method is not read in this one.
  if (sim_flags.code_method != method_before) restart_code_display();
}

void activate(int b, const uint8_t* working) {
  push_button(buttons[b].col, BUTTON_ROW, buttons[b].label, s_colors.menu_background,
              s_colors.button_background, s_colors.button_text);
  switch (b) {
    case OK:
      std::memcpy(&s_colors, working, ENTRIES);
      if (!write_settings_file()) non_fatal_error(ERR_WRITE_SETTINGS);  // the colours stay for this run
      break;
    case DEFAULT: restore_defaults(); break;
    default: break;  // CANCEL: the working copy is dropped
  }
  draw_button(b, true);
}

}  // namespace

void color_select() {
  window_back(X1, X2, Y1, Y2, s_colors.menu_background, s_colors.window_border, SAVE_BUFFER);
  uint8_t working[ENTRIES];
  std::memcpy(working, &s_colors, ENTRIES);
  text_color(s_colors.window_border);
  text_background(s_colors.menu_background);
  for (int entry = 0; entry < ENTRIES; ++entry) {
    goto_xy(sample_col(entry) + TEXT_OFFSET, entry_row(entry));
    cprintf("%s", item_texts[entry]);
  }

  int selected = OK;
  bool redraw = true;
  for (;;) {
    // Drawing waits for a key or click, since the loop polls without blocking and would otherwise
    // repaint on every pass.
    if (redraw) {
      draw_samples_and_buttons(working, selected);
      redraw = false;
    }

    // -1 means no event, while 0 is the first byte of an extended key, whose scan code is still to
    // be read.
    int event = -1;
    int pressed = BUTTONS;
    if (leftb_pressed()) {
      int x, y;
      mouse_position(&x, &y);
      const int col = x / 8, row = y / 8;
      // A miss returns 0 and must not be stored: event 0 would make the code below read a scan
      // code that nobody typed.
      if (const int key = key_of_sample(col, row)) event = key;
      pressed = button_at(col, row);
      if (pressed != BUTTONS) selected = pressed;
      delay_ms(HOLD_PAUSE_MS);
    }
    // A waiting key replaces a sample click from the same pass, but a button click stays in
    // `pressed` and is still activated.
    if (key_waiting()) event = std::toupper(get_key());

    int to_activate = pressed;
    if (event >= 0 || pressed != BUTTONS) redraw = true;
    if (const int entry = entry_of_key(event); entry >= 0) {
      // The mask wraps colour 15 round to 0.
      working[entry] = static_cast<uint8_t>((working[entry] + 1) & 15);
    } else if (event == KEY_TAB) {
      selected = (selected + 1) % BUTTONS;
    } else if (event == 0) {
      // The scan code is read whatever it is, or the next pass would take it for a key of its own.
      // Adding BUTTONS - 1 steps back without going negative: from OK, (0 + 2) % 3 is DEFAULT.
      if (get_key() == SCAN_SHIFT_TAB) selected = (selected + BUTTONS - 1) % BUTTONS;
    } else if (event == KEY_ENTER) {
      to_activate = selected;
    }

    if (to_activate != BUTTONS) {
      activate(to_activate, working);
      break;
    }
  }

  // The area takes in one column and one row more than the window's own corners.
  restore_video(X1, X2 + 1, Y1, Y2 + 1, SAVE_BUFFER);
  display_screen();
  screen_view.refresh_code_window = TRUE;
  screen_view.refresh_mem_window = TRUE;
  screen_view.refresh_reg_window = TRUE;
}
