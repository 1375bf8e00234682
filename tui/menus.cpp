// The menu engine, the menu bar and the View, Modify and Pins/interrupts menus.
#include "tui/menus.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/cpu.h"
#include "memory/memory.h"
#include "periph/interrupts.h"
#include "periph/ports.h"
#include "periph/timer.h"
#include "machine/code_buffer.h"
#include "tui/port_dialog.h"
#include "tui/file_menu.h"
#include "tui/run_menu.h"
#include "tui/options_menu.h"
#include "tui/interactive_run.h"
#include "tui/setup_menu.h"
#include "machine/sim_flags.h"
#include "tui/screen_state.h"
#include "machine/colors.h"
#include "term/console.h"
#include "tui/dialogs.h"
#include "tui/input.h"
#include "tui/layout.h"
#include "tui/main_screen.h"
#include "tui/windows.h"

namespace {

constexpr int MENU_BUFFER = 0;
constexpr int OPEN_PAUSE_MS = 100;

// Capital letters are hot keys, but "F" stays plain so that key names such
// as "F2" do not light up.
bool is_hot_key(char c) { return c >= 'A' && c <= 'Z' && c != 'F'; }

void draw_item(int x, int row, const char* item, int background, int text, int highlight) {
  text_background(background);
  text_color(text);
  goto_xy(x + 1, row);
  put_ch(' ');
  for (const char* p = item; *p; ++p) {
    text_color(is_hot_key(*p) ? highlight : text);
    put_ch(static_cast<uint8_t>(*p));
  }
  text_color(text);
  put_ch(' ');
}

// The number of the last item that carries the letter as a hot key; none
// leaves `result` as it was.
void hot_key(uint8_t key, int count, const char* const* items, int* result) {
  const int letter = std::toupper(key);
  for (int k = 0; k < count; ++k)
    for (const char* p = items[k]; *p; ++p)
      if (is_hot_key(*p) && *p == letter) {
        *result = k + 1;
        break;
      }
}

// The pointer's cell.
void pointer_cell(int* col, int* row) {
  int x, y;
  mouse_position(&x, &y);
  *col = x / 8;
  *row = y / 8;
}

// The bar's menus: where each opens, where its title is, and its body.
struct BarMenu {
  int first_col, last_col;
  void (*body)(uint8_t*);
};
constexpr int BAR_MENUS = 7;
const BarMenu bar[BAR_MENUS] = {
    {2, 5, filemenu},    {10, 14, setupmenu},  {19, 22, viewmenu}, {27, 32, modifymenu},
    {37, 39, runmenu},   {44, 50, optionmenu}, {55, 69, pinmenu},
};

// The menu whose title lies under the pointer on row 0, or 0.
int menu_under_pointer() {
  int col, row;
  pointer_cell(&col, &row);
  if (row != 0) return 0;
  for (int n = 1; n <= BAR_MENUS; ++n)
    if (col >= bar[n - 1].first_col && col <= bar[n - 1].last_col) return n;
  return 0;
}

// Bar menus share their colours.
int bar_menu(int x, int count, uint8_t* direction, const char* const* items) {
  return display_menu(x, 1, count, s_colors.menu_background, s_colors.window_border,
                      s_colors.menu_text, s_colors.menu_highlight, s_colors.menu_select, direction,
                      items);
}

}  // namespace

