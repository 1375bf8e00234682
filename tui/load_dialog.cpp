#include "tui/load_dialog.h"

#include <string>

#include "base/session_files.h"

#include <cstring>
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
  // The registers are reset too: every window shows the machine as it is.
  screen_view.refresh_code_window = TRUE;
  screen_view.refresh_mem_window = TRUE;
  screen_view.refresh_reg_window = TRUE;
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

void get_new_pc(const ProgramStart& start) {
  window_back(10, 45, 5, 10, s_colors.menu_background, s_colors.window_border, 0);
  text_color(s_colors.window_text_highlight);
  text_background(s_colors.menu_background);
  goto_xy(12, 7);
  cprintf("Enter new PC value: ");
  // What an empty Enter (or Escape) takes.
  static const char* const sources[] = {" (reset vector)", " (S9 record)", "", " (ELF entry)"};
  goto_xy(12, 8);
  cprintf("Enter: $%4.4X%s", start.pc, sources[start.source]);
  text_background(s_colors.edit_value_background);
  goto_xy(32, 7);
  cprintf("%5s", "");
  const NumberEntry entry =
      read_address(32, 7, 4, s_colors.edit_value_background, s_colors.edit_value_foreground);
  current.PC = entry.cancelled || entry.empty ? start.pc : entry.value;
  screen_view.refresh_reg_window = TRUE;
  restore_video(10, 46, 5, 11, 0);
}

// What a load found wrong is shown on the status line, where it stays until
// the next load or step. A file that cannot be read gets the error box as
// ever, with the reason on the status line beneath it, and changes nothing
// else: the reset comes once the file has been read.
BOOLEAN load_with_notes(const char* name, S19Load& load) {
  if (!load_s19_noted(name, load, reset_view_for_load)) {
    non_fatal_error(ERR_OPEN_FILE);
    return FALSE;
  }
  // No output of the session may be opened over a program it loaded.
  remember_session_path(name, "the program '" + std::string(name) + "'");
  return TRUE;
}

void loads19() {
  // Escape in the name box leaves the machine, the listing, the marks and
  // the status line as they were.
  char name[FILE_PATH_SIZE] = "";
  if (!file_name_box(name, sizeof name, s_colors.window_border)) return;
  clear_status_message();
  S19Load load;
  if (!load_with_notes(name, load)) return;
  std::memcpy(screen_view.filename, name, sizeof name);
  get_new_pc(program_start(load));
  if (simulation.only_s19) decode_line(current.PC);
}

void load_startup_program(const char* path) {
  clear_status_message();
  S19Load load;
  if (!load_with_notes(path, load)) return;
  const ProgramStart start = program_start(load);
  if (start.source == ProgramStart::RESET_VECTOR) {
    current.PC = start.pc;
    screen_view.refresh_reg_window = TRUE;
  } else {
    get_new_pc(start);
  }
  if (simulation.only_s19) decode_line(current.PC);
}
