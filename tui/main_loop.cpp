#include "tui/main_loop.h"

#include "core/cpu.h"
#include "memory/memory.h"
#include "memory/warnings.h"
#include "periph/interrupts.h"
#include "periph/ports.h"
#include "periph/timer.h"
#include "machine/code_buffer.h"
#include "tui/port_dialog.h"
#include "tui/dialogs.h"
#include "tui/load_dialog.h"
#include "machine/program_start.h"
#include "tui/interactive_run.h"
#include "machine/settings_file.h"
#include "machine/startup.h"
#include "tui/screen_state.h"
#include "machine/colors.h"
#include "term/console.h"
#include "tui/input.h"
#include "tui/layout.h"
#include "tui/main_screen.h"
#include "tui/menus.h"
#include "tui/messages.h"

void startup(const ZorbuOptions& options) {
  video_mode();  // always a colour text screen here
  hide_text_cursor();
  mouse_reset();
  cursor_on();
  get_screen_colors();
  apply_session_choices(options);
  display_screen();
  display_title();
  build_machine();
  apply_session_port_links(options);
  reset_screen_view();
  set_warning_handler(warning_message);
  if (!options.program.empty()) load_startup_program(options.program.c_str());
  screen_view.quit_flag = 0;
}

namespace {

using namespace layout;

// An in-place register edit of the right-button table, over the value:
// FALSE on Escape, with *out as it was.
bool edit_field(Pos value, int n, uint16_t* out) {
  return get_value(value.col, value.row, n, 4, 14, out);  // red background, yellow text
}

// The same for an address register: a symbol's name is taken too; an
// unknown one stores nothing, as Escape does.
bool edit_address(Pos value, uint16_t* out) {
  return get_address(value.col, value.row, 4, 4, 14, out);  // red background, yellow text
}

// The same for a byte register: the low byte of what was typed.
void edit_byte(Pos value, uint8_t& destination) {
  uint16_t v;
  if (edit_field(value, 2, &v)) destination = static_cast<uint8_t>(v & 0xFF);
}

// One line of the code window, as its scroll arrows move it: never before a
// program is loaded, and code_top stays within the buffer.
bool scroll_code(int direction) {
  if (code_buffer.code_position == -1) return false;
  if (direction == 0 && code_buffer.code_top > 0) {
    --code_buffer.code_top;
  } else if (direction == 1 && code_buffer.code_top < CODE_LINES - 1) {
    ++code_buffer.code_top;
  } else {
    return false;
  }
  screen_view.refresh_code_window = TRUE;
  return true;
}

// A window's worth of lines (PgUp / PgDn), as far as the bounds allow.
void page_code(int direction) {
  for (int i = 0; i < WINDOW_ROWS; ++i) {
    if (!scroll_code(direction)) break;
  }
}

void page_memory(int direction) {
  for (int i = 0; i < WINDOW_ROWS; ++i) memory_scroll(direction);
}

// The mouse wheel scrolls the window under the pointer, three lines a notch
// as its scroll arrows move it (the code window within the buffer); over
// anything else it does nothing.
constexpr int WHEEL_LINES = 3;

bool in_window_rows(int row) { return row >= FIRST_WINDOW_ROW && row < FIRST_WINDOW_ROW + WINDOW_ROWS; }

void wheel(const WheelTurn& turn) {
  if (!in_window_rows(turn.row)) return;
  const int direction = turn.up ? 0 : 1;
  if (turn.col > LEFT_COLUMN && turn.col <= CODE_SCROLL_COLUMN) {
    for (int i = 0; i < WHEEL_LINES; ++i) {
      if (!scroll_code(direction)) break;
    }
  } else if (turn.col > DIVIDER_COLUMN && turn.col <= MEMORY_SCROLL_COLUMN) {
    for (int i = 0; i < WHEEL_LINES; ++i) memory_scroll(direction);
  }
}

void left_button() {
  int x, y;
  mouse_position(&x, &y);
  const int col = x / 8, row = y / 8;
  if (row == MENU_ROW) {
    mainmenu(0);
  } else if (row == SCROLL_UP_ROW && col == MEMORY_SCROLL_COLUMN) {
    memory_scroll(0);
    delay_ms(150);
  } else if (row == SCROLL_DOWN_ROW && col == MEMORY_SCROLL_COLUMN) {
    memory_scroll(1);
    delay_ms(150);
  } else if (row == SCROLL_UP_ROW && col == CODE_SCROLL_COLUMN) {
    if (scroll_code(0)) delay_ms(150);
  } else if (row == SCROLL_DOWN_ROW && col == CODE_SCROLL_COLUMN) {
    if (scroll_code(1)) delay_ms(150);
  }
}

// The right-button zones of the register window, each a stretch of one row.
struct Zone {
  int row, first_col, last_col;
  void (*act)(int col);
};

void edit_pc(int) {
  text_background(4);
  goto_xy(PC_VALUE.col, PC_VALUE.row);
  cprintf("     ");
  if (!edit_address(PC_VALUE, &current.PC)) return;
  if (code_buffer.code_position != -1) decode_line(current.PC);
  screen_view.refresh_code_window = TRUE;
}

// Bit 7 (S) under the first column, bit 0 (C) under the last.
void toggle_ccr_bit(int col) {
  current.CCR.all ^= static_cast<uint8_t>(1u << (CCR_LAST_BIT_COLUMN - col));
  delay_ms(150);
}

void edit_accd(int) {
  uint16_t d;
  if (!edit_field(ACCD_VALUE, 4, &d)) return;
  current.ACCA.all = static_cast<uint8_t>(d >> 8);
  current.ACCB.all = static_cast<uint8_t>(d & 0xFF);
}

const Zone register_zones[] = {
    {PC_VALUE.row, PC_LABEL.col, PC_ZONE_END, edit_pc},
    {CCR_BITS.row, CCR_BITS.col, CCR_LAST_BIT_COLUMN, toggle_ccr_bit},
    {SP_VALUE.row, SP_LABEL.col, SP_ZONE_END, [](int) { modify_sp(); }},
    {ACCA_VALUE.row, ACCA_LABEL.col, ACC_ZONE_END,
     [](int) { edit_byte(ACCA_VALUE, current.ACCA.all); }},
    {ACCB_VALUE.row, ACCB_LABEL.col, ACC_ZONE_END,
     [](int) { edit_byte(ACCB_VALUE, current.ACCB.all); }},
    {ACCD_VALUE.row, ACCD_LABEL.col, ACCD_ZONE_END, edit_accd},
    {INX_VALUE.row, INX_LABEL.col, INDEX_ZONE_END, [](int) { edit_field(INX_VALUE, 4, &current.INX); }},
    {INY_VALUE.row, INY_LABEL.col, INDEX_ZONE_END, [](int) { edit_field(INY_VALUE, 4, &current.INY); }},
    {PORTA_ROW, PORT_LABEL_COLUMN, PORT_ZONE_END, [](int) { modify_port(porta_info); }},
    {PORTB_ROW, PORT_LABEL_COLUMN, PORT_ZONE_END, [](int) { modify_port(portb_info); }},
    {PORTC_ROW, PORT_LABEL_COLUMN, PORT_ZONE_END, [](int) { modify_port(portc_info); }},
    {PORTD_ROW, PORT_LABEL_COLUMN, PORT_ZONE_END, [](int) { modify_port(portd_info); }},
    {PORTE_ROW, PORT_LABEL_COLUMN, PORT_ZONE_END, [](int) { modify_port(porte_info); }},
};

// The rows that show a register (PC, SP, ACCA, ACCB, ACCD, with CCR, INX and
// INY beside them): a right click there, on a zone or not, refreshes the
// register window. The port dialog refreshes it itself when it closes.
bool register_row(int row) {
  return row == PC_VALUE.row || row == SP_VALUE.row || row == ACCA_VALUE.row ||
         row == ACCB_VALUE.row || row == ACCD_VALUE.row;
}

void right_button() {
  int x, y;
  mouse_position(&x, &y);
  const int col = x / 8, row = y / 8;
  if (row == SCROLL_UP_ROW || row == SCROLL_DOWN_ROW) {
    const int direction = row == SCROLL_UP_ROW ? 0 : 1;
    if (col == MEMORY_SCROLL_COLUMN) memory_scroll(direction);
    if (col == CODE_SCROLL_COLUMN) scroll_code(direction);
    return;
  }
  for (const Zone& zone : register_zones) {
    if (row == zone.row && col >= zone.first_col && col <= zone.last_col) {
      zone.act(col);
      break;
    }
  }
  if (register_row(row)) screen_view.refresh_reg_window = TRUE;
}

void extended_key(uint8_t scan) {
  switch (scan) {
    case SCAN_F2: loads19(); break;
    case SCAN_F4: execute_line(); break;
    case SCAN_F10: mainmenu(FILE_MENU); break;
    // Scrolling from the keyboard: the code window as its arrows move it, a
    // line or a window at a time; the memory window likewise with Ctrl.
    case SCAN_UP: scroll_code(0); break;
    case SCAN_DOWN: scroll_code(1); break;
    case SCAN_PAGE_UP: page_code(0); break;
    case SCAN_PAGE_DOWN: page_code(1); break;
    case SCAN_CTRL_UP: memory_scroll(0); break;
    case SCAN_CTRL_DOWN: memory_scroll(1); break;
    case SCAN_CTRL_PAGE_UP: page_memory(0); break;
    case SCAN_CTRL_PAGE_DOWN: page_memory(1); break;
    default:
      // Alt with a title's first letter opens that menu.
      if (const int n = bar_menu_of_alt_key(scan)) mainmenu(n);
      break;
  }
}

}  // namespace

void main_loop_pass() {
  refresh_display();
  if (leftb_pressed()) left_button();
  if (rightb_pressed()) right_button();
  for (WheelTurn turn; take_wheel(&turn);) wheel(turn);
  if (key_waiting()) {
    const uint8_t c = get_key();
    if (c == ' ') {
      execute_line();
    } else if (c == 0) {
      extended_key(get_key());
    }
  }
}

void main_loop() {
  while (screen_view.quit_flag == 0) main_loop_pass();
}

void shutdown_console() {
  cursor_off();
  normal_text_cursor();
  text_background(0);
  text_color(15);
  clrscr();
  console_flush();
  console_shutdown();
}
