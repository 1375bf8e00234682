/*
 * Drives the interactive simulator from screen set-up to screen release. After start-up, each pass
 * redraws whatever is marked stale, then turns mouse clicks and at most one key press into menu
 * calls, register edits or single steps. Handlers change the shared processor state and set
 * refresh flags instead of drawing the windows themselves, so their effect shows on the next pass.
 * The loop ends when another part of the program sets the quit flag, and the console must be
 * attached before start-up.
 */
#include "sim/main_loop.h"

#include "core/cpu.h"
#include "memory/memory.h"
#include "memory/warnings.h"
#include "periph/interrupts.h"
#include "periph/ports.h"
#include "periph/timer.h"
#include "sim/code_buffer.h"
#include "sim/dialogs.h"
#include "ui/dialogs.h"
#include "sim/loader.h"
#include "sim/run.h"
#include "sim/settings.h"
#include "sim/state.h"
#include "ui/colors.h"
#include "ui/console.h"
#include "ui/input.h"
#include "ui/main_screen.h"
#include "ui/menus.h"
#include "ui/messages.h"

void startup() {
  video_mode();  // always a colour text screen here
  hide_text_cursor();
  mouse_reset();
  cursor_on();
  get_screen_colors();
  display_screen();
  display_title();
  build_machine();
  set_warning_handler(warning_message);
  // A value left non-zero here would end main_loop before its first pass.
  quit_flag = 0;
}

namespace {

// An in-place register edit of the right-button table.
uint16_t edit_field(int col, int row, int n) {
  return get_value(col, row, n, 4, 14);  // red background, yellow text
}

// Direction 0 moves towards the first line and 1 towards the last. The top line stays within 0 to
// 1770, and an empty buffer does not scroll.
void scroll_code(int direction) {
  if (code_position == -1) return;
  if (direction == 0 && code_top > 0) {
    --code_top;
    refresh_code_window = TRUE;
  } else if (direction == 1 && code_top < CODE_LINES - 1) {
    ++code_top;
    refresh_code_window = TRUE;
  }
}

void left_button() {
  int x, y;
  mouse_position(&x, &y);
  // Mouse positions are divided into 8 by 8 cells, so x = 632 to 639 is column 79.
  const int col = x / 8, row = y / 8;
  if (row == 0) {
    mainmenu(0);
  } else if (row == 2 && col == 79) {
    memory_scroll(0);
    delay_ms(150);
  } else if (row == 3 && col == 79) {
    memory_scroll(1);
    delay_ms(150);
  } else if (row == 2 && col == 45) {
    if (code_top > 0 && code_position != -1) {
      scroll_code(0);
      delay_ms(150);
    }
  } else if (row == 3 && col == 45) {
    if (code_top < CODE_LINES - 1 && code_position != -1) {
      scroll_code(1);
      delay_ms(150);
    }
  }
}

void right_button() {
  int x, y;
  mouse_position(&x, &y);
  const int col = x / 8, row = y / 8;
  switch (row) {
    case 2:
      if (col == 79) memory_scroll(0);
      if (col == 45) scroll_code(0);
      return;
    case 3:
      if (col == 79) memory_scroll(1);
      if (col == 45) scroll_code(1);
      return;
    case 16:
      if (col >= 1 && col <= 9) {
        text_background(4);
        // Blanks the old value in the field's colour before the new one is typed over it.
        goto_xy(5, 16);
        cprintf("     ");
        current.PC = edit_field(5, 16, 4);
        // The code window gets a line for the new PC only if it already holds code.
        if (code_position != -1) decode_line(current.PC);
        refresh_code_window = TRUE;
      } else if (col >= 17 && col <= 24) {
        // Columns 17 to 24 are CCR bits 7 down to 0, so a click in column 20 flips 1 << 4, which
        // is $10.
        current.CCR.all ^= static_cast<uint8_t>(1u << (24 - col));
        delay_ms(150);
      } else if (col >= 50 && col <= 64) {
        modify_port(porta_info);
      }
      break;
    case 17:
      if (col >= 50 && col <= 64) modify_port(portb_info);
      return;
    case 18:
      if (col >= 1 && col <= 9) modify_sp();
      else if (col >= 50 && col <= 64) modify_port(portc_info);
      break;
    case 20:
      if (col >= 1 && col <= 13) current.ACCA.all = static_cast<uint8_t>(edit_field(7, 20, 2));
      else if (col >= 50 && col <= 64) modify_port(portd_info);
      break;
    case 21:
      if (col >= 1 && col <= 13) current.ACCB.all = static_cast<uint8_t>(edit_field(7, 21, 2));
      else if (col >= 25 && col <= 38) current.INX = edit_field(30, 21, 4);
      else if (col >= 50 && col <= 64) modify_port(porte_info);
      break;
    case 22:
      if (col >= 1 && col <= 15) {
        const uint16_t d = edit_field(7, 22, 4);
        // D is not stored by itself: entering $1234 puts $12 in A and $34 in B.
        current.ACCA.all = static_cast<uint8_t>(d >> 8);
        current.ACCB.all = static_cast<uint8_t>(d & 0xFF);
      } else if (col >= 25 && col <= 38) {
        current.INY = edit_field(30, 22, 4);
      }
      break;
    default:
      return;
  }
  // Only rows that break get here; those that return skip the register redraw.
  refresh_reg_window = TRUE;
}

void extended_key(uint8_t scan) {
  switch (scan) {
    case SCAN_F2: loads19(); break;
    case SCAN_F4: execute_line(); break;
    case SCAN_F10:
    case SCAN_ALT_F: mainmenu(1); break;
    case SCAN_ALT_S: mainmenu(2); break;
    case SCAN_ALT_V: mainmenu(3); break;
    case SCAN_ALT_M: mainmenu(4); break;
    case SCAN_ALT_R: mainmenu(5); break;
    case SCAN_ALT_O: mainmenu(6); break;
    case SCAN_ALT_P: mainmenu(7); break;
    default: break;
  }
}

}  // namespace

void main_loop_pass() {
  refresh_display();
  if (leftb_pressed()) left_button();
  if (rightb_pressed()) right_button();
  if (key_waiting()) {
    const uint8_t c = get_key();
    if (c == ' ') {
      execute_line();
    } else if (c == 0) {
      // A zero byte announces an extended key, whose scan code is the next byte, so two reads make
      // up one key.
      extended_key(get_key());
    }
  }
}

void main_loop() {
  while (quit_flag == 0) main_loop_pass();
}

void shutdown_console() {
  cursor_off();
  normal_text_cursor();
  // The colours come before the clear, so that the emptied screen takes them, and the flush must
  // precede the console's shutdown.
  text_background(0);
  text_color(15);
  clrscr();
  console_flush();
  console_shutdown();
}
