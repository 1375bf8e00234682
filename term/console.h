// Console, keyboard and mouse services: the operations every screen, menu
// and dialog relies on. Everything draws into the cell buffer (term/screen.h);
// only the backend talks to the terminal.
#pragma once
#include <cstdint>

#include "term/backend.h"
#include "term/screen.h"

// Key bytes and the scan codes that follow a 0 byte.
enum : uint8_t {
  KEY_BACKSPACE = 8, KEY_TAB = 9, KEY_ENTER = 13, KEY_ESCAPE = 27,
  SCAN_SHIFT_TAB = 15, SCAN_ALT_R = 19, SCAN_ALT_O = 24, SCAN_ALT_P = 25,
  SCAN_ALT_S = 31, SCAN_ALT_F = 33, SCAN_ALT_V = 47, SCAN_ALT_M = 50,
  SCAN_F2 = 60, SCAN_F4 = 62, SCAN_F10 = 68,
  SCAN_UP = 72, SCAN_PAGE_UP = 73, SCAN_LEFT = 75, SCAN_RIGHT = 77,
  SCAN_DOWN = 80, SCAN_PAGE_DOWN = 81,
  // Ctrl with the cursor keys (scrolling the memory window).
  SCAN_CTRL_PAGE_DOWN = 118, SCAN_CTRL_PAGE_UP = 132, SCAN_CTRL_UP = 141, SCAN_CTRL_DOWN = 145,
};

// Installs the backend the console uses (not owned). nullptr detaches.
void console_attach(Backend* backend);
Backend* console_backend();
// Gives the terminal back: shutdown of the attached backend. Safe to call
// more than once.
void console_shutdown();

// Display mode: 7 is monochrome, any other value colour. Always colour here.
int video_mode();

// Output cursor, colours and formatted writes.
void goto_xy(int col, int row);
int where_x();
int where_y();
void text_color(int color);       // foreground, 0..15
void text_background(int color);  // background, 0..15
// Formatted write at the cursor in the current colours; the cursor advances
// past column 79 to the next row; nothing is written past the last row.
void cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes one code page 437 character at the cursor.
void put_ch(uint8_t ch);
void clrscr();  // blanks in the current colours, cursor to (0, 0)
void hide_text_cursor();
void normal_text_cursor();

// Direct cell access (used to colour a window's area).
void set_attr(int col, int row, uint8_t attr);
// The cells have changed since they were last sent to the terminal.
extern bool console_cells_changed;
inline void put_cell(int col, int row, uint8_t ch, uint8_t attr) {
  if (col < 0 || col >= SCREEN_COLS || row < 0 || row >= SCREEN_ROWS) return;
  vid_mem[row * SCREEN_COLS + col] = Cell{ch, attr};
  console_cells_changed = true;
}
Cell get_cell(int col, int row);

// Copies columns x1..x2-1, rows y1..y2-1 into buffer k and blanks their
// characters (attributes kept); restore_video writes them back.
void save_video(int x1, int x2, int y1, int y2, int k);
void restore_video(int x1, int x2, int y1, int y2, int k);

// Keyboard: key_waiting never blocks; get_key blocks and returns one byte
// (an extended key gives 0, then its scan code on the next call).
bool key_waiting();
uint8_t get_key();
void delay_ms(int ms);

// Mouse: buttons are states; the position is in pixels (8 per cell).
int mouse_reset();
void cursor_on();
void cursor_off();
int leftb_pressed();
int rightb_pressed();
void mouse_position(int* x, int* y);

// Sends the cell buffer to the terminal now.
void console_flush();
// Milliseconds of the backend's monotonic clock (0 without a backend).
uint64_t console_now_ms();
// Shows the cells, then waits up to `ms` milliseconds for a key or a mouse
// button (a button already down counts); true when one is there. The next
// poll of a run looks at the terminal.
bool console_wait_input(int ms);
// A function called whenever the console looks at the terminal for input
// (at most at the polling rate of a run, never per instruction): the serial
// line's pseudo-terminal is polled there. nullptr: none.
void console_set_poll_hook(void (*hook)());
// A continuous run is in progress: idle polling must not sleep.
void console_set_running(bool running);
// key_waiting() || leftb_pressed() || rightb_pressed(), the test of a run
// before every instruction, in one call; inline while the polls are known to
// find nothing. `before_look` runs first whenever the polls do look, that is
// whenever the cells may reach the terminal (a run brings what it shows up
// to date there).
extern int console_quiet_polls;
bool console_run_interrupted_look();
template <typename BeforeLook>
inline bool console_run_interrupted(BeforeLook before_look) {
  if (console_quiet_polls > 0) [[likely]] {
    --console_quiet_polls;
    return false;
  }
  before_look();
  return console_run_interrupted_look();
}

// Called by backends with the input they decoded, one key byte at a time:
// an ordinary byte, or 0 and then the scan code of an extended key. The
// queue holds KEY_QUEUE_SIZE bytes; a key that does not fit is dropped whole
// (an extended key with both its bytes).
constexpr unsigned KEY_QUEUE_SIZE = 255;
void console_push_key(uint8_t byte);
// Key bytes the queue can take now. A backend reads no more input than fits,
// and leaves the rest with the terminal until the program has taken keys: a
// long paste is then typed in full, never cut short by a full queue.
unsigned console_key_room();
void console_set_mouse(const MouseState& state);
// The mouse wheel: each turn is queued, at most WHEEL_QUEUE_SIZE; one that
// does not fit is dropped, and so is every turn during a continuous run
// (nothing scrolls then). take_wheel hands them over in order without
// looking at the terminal: the polls (key_waiting, leftb_pressed ...) bring
// them in. A turn nobody takes within WHEEL_TURN_LIFE_MS goes: one turned
// over a menu or a box does not scroll the window beneath once it closes.
constexpr unsigned WHEEL_QUEUE_SIZE = 16;
constexpr uint64_t WHEEL_TURN_LIFE_MS = 250;
void console_push_wheel(const WheelTurn& turn);
bool take_wheel(WheelTurn* turn);
// How many times the program has read the button that changed last (a
// backend holds a change back until the program has seen the previous one).
unsigned console_button_reads();
// Drops queued keys and wheel turns and releases the buttons (tests start
// clean).
void console_clear_input();
