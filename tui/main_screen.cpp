#include "tui/main_screen.h"

#include <cstdio>
#include <cstring>

#include "core/cpu.h"
#include "memory/memory.h"
#include "periph/ports.h"
#include "machine/code_buffer.h"
#include "machine/command_line.h"
#include "machine/sim_flags.h"
#include "machine/symbols.h"
#include "tui/screen_state.h"
#include "machine/colors.h"
#include "term/console.h"
#include "tui/code_ahead.h"
#include "tui/input.h"
#include "tui/layout.h"
#include "tui/windows.h"
#include "tui/menus.h"

namespace {

// Frame glyphs (code page 437).
constexpr uint8_t TOP_LEFT = 0xDA, TOP_RIGHT = 0xBF, BOTTOM_LEFT = 0xC0, BOTTOM_RIGHT = 0xD9;
constexpr uint8_t HORIZONTAL = 0xC4, VERTICAL = 0xB3;
constexpr uint8_t TEE_DOWN = 0xC2, TEE_UP = 0xC1, TEE_RIGHT = 0xC3, TEE_LEFT = 0xB4;
constexpr uint8_t MICRO = 0xE6;

using namespace layout;

// Width of the register window's fields that can shrink (cleared first).
constexpr int COUNTER_WIDTH = 14, BYTE_WIDTH = 13, WORD_WIDTH = 18;

char status_note[STATUS_NOTE_WIDTH + 1] = "";

void put_at(int col, int row, uint8_t ch) {
  goto_xy(col, row);
  put_ch(ch);
}

void spaces(int col, int row, int count) {
  goto_xy(col, row);
  for (int i = 0; i < count; ++i) put_ch(' ');
}

void fill_row(int row, int background) {
  text_background(background);
  spaces(0, row, SCREEN_COLS);
}

void horizontal_line(int row, uint8_t left, uint8_t right) {
  put_at(LEFT_COLUMN, row, left);
  for (int col = LEFT_COLUMN + 1; col < RIGHT_COLUMN; ++col) put_at(col, row, HORIZONTAL);
  put_at(RIGHT_COLUMN, row, right);
}

void label(int col, int row, const char* text) {
  goto_xy(col, row);
  cprintf("%s", text);
}

void label(Pos at, const char* text) { label(at.col, at.row, text); }

// ---- CODE ----

// One row's cells written from a column on, in one colour, straight into
// the cells: an animated run draws the code window after every step, and
// the formatted output would take most of its time.
struct CellWriter {
  int col, row;
  uint8_t attr;
  void put(char c) { put_cell(col++, row, static_cast<uint8_t>(c), attr); }
  void hex4(uint16_t v) {  // "%4.4X"
    for (int shift = 12; shift >= 0; shift -= 4) put("0123456789ABCDEF"[(v >> shift) & 15]);
  }
};

constexpr int CODE_END_COLUMN = CODE_BLANK_COLUMN + CODE_BLANK_WIDTH;  // the first past the window

// Characters from the writer's column up to the window's edge.
void put_cut(CellWriter& w, const char* text) {
  for (; *text && w.col < CODE_END_COLUMN; ++text) w.put(*text);
}

// Where a line goes besides the next line: " -> delay" after a branch, a
// jump or a call whose target has a name; " -> $E00C" after a branch whose
// target has none (a jump's or call's text names its address itself). As
// much of it as the window's width leaves: the instruction's text is never
// cut for it.
void target_note(CellWriter& w, uint16_t address, const char* text) {
  uint16_t target;
  const bool branch = branch_target(address, text, &target);
  if (!branch && !call_target(text, &target)) return;
  const Symbol* name = program_symbols.at(target);
  if (name) {
    put_cut(w, " -> ");
    put_cut(w, name->name.c_str());
  } else if (branch) {
    char note[] = " -> $....";
    for (int i = 0; i < 4; ++i) note[5 + i] = "0123456789ABCDEF"[(target >> (12 - 4 * i)) & 15];
    put_cut(w, note);
  }
}

// The name of the line's own address as a label, "delay:", at the window's
// right edge, a blank at least between it and what the row shows before it;
// a long name is cut to the room left (its colon stays), and without room
// for one character of it and the colon it is not shown.
void line_name(CellWriter& w, uint16_t address) {
  const Symbol* symbol = program_symbols.at(address);
  if (!symbol) return;
  const int room = CODE_END_COLUMN - w.col - 1;
  if (room < 2) return;
  const int length = static_cast<int>(symbol->name.size());
  const int shown = length + 1 <= room ? length : room - 1;
  w.col = CODE_END_COLUMN - shown - 1;
  for (int i = 0; i < shown; ++i) w.put(symbol->name[static_cast<size_t>(i)]);
  w.put(':');
}

void breakpoint_mark(int row, uint16_t address) {
  if (map_ptr[address].breakpoint)
    put_cell(CODE_BLANK_COLUMN, row, 'B', make_attr(s_colors.editor_background, s_colors.code_breakpoint));
}

// "$addr text" (at most CODE_LINE_SIZE - 1 characters of the text).
void code_text(CellWriter& w, uint16_t address, const char* text) {
  w.put('$');
  w.hex4(address);
  w.put(' ');
  for (int i = 0; i < CODE_LINE_SIZE - 1 && text[i]; ++i) w.put(text[i]);
}

// Rows code_top to code_top + 12: the buffer's lines up to its last line in
// use, then the code ahead (tui/code_ahead.h) in its own colour.
void draw_code_window() {
  const int last = last_line_in_use();
  CodeAhead ahead(last);
  int ahead_taken = 0;  // instructions of the code ahead passed so far
  bool ahead_ended = last < 0;
  const uint8_t plain = make_attr(s_colors.editor_background, s_colors.code_text);
  text_color(s_colors.code_text);
  text_background(s_colors.editor_background);
  for (int i = 0; i < WINDOW_ROWS; ++i) {
    const int row = FIRST_WINDOW_ROW + i;
    const int line = code_buffer.code_top + i;
    spaces(CODE_BLANK_COLUMN, row, CODE_BLANK_WIDTH);
    if (line < 0) continue;

    if (line <= last) {
      const uint16_t address = code_buffer.code_map[line];
      const char* text = code_buffer.code_array[line];
      breakpoint_mark(row, address);
      if (text[0] == '\0') continue;
      const bool current_line = line == code_buffer.code_position;
      CellWriter w{CODE_TEXT_COLUMN, row,
                   current_line ? make_attr(s_colors.code_highlight_background, s_colors.code_text) : plain};
      code_text(w, address, text);
      w.attr = plain;
      target_note(w, address, text);
      line_name(w, address);
      continue;
    }

    // The code ahead's instruction number line - last.
    while (!ahead_ended && ahead_taken < line - last - 1) {
      ahead_ended = !ahead.skip();
      ++ahead_taken;
    }
    uint16_t address;
    char text[CODE_LINE_SIZE];
    if (ahead_ended || !ahead.next(&address, text)) {
      ahead_ended = true;
      continue;
    }
    ++ahead_taken;
    breakpoint_mark(row, address);
    CellWriter w{CODE_TEXT_COLUMN, row, make_attr(s_colors.editor_background, code_ahead_color())};
    code_text(w, address, text);
    target_note(w, address, text);
    line_name(w, address);
  }
}

// An empty code buffer shows an empty window, also when a cancelled or
// failed load has just emptied it under an old listing.
void clear_code_window() {
  text_color(s_colors.code_text);
  text_background(s_colors.editor_background);
  for (int i = 0; i < WINDOW_ROWS; ++i) spaces(CODE_BLANK_COLUMN, FIRST_WINDOW_ROW + i, CODE_BLANK_WIDTH);
}

// ---- MEMORY ----

void clear_memory_window() {
  text_color(s_colors.memory_labels);
  text_background(s_colors.editor_background);
  for (int i = 0; i < WINDOW_ROWS; ++i) spaces(MEM_BLANK_COLUMN, FIRST_WINDOW_ROW + i, MEM_BLANK_WIDTH);
}

void memory_line(int row, uint16_t address) {
  text_background(s_colors.editor_background);
  text_color(s_colors.memory_labels);
  goto_xy(MEM_ADDRESS_COLUMN, row);
  cprintf("$%4.4X", address);
  text_color(s_colors.memory_values);
  goto_xy(MEM_HEX_COLUMN, row);
  cprintf("$%2.2X", emul_ptr[address]);
  goto_xy(MEM_DEC_COLUMN, row);
  cprintf("(%d)", emul_ptr[address]);
  if (const Symbol* symbol = program_symbols.at(address)) {
    // The address's name after the value, as much of it as the window holds.
    text_color(s_colors.memory_labels);
    goto_xy(MEM_NAME_COLUMN, row);
    cprintf("%.*s", MEM_BLANK_COLUMN + MEM_BLANK_WIDTH - MEM_NAME_COLUMN, symbol->name.c_str());
  }
}

bool watched(uint16_t address) { return map_ptr[address].watchpoint; }

void draw_memory_window() {
  clear_memory_window();
  if (!sim_flags.memory_watches) {
    for (int i = 0; i < WINDOW_ROWS; ++i)
      memory_line(FIRST_WINDOW_ROW + i, static_cast<uint16_t>(screen_view.mem_view_top + i));
    return;
  }
  // Watch mode: the watched addresses in ascending order from
  // mem_first_watch, wrapping around the address space, each once.
  uint16_t a = screen_view.mem_first_watch;
  int lines = 0;
  do {
    if (watched(a)) {
      memory_line(FIRST_WINDOW_ROW + lines, a);
      ++lines;
    }
    do {
      ++a;
    } while (a != screen_view.mem_first_watch && !watched(a));
  } while (lines < WINDOW_ROWS && a != screen_view.mem_first_watch);
  if (lines == 0) {
    // Nothing watched: how to watch something, in place of a blank window.
    text_color(s_colors.memory_labels);
    text_background(s_colors.editor_background);
    const char* const hint[] = {"No watches.", "Run, edit Watchpoints", "adds one."};
    int row = FIRST_WINDOW_ROW;
    for (const char* text : hint) label(MEM_ADDRESS_COLUMN, row++, text);
  }
}

// ---- REGISTERS ----

void address_field(Pos at, uint16_t v) {
  goto_xy(at.col, at.row);
  cprintf("$%4.4X", v);
}

// Counters shrink when they wrap or are reset: their field is cleared first.
void counter_field(Pos at, uint32_t v) {
  const int col = at.col, row = at.row;
  spaces(col, row, COUNTER_WIDTH);
  goto_xy(col, row);
  cprintf("%lu", static_cast<unsigned long>(v));
}

void byte_field(Pos at, uint8_t v) {
  const int col = at.col, row = at.row;
  spaces(col, row, BYTE_WIDTH);
  goto_xy(col, row);
  cprintf("$%2.2X ", v);
  cprintf("(%d)", v);
}

// 16-bit values show their decimal form signed: $FFFF is (-1).
void word_field(Pos at, uint16_t v) {
  const int col = at.col, row = at.row;
  spaces(col, row, WORD_WIDTH);
  goto_xy(col, row);
  cprintf("$%4.4X ", v);
  cprintf("(%d)", static_cast<int16_t>(v));
}

void link_indicators(int row, const PORT_INFO& port) {
  text_color(s_colors.register_port_links);
  goto_xy(PORT_LINK_COLUMN, row);
  cprintf("%s", port.input ? "  <I" : "    ");
  cprintf("%s", port.output ? "  >O" : "    ");
  text_color(s_colors.register_values);
}

struct PortLine {
  int row;
  uint16_t offset;
  const PORT_INFO* port;  // nullptr: no file links (PORTCL)
  int cleared;
  bool bus_in_expanded;   // replaced by "XXX XXXXX" when it serves as the external bus
};

void draw_port_lines() {
  const PortLine lines[] = {
      {PORTA_ROW, PORTA_OFFSET, &porta_info, 12, false},
      {PORTB_ROW, PORTB_OFFSET, &portb_info, 16, true},
      {PORTC_ROW, PORTC_OFFSET, &portc_info, 12, true},
      {PORTCL_ROW, PORTCL_OFFSET, nullptr, 12, true},
      {PORTD_ROW, PORTD_OFFSET, &portd_info, 12, false},
      {PORTE_ROW, PORTE_OFFSET, &porte_info, 12, false},
  };
  const bool external_bus =
      simulation.mode == MODE_EXPANDED && simulation.port_replacement_unit == 0;
  for (const PortLine& line : lines) {
    spaces(PORT_VALUE_COLUMN, line.row, line.cleared);
    goto_xy(PORT_VALUE_COLUMN, line.row);
    if (external_bus && line.bus_in_expanded) {
      cprintf("%s", line.port ? "XXX XXXXX            " : "XXX XXXXX    ");
      continue;
    }
    const uint8_t v = emul_ptr[static_cast<uint16_t>(current.initlo + line.offset)];
    cprintf("$%2.2X ", v);
    cprintf("(%d)", v);
    if (line.port) link_indicators(line.row, *line.port);
  }
}

void draw_register_window() {
  text_color(s_colors.register_values);
  text_background(s_colors.editor_background);
  address_field(PC_VALUE, current.PC);
  address_field(SP_VALUE, current.SP);
  goto_xy(CCR_BITS.col, CCR_BITS.row);
  for (int bit = 7; bit >= 0; --bit) cprintf("%1.1d", (current.CCR.all >> bit) & 1);
  counter_field(CYCLES_VALUE, current.CYCLES);
  counter_field(MICROSECONDS_VALUE, current.us);
  byte_field(ACCA_VALUE, current.ACCA.all);
  byte_field(ACCB_VALUE, current.ACCB.all);
  word_field(ACCD_VALUE, static_cast<uint16_t>(current.ACCA.all << 8 | current.ACCB.all));
  word_field(INX_VALUE, current.INX);
  word_field(INY_VALUE, current.INY);
  draw_port_lines();
}

}  // namespace

