#include "tui/load_dialog.h"

#include <string>

#include "core/cpu.h"
#include "machine/colors.h"
#include "machine/program_start.h"
#include "memory/memory.h"
#include "term/console.h"
#include "tui/input.h"
#include "tui/interactive_run.h"
#include "tui/messages.h"
#include "tui/screen_state.h"
#include "tui/status_line.h"
#include "tui/windows.h"

void reset_view_for_load() {
  reset_for_load();
  screen_view.refresh_code_window = TRUE;
  screen_view.refresh_mem_window = TRUE;
}

namespace {
// The entry field of the file name box: 12 cells from column 28 of row 7.
constexpr int NAME_FIELD_X = 28, NAME_FIELD_Y = 7, NAME_FIELD_WIDTH = 12;
}  // namespace

BOOLEAN file_name_box(char* name, size_t size, int border) {
  window_back(10, 45, 5, 10, s_colors.menu_background, border, 0);
  text_color(s_colors.window_text_highlight);
  text_background(s_colors.menu_background);
  goto_xy(12, 7);
  cprintf("Enter filename:");
  text_background(s_colors.edit_value_background);
  const BOOLEAN accepted = get_name(name, size, NAME_FIELD_X, NAME_FIELD_Y, NAME_FIELD_WIDTH,
                                    s_colors.edit_value_background, s_colors.edit_value_foreground);
  restore_video(10, 46, 5, 11, 0);
  return accepted;
}

void get_new_pc() {
  window_back(10, 38, 5, 10, s_colors.menu_background, s_colors.window_border, 0);
  text_color(s_colors.window_text_highlight);
  text_background(s_colors.menu_background);
  goto_xy(12, 7);
  cprintf("Enter new PC value: ");
  text_background(s_colors.edit_value_background);
  goto_xy(32, 7);
  cprintf("%5s", "");
  current.PC = get_value(32, 7, 4, s_colors.edit_value_background, s_colors.edit_value_foreground);
  screen_view.refresh_reg_window = TRUE;
  restore_video(10, 39, 5, 11, 0);
}

// What a load found wrong is shown on the status line, where it stays until
// the next load or step. A file that cannot be loaded gets the error box as
// ever, with the reason on the status line beneath it.
BOOLEAN load_with_notes(const char* name, S19Load& load) {
  if (!load_s19_noted(name, load)) {
    non_fatal_error(ERR_OPEN_FILE);
    return FALSE;
  }
  return TRUE;
}

void loads19() {
  clear_status_message();
  reset_view_for_load();
  if (!file_name_box(screen_view.filename, sizeof screen_view.filename, s_colors.window_border)) return;
  S19Load load;
  if (!load_with_notes(screen_view.filename, load)) return;
  get_new_pc();
  if (simulation.only_s19) decode_line(current.PC);
}

void load_startup_program(const char* path) {
  clear_status_message();
  reset_view_for_load();
  S19Load load;
  if (!load_with_notes(path, load)) return;
  const uint16_t vector = reset_vector_address();
  if (s19_wrote(load, vector) && s19_wrote(load, static_cast<uint16_t>(vector + 1))) {
    current.PC = peek_word(vector);
    screen_view.refresh_reg_window = TRUE;
  } else {
    get_new_pc();
  }
  if (simulation.only_s19) decode_line(current.PC);
}
