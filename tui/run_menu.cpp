// Breakpoints and watchpoints: the two list dialogs that add and remove the
// marks of the memory map, and the Run menu that reaches them.
#include "tui/run_menu.h"

#include <cstring>

#include "memory/memory.h"
#include "tui/interactive_run.h"
#include "machine/sim_flags.h"
#include "tui/screen_state.h"
#include "machine/colors.h"
#include "term/console.h"
#include "tui/input.h"
#include "tui/menus.h"
#include "tui/windows.h"

namespace {

// The dialog window: frame columns 10 to 32, rows 3 to 14.
constexpr int WIN_X1 = 10, WIN_X2 = 33, WIN_Y1 = 3, WIN_Y2 = 15;
constexpr int SAVE_BUFFER = 0;

constexpr int SCROLL_COL = 19, ARROW_UP_ROW = 4, ARROW_DOWN_ROW = 5;
constexpr int DIVIDER_COL = 20;
constexpr uint8_t DIVIDER_TOP = 194, DIVIDER_LINE = 179, DIVIDER_BOTTOM = 193;

constexpr int LIST_COL = 12, LIST_ROW = 4, LIST_ROWS = 10;
constexpr int PAGE_STEP = LIST_ROWS - 1;  // Page Up/Down keep one entry in view

constexpr int BUTTON_COL = 22;
constexpr int PROMPT_COL = 22, PROMPT_ROW = 11;
constexpr int FIELD_COL = 23, FIELD_ROW = 12, FIELD_DIGITS = 4;

// A held mouse button repeats a scroll, this far apart.
constexpr int REPEAT_PAUSE_MS = 150;

constexpr int BLACK = 0;

enum Button { ADD = 0, REMOVE = 1, OK = 2, BUTTONS = 3 };
struct ButtonPlace {
  int row;
  const char* label;
};
const ButtonPlace button_places[BUTTONS] = {{5, "ADD"}, {7, "REMOVE"}, {9, "OK"}};

enum class Command { NONE, UP, DOWN, PAGE_UP, PAGE_DOWN, TAB, ENTER, CLOSE };

uint8_t& map_byte(uint16_t address) { return *reinterpret_cast<uint8_t*>(&map_ptr[address]); }

void put_at(int col, int row, uint8_t ch) {
  goto_xy(col, row);
  put_ch(ch);
}

void blanks(int col, int row, int n) {
  goto_xy(col, row);
  for (int i = 0; i < n; ++i) put_ch(' ');
}

// One opening of a list dialog over the map bit `mask`.
class MarkDialog {
 public:
  MarkDialog(uint8_t mask, const char* title) : mask_(mask), title_(title) {}

  void run() {
    open();
    for (;;) {
      if (redraw_) show_list();
      switch (collect()) {
        case Command::UP: up(); break;
        case Command::PAGE_UP: page_up(); break;
        case Command::DOWN:
          if (count_ >= 2) first_ = listed_[1];
          redraw_ = true;
          break;
        case Command::PAGE_DOWN:
          if (count_ == LIST_ROWS) first_ = listed_[LIST_ROWS - 1];
          redraw_ = true;
          break;
        case Command::TAB: select((selected_ + 1) % BUTTONS); break;
        case Command::ENTER:
          if (selected_ == OK) return close();
          edit_location();
          break;
        case Command::CLOSE: return close();
        case Command::NONE: break;
      }
    }
  }

 private:
  bool marked(uint32_t address) const { return (map_bits(static_cast<uint16_t>(address)) & mask_) != 0; }

  void open() {
    window_back(WIN_X1, WIN_X2, WIN_Y1, WIN_Y2, s_colors.menu_background, s_colors.window_border,
                SAVE_BUFFER);
    draw_scroll(SCROLL_COL, ARROW_UP_ROW);
    text_color(s_colors.window_border);
    text_background(s_colors.menu_background);
    put_at(DIVIDER_COL, WIN_Y1, DIVIDER_TOP);
    for (int row = WIN_Y1 + 1; row < WIN_Y2 - 1; ++row) put_at(DIVIDER_COL, row, DIVIDER_LINE);
    put_at(DIVIDER_COL, WIN_Y2 - 1, DIVIDER_BOTTOM);
    for (int k = 0; k < BUTTONS; ++k) draw_button(k);
    // The title, centred on the top border, tells the two dialogs apart.
    const int width = static_cast<int>(std::strlen(title_)) + 2;
    text_color(s_colors.window_text_highlight);
    text_background(s_colors.menu_background);
    goto_xy(WIN_X1 + (WIN_X2 - WIN_X1 - width) / 2, WIN_Y1);
    cprintf(" %s ", title_);
  }