namespace {

// In the colours of the run indicator beside it.
void draw_status_note() {
  text_background(s_colors.editor_background);
  text_color(s_colors.code_text);
  goto_xy(STATUS_TEXT_COLUMN, STATUS_ROW);
  const size_t n = strnlen(status_note, STATUS_NOTE_WIDTH);
  for (size_t i = 0; i < STATUS_NOTE_WIDTH; ++i) put_ch(static_cast<uint8_t>(i < n ? status_note[i] : ' '));
}

}  // namespace

void set_status_note(const char* text) {
  std::snprintf(status_note, sizeof status_note, "%s", text);
  draw_status_note();
}

void redraw_status_note() { draw_status_note(); }

void display_screen() {
  cursor_off();
  text_color(s_colors.editor_border);
  text_background(s_colors.editor_background);
  clrscr();
  for (int row = TOP_FRAME_ROW; row < SCREEN_ROWS; ++row) fill_row(row, s_colors.editor_background);
  text_color(s_colors.menu_text);
  fill_row(MENU_ROW, s_colors.menu_background);

  text_background(s_colors.menu_background);
  for (const BarMenu& menu : bar_menus) {
    text_color(s_colors.menu_highlight);
    goto_xy(menu.column, MENU_ROW);
    cprintf("%c", menu.title[0]);
    text_color(s_colors.menu_text);
    cprintf("%s", menu.title + 1);
  }

  text_color(s_colors.editor_border);
  text_background(s_colors.editor_background);
  horizontal_line(TOP_FRAME_ROW, TOP_LEFT, TOP_RIGHT);
  put_at(DIVIDER_COLUMN, TOP_FRAME_ROW, TEE_DOWN);
  for (int row = FIRST_WINDOW_ROW; row < BOTTOM_FRAME_ROW; ++row) {
    put_at(LEFT_COLUMN, row, VERTICAL);
    put_at(RIGHT_COLUMN, row, VERTICAL);
    if (row < REGISTER_TITLE_ROW) put_at(DIVIDER_COLUMN, row, VERTICAL);
  }
  horizontal_line(REGISTER_TITLE_ROW, TEE_RIGHT, TEE_LEFT);
  put_at(DIVIDER_COLUMN, REGISTER_TITLE_ROW, TEE_UP);
  horizontal_line(BOTTOM_FRAME_ROW, BOTTOM_LEFT, BOTTOM_RIGHT);

  label(CODE_TITLE, " CODE ");
  label(MEMORY_TITLE, " MEMORY ");
  label(REGISTERS_TITLE, " REGISTERS ");

  text_color(s_colors.register_labels);
  label(PC_LABEL, "PC: ");
  label(SP_LABEL, "SP: ");
  label(CCR_LABEL, "CCR: ");
  label(CCR_BIT_NAMES, "SXHINZVC");
  label(CYCLES_LABEL, "Cycles: ");
  put_at(MICROSECONDS_LABEL.col, MICROSECONDS_LABEL.row, MICRO);
  cprintf("s:");
  label(ACCA_LABEL, "ACCA: ");
  label(ACCB_LABEL, "ACCB: ");
  label(ACCD_LABEL, "ACCD: ");
  label(INX_LABEL, "INX: ");
  label(INY_LABEL, "INY: ");
  label(PORT_LABEL_COLUMN, PORTA_ROW, "PORTA: ");
  label(PORT_LABEL_COLUMN, PORTB_ROW, "PORTB: ");
  label(PORT_LABEL_COLUMN, PORTC_ROW, "PORTC: ");
  label(PORTCL_LABEL_COLUMN, PORTCL_ROW, "PORTCL: ");
  label(PORT_LABEL_COLUMN, PORTD_ROW, "PORTD: ");
  label(PORT_LABEL_COLUMN, PORTE_ROW, "PORTE: ");

  // The arrows are drawn from the up arrow's row down.
  draw_scroll(CODE_SCROLL_COLUMN, SCROLL_UP_ROW);
  draw_scroll(MEMORY_SCROLL_COLUMN, SCROLL_UP_ROW);
  if (status_note[0]) draw_status_note();
  cursor_on();
}

