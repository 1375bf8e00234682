#include "tui/setup_menu.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/session_files.h"

#include "machine/colors.h"
#include "machine/settings_file.h"
#include "memory/memory.h"
#include "term/console.h"
#include "tui/dialogs.h"
#include "tui/input.h"
#include "tui/load_dialog.h"
#include "tui/menus.h"
#include "tui/messages.h"
#include "tui/screen_state.h"
#include "tui/windows.h"

namespace {

// Memory load: the box for a line without two numbers; any key closes it.
void invalid_line_box(int number) {
  window_back(10, 45, 5, 10, s_colors.menu_background, s_colors.window_border, 0);
  text_color(s_colors.window_text_highlight);
  text_background(s_colors.menu_background);
  goto_xy(12, 7);
  cprintf("Line %d is invalid.", number);
  goto_xy(12, 8);
  cprintf("Press enter to continue...");
  // An extended key is one key: its scan code must not close the next box
  // or reach the main loop as a character.
  if (get_key() == 0) get_key();
  restore_video(10, 46, 5, 11, 0);
}


bool pru_installed() { return simulation.port_replacement_unit != 0; }

void toggle_pru() {
  simulation.port_replacement_unit = simulation.port_replacement_unit ? 0 : 1;
  screen_view.refresh_reg_window = TRUE;
}

}  // namespace

void save_settings() {
  if (!write_settings_file()) non_fatal_error(ERR_WRITE_SETTINGS);
}

void load_memory() {
  char name[FILE_PATH_SIZE] = "";
  if (!file_name_box(name, sizeof name, s_colors.window_border)) return;
  // A regular file only, opened without waiting: a FIFO or a device (an
  // endless /dev/zero) is refused at once.
  std::string reason;
  std::FILE* f = open_regular_stream(name, "r", reason);
  if (!f) {
    error_message_box(ERR_OPEN_FILE, "cannot load memory from '" + std::string(name) + "': " + open_reason(reason));
    return;
  }
  const bool read = load_memory_stream(f, invalid_line_box);
  const int error_number = errno;
  std::fclose(f);
  screen_view.refresh_mem_window = TRUE;
  if (!read)
    error_message_box(ERR_OPEN_FILE, "cannot read memory file '" + std::string(name) + "': " + std::strerror(error_number));
}


void setupmenu(uint8_t* direction) {
  static constexpr MenuItem items[] = {
      {"Chip            ", chip_select},
      {"Mode            ", mode_select},
      {"cRystal freq    ", clock_select},
      {"  Pru installed ", toggle_pru, pru_installed},
      {"----------------", nullptr},
      {"Load memory     ", load_memory},
      {"----------------", nullptr},
      {"Save settings   ", save_settings},
  };
  open_bar_menu(SETUP_MENU, items, direction);
}