  void draw_button(int k) {
    put_button(BUTTON_COL, button_places[k].row, button_places[k].label, s_colors.menu_background,
               s_colors.button_background, s_colors.button_text, k == selected_);
  }

  void select(int k) {
    const int old = selected_;
    selected_ = k;
    draw_button(old);
    draw_button(k);
  }

  // The first ten marked addresses from the first listed one upward. When
  // none is left there (the last of them removed), the list starts over
  // from $0000, so that marks below are not hidden behind an empty list.
  void fill_list() {
    count_ = 0;
    for (uint32_t a = first_; a <= 0xFFFF && count_ < LIST_ROWS; ++a)
      if (marked(a)) listed_[count_++] = static_cast<uint16_t>(a);
    if (count_ == 0 && first_ != 0) {
      first_ = 0;
      fill_list();
      return;
    }
    first_ = count_ > 0 ? listed_[0] : 0;
  }

  void show_list() {
    fill_list();
    text_color(s_colors.window_text_highlight);
    text_background(s_colors.menu_background);
    for (int i = 0; i < LIST_ROWS; ++i) {
      blanks(LIST_COL, LIST_ROW + i, 5);
      if (i < count_) {
        goto_xy(LIST_COL, LIST_ROW + i);
        cprintf("$%4.4X", listed_[i]);
      }
    }
    redraw_ = false;
  }

  // The nearest marked address below the first listed one.
  void up() {
    for (int a = first_ - 1; a >= 0; --a)
      if (marked(static_cast<uint32_t>(a))) {
        first_ = static_cast<uint16_t>(a);
        break;
      }
    redraw_ = true;
  }

  void page_up() {
    int found = 0;
    for (int a = first_ - 1; a >= 0 && found < PAGE_STEP; --a)
      if (marked(static_cast<uint32_t>(a))) {
        first_ = static_cast<uint16_t>(a);
        ++found;
      }
    redraw_ = true;
  }

  // One command from the mouse, then the keyboard; a waiting key replaces
  // what the mouse asked for. A press on a button's label selects it, shows
  // it pressed until the button is let go and then acts, once per click: a
  // button still held after the action must not act again.
  Command collect() {
    Command command = Command::NONE;
    bool scroll_by_mouse = false;
    int pressed = -1;

    const bool left = leftb_pressed() != 0;
    const bool right = rightb_pressed() != 0;
    int x, y;
    mouse_position(&x, &y);
    const int col = x / 8, row = y / 8;
    const bool on_up = col == SCROLL_COL && row == ARROW_UP_ROW;
    const bool on_down = col == SCROLL_COL && row == ARROW_DOWN_ROW;

    if (left) {
      if (on_up || on_down) {
        command = on_up ? Command::UP : Command::DOWN;
        scroll_by_mouse = true;
      } else {
        for (int k = 0; k < BUTTONS; ++k) {
          const int width = static_cast<int>(std::strlen(button_places[k].label)) + 2;
          if (row == button_places[k].row && col >= BUTTON_COL && col < BUTTON_COL + width) {
            pressed = k;
            command = Command::ENTER;
          }
        }
      }
    } else if (right && (on_up || on_down)) {
      command = on_up ? Command::PAGE_UP : Command::PAGE_DOWN;
      scroll_by_mouse = true;
    }

    if (key_waiting()) {
      scroll_by_mouse = false;
      pressed = -1;
      const uint8_t key = get_key();
      if (key == KEY_TAB) {
        command = Command::TAB;
      } else if (key == KEY_ENTER) {
        command = Command::ENTER;
      } else if (key == KEY_ESCAPE) {
        command = Command::CLOSE;  // as OK does
      } else if (key == 0) {
        switch (get_key()) {
          case SCAN_UP: command = Command::UP; break;
          case SCAN_DOWN: command = Command::DOWN; break;
          case SCAN_PAGE_UP: command = Command::PAGE_UP; break;
          case SCAN_PAGE_DOWN: command = Command::PAGE_DOWN; break;
          default: command = Command::NONE; break;
        }
      } else {
        command = Command::NONE;
      }
    }

    if (pressed >= 0) {
      select(pressed);
      const ButtonPlace& b = button_places[pressed];
      push_button(BUTTON_COL, b.row, b.label, s_colors.menu_background, s_colors.button_background,
                  s_colors.button_text);
      while (leftb_pressed()) {
      }
      draw_button(pressed);
    }
    // Without the pause a click on an arrow would scroll on every pass for
    // as long as the button is down, which is the whole list in a moment.
    if (scroll_by_mouse) delay_ms(REPEAT_PAUSE_MS);
    return command;
  }