void refresh_display() {
  cursor_off();
  if (screen_view.refresh_code_window) {
    if (code_buffer.code_position != -1) {
      draw_code_window();
    } else {
      clear_code_window();
    }
  }
  if (screen_view.refresh_mem_window) draw_memory_window();
  if (screen_view.refresh_reg_window) draw_register_window();
  cursor_on();
  screen_view.refresh_code_window = FALSE;
  screen_view.refresh_mem_window = FALSE;
  screen_view.refresh_reg_window = FALSE;
}

void refresh_register_window() {
  cursor_off();
  draw_register_window();
  cursor_on();
}

void display_title() {
  window_back(13, 65, 5, 20, s_colors.menu_background, s_colors.window_border, 0);
  text_color(s_colors.window_text_highlight);
  text_background(s_colors.menu_background);
  // The version from the build, centred in the frame (14 to 63) whatever
  // its length.
  static constexpr char title[] = "ZORBU - " ZORBU_VERSION;
  label(38 - static_cast<int>(std::strlen(title)) / 2, 6, title);
  label(27, 8, "Motorola HC11 Simulator");
  label(22, 9, "MC68HC11 E-series microcontrollers");
  // The keys: what each does, in two columns inside the frame (14 to 63).
  const struct {
    const char* keys;
    const char* action;
  } key_lines[] = {
      {"F2", "load a program"},
      {"Space or F4", "step"},
      {"F10 or Alt+letter", "menus"},
      {"Arrows, PgUp/PgDn", "scroll code"},
      {"Ctrl+arrows, Ctrl+PgUp/PgDn", "scroll memory"},
      {"Alt+F, X", "quit"},  // File, eXit
  };
  int row = 11;
  for (const auto& line : key_lines) {
    label(17, row, line.keys);
    label(46, row, line.action);
    ++row;
  }
  put_button(38, 17, "OK", s_colors.menu_background, s_colors.button_background, s_colors.button_text,
             1);
  acknowledge_ok(38, 17, s_colors.menu_background, s_colors.button_background, s_colors.button_text);
  restore_video(13, 66, 5, 21, 0);
}

