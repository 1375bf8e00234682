// The port dialog: a port's value and its input and output file links, and
// the port chooser of the Modify menu.
#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "core/cpu.h"
#include "memory/memory.h"
#include "periph/port_files.h"
#include "periph/ports.h"
#include "tui/port_dialog.h"
#include "tui/screen_state.h"
#include "machine/colors.h"
#include "term/console.h"
#include "tui/input.h"
#include "tui/menus.h"
#include "tui/messages.h"
#include "tui/status_line.h"
#include "tui/windows.h"

namespace {

// The window: frame columns 2 to 77, rows 4 to 22, saved in buffer 1 so that
// an error box (buffer 0) can open over it.
constexpr int LEFT = 2, RIGHT = 78, TOP = 4, BOTTOM = 23, SAVE_BUFFER = 1;
constexpr int REPEAT_PAUSE_MS = 150;

enum Button : int {
  VALUE, INPUT_FILE, INPUT_METHOD, INPUT_INTERVAL, INPUT_RANGE, OUTPUT_FILE, OUTPUT_METHOD,
  OUTPUT_INTERVAL, OUTPUT_RANGE, OK, RESET_INPUT, RESET_OUTPUT,
};

struct ButtonPlace {
  const char* label;
  int x, y;
};
constexpr ButtonPlace buttons[PORT_DIALOG_BUTTONS] = {
    {"VALUE", 4, 5},       {"INPUT FILE", 4, 8},        {"METHOD", 33, 8},  {"INTERVAL", 51, 8},
    {"RANGE", 51, 10},     {"OUTPUT FILE", 4, 15},      {"METHOD", 33, 15}, {"INTERVAL", 51, 15},
    {"RANGE", 51, 17},     {"OK", 4, 20},               {"RESET INPUT FILE", 20, 20},
    {"RESET OUTPUT FILE", 40, 20},
};

constexpr int label_length(const char* s) {
  int n = 0;
  while (s[n]) ++n;
  return n;
}

// Where the texts go.
constexpr int VALUE_X = 13, VALUE_Y = 5;
constexpr int INPUT_NAME_X = 18, INPUT_NAME_Y = 8, OUTPUT_NAME_X = 19, OUTPUT_NAME_Y = 15;
constexpr int METHOD_X = 43, BRACKET_X = 42;
constexpr int INPUT_METHOD_ROW = 6, OUTPUT_METHOD_ROW = 13;  // first of three, two rows apart
// An input's fourth method, "At", on the row below its third.
constexpr int INPUT_AT_ROW = INPUT_METHOD_ROW + 5;
// Where a link that acts on nothing says so.
constexpr int UNUSED_X = 4, INPUT_UNUSED_Y = 10, OUTPUT_UNUSED_Y = 17;
constexpr int INTERVAL_X = 63, INTERVAL_WIDTH = 14, RANGE_X = 60, RANGE_WIDTH = 17;
constexpr int INTERVAL_FIELD = 14, RANGE_FIELD = 13;
constexpr int INPUT_INTERVAL_Y = 8, INPUT_RANGE_Y = 10, OUTPUT_INTERVAL_Y = 15, OUTPUT_RANGE_Y = 17;

// Code page 437 box drawing.
constexpr uint8_t TEE_DOWN = 194, VERTICAL = 179, TEE_RIGHT = 195, HORIZONTAL = 196,
                  CORNER_BOTTOM_RIGHT = 217, TEE_LEFT = 180, CORNER_TOP_LEFT = 218, CROSS = 197,
                  CORNER_BOTTOM_LEFT = 192;

const char* const method_names[PORT_INPUT_METHODS] = {"Verbose", "Time", "Random", "At"};

void put_at(int x, int y, uint8_t ch) {
  goto_xy(x, y);
  put_ch(ch);
}

void highlight_text() {
  text_color(s_colors.window_text_highlight);
  text_background(s_colors.menu_background);
}

void default_text() {
  text_color(s_colors.window_text_default);
  text_background(s_colors.menu_background);
}

// `width` blanks from (x, y) in the current colours, the cursor back at x.
void blanks(int x, int y, int width) {
  goto_xy(x, y);
  for (int i = 0; i < width; ++i) put_ch(' ');
  goto_xy(x, y);
}

uint8_t& port_byte(const PORT_INFO& port) {
  return emul_ptr[static_cast<uint16_t>(current.initlo + port.address)];
}

void draw_lines() {
  text_color(s_colors.window_border);
  text_background(s_colors.menu_background);
  // The box around the value, joined to the top frame and the left side.
  put_at(17, 4, TEE_DOWN);
  put_at(17, 5, VERTICAL);
  put_at(17, 6, VERTICAL);
  put_at(2, 7, TEE_RIGHT);
  for (int x = 3; x <= 16; ++x) put_at(x, 7, HORIZONTAL);
  put_at(17, 7, CORNER_BOTTOM_RIGHT);
  // The dividers below the input and the output sections.
  for (int y : {12, 19}) {
    put_at(2, y, TEE_RIGHT);
    for (int x = 3; x <= 76; ++x) put_at(x, y, HORIZONTAL);
    put_at(77, y, TEE_LEFT);
  }
  // The brackets that join the method names to their METHOD button.
  static constexpr uint8_t bracket[5] = {CORNER_TOP_LEFT, VERTICAL, CROSS, VERTICAL, CORNER_BOTTOM_LEFT};
  for (int first : {INPUT_METHOD_ROW, OUTPUT_METHOD_ROW})
    for (int i = 0; i < 5; ++i) put_at(BRACKET_X, first + i, bracket[i]);
  // The input's bracket goes on to "At".
  put_at(BRACKET_X, INPUT_AT_ROW - 1, TEE_RIGHT);
  put_at(BRACKET_X, INPUT_AT_ROW, CORNER_BOTTOM_LEFT);
}

// The port's name on the top frame, " PORT B ", centred; " PORT " for a
// record that is none of the five.
void draw_title(const PORT_INFO& port) {
  std::string title = " PORT ";
  for (int i = 0; i < 5; ++i)
    if (all_port_records[i] == &port) title += std::string(1, static_cast<char>('A' + i)) + " ";
  text_color(s_colors.window_border);
  text_background(s_colors.menu_background);
  goto_xy(LEFT + (RIGHT - LEFT - static_cast<int>(title.size())) / 2, TOP);
  cprintf("%s", title.c_str());
}

void draw_value(const PORT_INFO& port) {
  highlight_text();
  goto_xy(VALUE_X, VALUE_Y);
  cprintf("$%2.2X", port_byte(port));
}

void draw_name(int x, int y, const char* name) {
  highlight_text();
  blanks(x, y, FILE_NAME_LENGTH);
  cprintf("%.*s", FILE_NAME_LENGTH, name);
}

void draw_methods(int first_row, uint8_t method) {
  const bool input = first_row == INPUT_METHOD_ROW;
  const int methods = input ? PORT_INPUT_METHODS : PORT_OUTPUT_METHODS;
  for (int m = 0; m < methods; ++m) {
    if (m == method) highlight_text();
    else default_text();
    goto_xy(METHOD_X, m == PORT_AT ? INPUT_AT_ROW : first_row + 2 * m);
    cprintf("%s", method_names[m]);
  }
}

// Port B's input and port E's output: kept and saved, but no pin takes
// them.
void draw_unused(const PORT_INFO& port) {
  default_text();
  if (port_input_unused(port)) {
    goto_xy(UNUSED_X, INPUT_UNUSED_Y);
    cprintf("never used: no input pins");
  }
  if (port_output_unused(port)) {
    goto_xy(UNUSED_X, OUTPUT_UNUSED_Y);
    cprintf("never used: no output pins");
  }
}

void draw_number(int x, int y, int width, float value, const char* unit) {
  highlight_text();
  blanks(x, y, width);
  cprintf("%.2E ", static_cast<double>(value));
  default_text();
  cprintf("%s", unit);
}

void draw_interval(int y, float interval) {
  highlight_text();
  blanks(INTERVAL_X, y, INTERVAL_WIDTH);
  cprintf("%.2E", static_cast<double>(interval));
  default_text();
  goto_xy(INTERVAL_X, y + 1);
  cprintf("sec");
}

void draw_range(int y, const float range[2]) {
  draw_number(RANGE_X, y, RANGE_WIDTH, range[0], "to ");
  draw_number(RANGE_X, y + 1, RANGE_WIDTH, range[1], "sec");
}

void draw_texts(const PORT_INFO& port) {
  draw_value(port);
  draw_name(INPUT_NAME_X, INPUT_NAME_Y, port.input_filename);
  draw_name(OUTPUT_NAME_X, OUTPUT_NAME_Y, port.output_filename);
  draw_methods(INPUT_METHOD_ROW, port.input_method);
  draw_methods(OUTPUT_METHOD_ROW, port.output_method);
  draw_interval(INPUT_INTERVAL_Y, port.input_interval);
  draw_range(INPUT_RANGE_Y, port.input_range);
  draw_interval(OUTPUT_INTERVAL_Y, port.output_interval);
  draw_range(OUTPUT_RANGE_Y, port.output_range);
  draw_unused(port);
}

void draw_buttons(int selected) {
  BOOLEAN flags[PORT_DIALOG_BUTTONS] = {};
  flags[selected] = TRUE;
  put_all_buttons(flags);
}

// The button whose label (its face, brackets included) is under the pointer,
// or -1.
int button_under_pointer() {
  int px, py;
  mouse_position(&px, &py);
  const int col = px / 8, row = py / 8;
  for (int n = 0; n < PORT_DIALOG_BUTTONS; ++n) {
    const ButtonPlace& b = buttons[n];
    if (row == b.y && col >= b.x && col <= b.x + label_length(b.label) + 1) return n;
  }
  return -1;
}

uint8_t next_method(uint8_t method, uint8_t methods) {
  return method + 1 < methods ? static_cast<uint8_t>(method + 1) : 0;
}

void edit_value(PORT_INFO& port) {
  uint16_t v;
  if (!get_value(VALUE_X, VALUE_Y, 2, s_colors.edit_value_background, s_colors.edit_value_foreground, &v))
    return;  // Escape: the port keeps its byte
  port_byte(port) = static_cast<uint8_t>(v & 0xFF);  // straight into the image: no side effects
}

// The file box starts with the linked name: Enter on it leaves the open link
// as it is (its reading place, its lines written); RESET reopens it. A name
// the port record cannot hold is refused with the reason on the status line,
// the link left as it was.
void choose_file(PORT_INFO& port, bool input) {
  char name[FILE_PATH_SIZE];
  const int x = input ? INPUT_NAME_X : OUTPUT_NAME_X, y = input ? INPUT_NAME_Y : OUTPUT_NAME_Y;
  const char* const linked = input ? port.input_filename : port.output_filename;
  if (!get_name(name, sizeof name, x, y, FILE_NAME_LENGTH, s_colors.edit_value_background,
                s_colors.edit_value_foreground, port_name_is_none(linked) ? "" : linked))
    return;
  if (std::strlen(name) > static_cast<size_t>(FILE_NAME_LENGTH)) {
    show_status_message(PORT_NAME_TOO_LONG);
    return;
  }
  const FILE* const stream = input ? port.input : port.output;
  if (stream != nullptr && std::strcmp(name, linked) == 0) return;
  if (input ? !link_port_input(port, name) : !link_port_output(port, name))
    error_message_box(input ? ERR_OPEN_INPUT : ERR_OPEN_OUTPUT, port_link_error());
}

void reset_file(PORT_INFO& port, bool input) {
  // Opening the same name again starts reading at the beginning, or empties
  // the output file.
  char name[FILE_NAME_SIZE];
  std::snprintf(name, sizeof name, "%s", input ? port.input_filename : port.output_filename);
  if (input ? !link_port_input(port, name) : !link_port_output(port, name))
    error_message_box(input ? ERR_OPEN_INPUT : ERR_OPEN_OUTPUT, port_link_error());
}

// A time typed in a field of `width` cells: seconds, or a number with a
// unit ("100us", "2ms", "1024cycles"); an empty entry is 0. false on Escape,
// and for a text that is no time (the reason on the status line): the value
// stays as it was.
bool edit_time(int x, int y, int width, float& value) {
  char text[32];
  if (!get_name(text, static_cast<size_t>(width) + 1, x, y, width, s_colors.edit_value_background,
                s_colors.edit_value_foreground))
    return false;
  double seconds = 0.0;
  if (text[0] != '\0' && !parse_port_time(text, SECONDS, &seconds)) {
    show_status_message("Not a time: seconds, or as 100us, 2ms, 1024cycles");
    return false;
  }
  // A time too large for a float is kept at the largest one, never infinity.
  value = static_cast<float>(std::clamp(seconds, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
  return true;
}

void edit_interval(float& interval, int y) { edit_time(INTERVAL_X, y, INTERVAL_FIELD, interval); }

void edit_range(float range[2], int y) {
  if (edit_time(RANGE_X, y, RANGE_FIELD, range[0])) edit_time(RANGE_X, y + 1, RANGE_FIELD, range[1]);
}

// Carries out button n; true when the dialog is done.
bool act(PORT_INFO& port, int n) {
  switch (n) {
    case VALUE: edit_value(port); break;
    case INPUT_FILE: choose_file(port, true); break;
    case OUTPUT_FILE: choose_file(port, false); break;
    case INPUT_METHOD:
    case OUTPUT_METHOD: {
      uint8_t& method = n == INPUT_METHOD ? port.input_method : port.output_method;
      method = next_method(method, n == INPUT_METHOD ? PORT_INPUT_METHODS : PORT_OUTPUT_METHODS);
      update_timed_port_links();
      draw_methods(n == INPUT_METHOD ? INPUT_METHOD_ROW : OUTPUT_METHOD_ROW, method);
      delay_ms(REPEAT_PAUSE_MS);
      break;
    }
    case INPUT_INTERVAL: edit_interval(port.input_interval, INPUT_INTERVAL_Y); break;
    case OUTPUT_INTERVAL: edit_interval(port.output_interval, OUTPUT_INTERVAL_Y); break;
    case INPUT_RANGE: edit_range(port.input_range, INPUT_RANGE_Y); break;
    case OUTPUT_RANGE: edit_range(port.output_range, OUTPUT_RANGE_Y); break;
    case OK: return true;
    case RESET_INPUT: reset_file(port, true); break;
    case RESET_OUTPUT: reset_file(port, false); break;
    default: break;
  }
  draw_texts(port);
  return false;
}

}  // namespace

void put_all_buttons(const BOOLEAN flags[PORT_DIALOG_BUTTONS]) {
  for (int n = 0; n < PORT_DIALOG_BUTTONS; ++n)
    put_button(buttons[n].x, buttons[n].y, buttons[n].label, s_colors.menu_background, s_colors.button_background,
               s_colors.button_text, flags[n]);
}

void push_correct_button(int n) {
  if (n < 0 || n >= PORT_DIALOG_BUTTONS) return;
  push_button(buttons[n].x, buttons[n].y, buttons[n].label, s_colors.menu_background, s_colors.button_background,
              s_colors.button_text);
  if (n == RESET_INPUT || n == RESET_OUTPUT) delay_ms(REPEAT_PAUSE_MS);
}

void modify_port(PORT_INFO& port) {
  window_back(LEFT, RIGHT, TOP, BOTTOM, s_colors.menu_background, s_colors.window_border, SAVE_BUFFER);
  int selected = VALUE;
  draw_title(port);
  draw_buttons(selected);
  draw_texts(port);
  draw_lines();

  bool done = false;
  while (!done) {
    bool pressed = false;
    if (leftb_pressed()) {
      const int n = button_under_pointer();
      if (n >= 0) {
        selected = n;
        pressed = true;
      }
    }
    if (key_waiting()) {
      const uint8_t key = get_key();
      if (key == KEY_TAB) {
        selected = (selected + 1) % PORT_DIALOG_BUTTONS;
        draw_buttons(selected);
      } else if (key == 0) {
        if (get_key() == SCAN_SHIFT_TAB) {
          selected = (selected + PORT_DIALOG_BUTTONS - 1) % PORT_DIALOG_BUTTONS;
          draw_buttons(selected);
        }
      } else if (key == KEY_ENTER) {
        pressed = true;
      }
    }
    if (pressed) {
      draw_buttons(selected);
      push_correct_button(selected);
      done = act(port, selected);
      draw_buttons(selected);
    }
  }

  restore_video(LEFT, RIGHT + 1, TOP, BOTTOM + 1, SAVE_BUFFER);
  screen_view.refresh_reg_window = TRUE;
}

void modify_ports() {
  static const char* const items[] = {"portA", "portB", "portC", "portD", "portE"};
  uint8_t direction;
  const int choice = display_menu(10, 10, 5, s_colors.menu_background, s_colors.window_border, s_colors.menu_text,
                                  s_colors.menu_highlight, s_colors.menu_select, &direction, items);
  if (choice >= 1 && choice <= 5) modify_port(*all_port_records[choice - 1]);
}
