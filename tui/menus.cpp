// The menu engine, the menu bar and its table, and the View, Modify and
// Pins/interrupts menus.
#include "tui/menus.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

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
#include "tui/screen_state.h"
#include "machine/colors.h"
#include "term/console.h"
#include "tui/dialogs.h"
#include "tui/input.h"
#include "tui/layout.h"
#include "tui/main_screen.h"
#include "tui/windows.h"
#include "term/key_decoder.h"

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

// The menu whose title lies under the pointer on the bar, or 0.
int menu_under_pointer() {
  int col, row;
  pointer_cell(&col, &row);
  if (row != layout::MENU_ROW) return 0;
  for (int n = 1; n <= BAR_MENUS; ++n) {
    const BarMenu& menu = bar_menus[n - 1];
    if (col >= menu.column && col < menu.column + static_cast<int>(std::strlen(menu.title))) return n;
  }
  return 0;
}

}  // namespace

const BarMenu bar_menus[BAR_MENUS] = {
    {"File", 2, filemenu},
    {"Setup", 10, setupmenu},
    {"View", 19, viewmenu},
    {"Modify", 27, modifymenu},
    {"Run", 37, runmenu},
    {"Options", 44, optionmenu},
    {"Pins/interrupts", 55, pinmenu},
};

int bar_menu_of_alt_key(uint8_t scan) {
  for (int n = 1; n <= BAR_MENUS; ++n)
    if (scan == KeyDecoder::alt_scan_code(static_cast<uint8_t>(bar_menus[n - 1].title[0]))) return n;
  return 0;
}

void open_bar_menu(int n, std::span<const MenuItem> items, uint8_t* direction) {
  const int count = static_cast<int>(items.size());
  std::vector<std::string> marked(items.size());  // the switches' texts with their marks
  std::vector<const char*> texts(items.size());
  for (size_t k = 0; k < items.size(); ++k) {
    texts[k] = items[k].text;
    if (items[k].checked) {
      marked[k] = items[k].text;
      marked[k][0] = items[k].checked() ? '*' : ' ';
      texts[k] = marked[k].c_str();
    }
  }
  const int choice =
      display_menu(bar_menus[n - 1].column, layout::MENU_ROW + 1, count, s_colors.menu_background,
                   s_colors.window_border, s_colors.menu_text, s_colors.menu_highlight, s_colors.menu_select,
                   direction, texts.data());
  if (choice >= 1 && choice <= count) {
    const MenuItem& chosen = items[static_cast<size_t>(choice - 1)];
    if (chosen.action) chosen.action();
  }
}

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
    bar_menus[n - 1].body(&direction);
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
  static constexpr MenuItem items[] = {{"Memory  ", memory_position}};
  open_bar_menu(VIEW_MENU, items, direction);
}

namespace {

void edit_pc() {
  const layout::Pos at = layout::PC_VALUE;
  text_background(s_colors.edit_value_background);
  goto_xy(at.col, at.row);
  cprintf("     ");
  // Escape: the PC as it was, its cells drawn again.
  screen_view.refresh_reg_window = TRUE;
  if (!get_address(at.col, at.row, 4, s_colors.edit_value_background, s_colors.edit_value_foreground,
                   &current.PC))
    return;
  if (code_buffer.code_position != -1) decode_line(current.PC);
  screen_view.refresh_code_window = TRUE;
}

void reset_cycles() {
  current.CYCLES = 0;
  current.us = 0;
  restart_peripheral_time();  // the timer counts on from where it is
  screen_view.refresh_reg_window = TRUE;
}

// The pins act only on a loaded program.
bool program_loaded() { return code_buffer.code_position != -1; }

void latch_port_c() {
  if (!program_loaded()) return;
  emul_ptr[static_cast<uint16_t>(current.initlo + PORTCL_OFFSET)] =
      emul_ptr[static_cast<uint16_t>(current.initlo + PORTC_OFFSET)];
  screen_view.refresh_reg_window = TRUE;
  screen_view.refresh_mem_window = TRUE;
}

void raise_irq() {
  if (program_loaded()) interrupt_flags.irq = 1;
}
void raise_xirq() {
  if (program_loaded()) interrupt_flags.xirq = 1;
}
void raise_reset() {
  if (program_loaded()) interrupt_flags.reset = 1;
}

}  // namespace

void modifymenu(uint8_t* direction) {
  static constexpr MenuItem items[] = {
      {"Memory       ", modify_memory},
      {"-------------", nullptr},
      {"pOrt         ", modify_ports},
      {"Accumulator  ", modify_accumulators},
      {"Index        ", modify_index},
      {"-------------", nullptr},
      {"ccR          ", modify_ccr},
      {"Pc           ", edit_pc},
      {"Sp           ", modify_sp},
      {"-------------", nullptr},
      {"reset Cycles ", reset_cycles},
  };
  open_bar_menu(MODIFY_MENU, items, direction);
}

void pinmenu(uint8_t* direction) {
  static constexpr MenuItem items[] = {
      {"Strba (latch portcl)", latch_port_c},
      {"Irq                 ", raise_irq},
      {"Xirq                ", raise_xirq},
      {"Reset               ", raise_reset},
  };
  open_bar_menu(PINS_MENU, items, direction);
}