void memory_scroll(int direction) {
  if (!sim_flags.memory_watches) {
    screen_view.mem_view_top = static_cast<uint16_t>(direction == 0 ? screen_view.mem_view_top - 1 : screen_view.mem_view_top + 1);
  } else {
    const int step = direction == 0 ? -1 : 1;
    uint16_t a = screen_view.mem_first_watch;
    for (int i = 0; i < 0xFFFF; ++i) {
      a = static_cast<uint16_t>(a + step);
      if (watched(a)) {
        screen_view.mem_first_watch = a;
        break;
      }
    }
  }
  screen_view.refresh_mem_window = TRUE;
}

void memory_position() {
  window_back(10, 40, 5, 10, s_colors.menu_background, s_colors.window_border, 0);
  text_color(s_colors.window_text_highlight);
  text_background(s_colors.menu_background);
  label(12, 7, "Enter Memory Location:");
  text_background(s_colors.edit_value_background);
  spaces(34, 7, 5);
  uint16_t address;
  // Escape: the window stays where it stands.
  if (get_address(34, 7, 4, s_colors.edit_value_background, s_colors.edit_value_foreground, &address)) {
    if (sim_flags.memory_watches)
      screen_view.mem_first_watch = address;
    else
      screen_view.mem_view_top = address;
    screen_view.refresh_mem_window = TRUE;
  }
  restore_video(10, 41, 5, 11, 0);
}