  // ADD or REMOVE: ask for the location (a number or a symbol's name) and
  // change its mark at once. Escape, Enter without a digit, or a name the
  // program has no symbol of changes no mark.
  void edit_location() {
    text_color(s_colors.window_text_highlight);
    text_background(s_colors.menu_background);
    goto_xy(PROMPT_COL, PROMPT_ROW);
    cprintf("Location:");
    text_color(s_colors.edit_value_foreground);
    text_background(s_colors.edit_value_background);
    blanks(FIELD_COL, FIELD_ROW, FIELD_DIGITS + 1);
    const NumberEntry entry = read_address(FIELD_COL, FIELD_ROW, FIELD_DIGITS,
                                           s_colors.edit_value_background, s_colors.edit_value_foreground);
    // Back to the window's own look.
    text_color(BLACK);
    text_background(s_colors.menu_background);
    blanks(PROMPT_COL, PROMPT_ROW, 9);
    blanks(FIELD_COL, FIELD_ROW, FIELD_DIGITS + 1);
    redraw_ = true;
    if (entry.cancelled || entry.empty) return;

    const uint16_t address = entry.value;
    uint8_t& bits = map_byte(address);
    if (selected_ == REMOVE) {
      bits = static_cast<uint8_t>(bits & ~mask_);
      return;
    }
    const bool full = count_ == LIST_ROWS;
    bits = static_cast<uint8_t>(bits | mask_);
    // Keep the new entry in view.
    if (address < first_ || (full && address > listed_[LIST_ROWS - 1])) first_ = address;
  }

  void close() {
    push_button(BUTTON_COL, button_places[OK].row, button_places[OK].label, s_colors.menu_background,
                s_colors.button_background, s_colors.button_text);
    screen_view.refresh_code_window = TRUE;
    restore_video(WIN_X1, WIN_X2 + 1, WIN_Y1, WIN_Y2 + 1, SAVE_BUFFER);
  }

  const uint8_t mask_;
  const char* const title_;
  uint16_t first_ = 0;
  uint16_t listed_[LIST_ROWS] = {};
  int count_ = 0;
  int selected_ = OK;
  bool redraw_ = true;
};

}  // namespace

void breakpoint() { MarkDialog(MAP_BREAKPOINT, "Breakpoints").run(); }

void watchpoint() { MarkDialog(MAP_WATCHPOINT, "Watchpoints").run(); }

namespace {

void edit_watchpoints() {
  watchpoint();
  screen_view.refresh_mem_window = TRUE;
}

}  // namespace

void runmenu(uint8_t* direction) {
  static constexpr MenuItem items[] = {
      {"Run                ", [] { fastrun(0); }},
      {"Animated run       ", [] { fastrun(1); }},
      {"Step   space bar/F4", execute_line},
      {"-------------------", nullptr},
      {"edit Breakpoints   ", breakpoint},
      {"edit Watchpoints   ", edit_watchpoints},
      {"-------------------", nullptr},
      {"  stop on Error    ", [] { sim_flags.stop_on_error = !sim_flags.stop_on_error; },
       [] { return sim_flags.stop_on_error != 0; }},
      {"  stop on watch Chg", [] { sim_flags.stop_on_watch_change = !sim_flags.stop_on_watch_change; },
       [] { return sim_flags.stop_on_watch_change != 0; }},
      {"  stop on Interrupt", [] { sim_flags.stop_on_interrupt = !sim_flags.stop_on_interrupt; },
       [] { return sim_flags.stop_on_interrupt != 0; }},
  };
  open_bar_menu(RUN_MENU, items, direction);
}