int display_menu(int x, int y, int count, int background, int border, int text, int highlight,
                 int select, uint8_t* direction, const char* const* items) {
  *direction = MENU_STAYED;
  int result = -1;  // none yet
  int selection = 0, drawn = -1;
  int width = 0;
  for (int k = 0; k < count; ++k) width = std::max(width, static_cast<int>(std::strlen(items[k])));
  width += 5;

  cursor_off();
  window_back(x, x + width - 1, y, y + count + 2, background, border, MENU_BUFFER);
  cursor_on();
  delay_ms(OPEN_PAUSE_MS);

  for (;;) {
    if (selection != drawn) {
      cursor_off();
      for (int k = 0; k < count; ++k)
        draw_item(x, y + k + 1, items[k], k == selection ? select : background, text, highlight);
      cursor_on();
      drawn = selection;
    }

    if (leftb_pressed()) {
      int col, row;
      pointer_cell(&col, &row);
      result = 0;
      for (int k = 0; k < count; ++k) {
        const int len = static_cast<int>(std::strlen(items[k]));
        if (row == y + k + 1 && col >= x + 2 && col <= x + 1 + len) {
          selection = k;
          result = k + 1;
          *direction = MENU_STAYED;
          break;
        }
      }
      if (row == 0) *direction = MENU_BAR_CLICK;
    }

    if (key_waiting()) {
      // One byte a pass: the 0 before a scan code matches nothing, and the
      // scan code acts on the next pass. "H", "P", "K" and "M" are those
      // scan codes too, so the capitals act as the arrows.
      const uint8_t key = get_key();
      switch (key) {
        case SCAN_UP:
          if (selection > 0) --selection;
          break;
        case SCAN_DOWN:
          if (selection < count - 1) ++selection;
          break;
        case KEY_ENTER: result = selection + 1; break;
        case KEY_ESCAPE: result = 0; break;
        case SCAN_RIGHT:
          result = 0;
          *direction = MENU_RIGHT;
          break;
        case SCAN_LEFT:
          result = 0;
          *direction = MENU_LEFT;
          break;
        default: hot_key(key, count, items, &result); break;
      }
    }

    if (result >= 0 && !leftb_pressed()) break;
  }

  cursor_off();
  restore_video(x, x + width, y, y + count + 3, MENU_BUFFER);
  cursor_on();
  return result;
}

void mainmenu(int n) {
  if (n == 0) n = menu_under_pointer();
  if (n < 1 || n > BAR_MENUS) return;
  uint8_t direction;
  do {
    direction = MENU_STAYED;
    bar[n - 1].body(&direction);
    if (direction == MENU_RIGHT) {
      n = n % BAR_MENUS + 1;
    } else if (direction == MENU_LEFT) {
      n = n == 1 ? BAR_MENUS : n - 1;
    } else if (direction == MENU_BAR_CLICK) {
      // A click on none of the titles opens the same menu again.
      if (const int under = menu_under_pointer()) n = under;
    }
  } while (direction != MENU_STAYED);
}

void viewmenu(uint8_t* direction) {
  static const char* const items[] = {"Memory  "};
  if (bar_menu(19, 1, direction, items) == 1) memory_position();
}

namespace {

void edit_pc() {
  const layout::Pos at = layout::PC_VALUE;
  text_background(s_colors.edit_value_background);
  goto_xy(at.col, at.row);
  cprintf("     ");
  current.PC = get_value(at.col, at.row, 4, s_colors.edit_value_background, s_colors.edit_value_foreground);
  if (code_position != -1) decode_line(current.PC);
  refresh_reg_window = TRUE;
  refresh_code_window = TRUE;
}

}  // namespace

void modifymenu(uint8_t* direction) {
  static const char* const items[] = {
      "Memory       ", "-------------", "pOrt         ", "Accumulator  ",
      "Index        ", "-------------", "ccR          ", "Pc           ",
      "Sp           ", "-------------", "reset Cycles ",
  };
  switch (bar_menu(27, 11, direction, items)) {
    case 1: modify_memory(); break;
    case 3: modify_ports(); break;
    case 4: modify_accumulators(); break;
    case 5: modify_index(); break;
    case 7: modify_ccr(); break;
    case 8: edit_pc(); break;
    case 9: modify_sp(); break;
    case 11:
      current.CYCLES = 0;
      current.us = 0;
      restart_peripheral_time();  // the timer counts on from where it is
      refresh_reg_window = TRUE;
      break;
    default: break;  // nothing chosen, or a separator
  }
}

void pinmenu(uint8_t* direction) {
  static const char* const items[] = {
      "Strba (latch portcl)", "Irq                 ", "Xirq                ",
      "Reset               ",
  };
  const int choice = bar_menu(55, 4, direction, items);
  if (code_position == -1) return;  // nothing loaded: the pins do nothing
  switch (choice) {
    case 1:
      emul_ptr[static_cast<uint16_t>(current.initlo + PORTCL_OFFSET)] =
          emul_ptr[static_cast<uint16_t>(current.initlo + PORTC_OFFSET)];
      refresh_reg_window = TRUE;
      refresh_mem_window = TRUE;
      break;
    case 2: interrupt_flags.irq = 1; break;
    case 3: interrupt_flags.xirq = 1; break;
    case 4: interrupt_flags.reset = 1; break;
    default: break;
  }
}
