// The File menu and the code listing file.
#include "tui/file_menu.h"

#include <cstdio>

#include "machine/code_buffer.h"
#include "tui/input.h"
#include "tui/load_dialog.h"
#include "tui/screen_state.h"
#include "machine/colors.h"
#include "tui/menus.h"
#include "tui/messages.h"

BOOLEAN print_code_buffer(const char* path) {
  if (path == nullptr || path[0] == '\0') return FALSE;
  std::FILE* f = std::fopen(path, "w");
  if (!f) return FALSE;
  for (int i = 0; i < CODE_LINES; ++i) {
    if (code_buffer.code_array[i][0] == '\0') continue;
    std::fprintf(f, "$%4.4X %.*s\n", code_buffer.code_map[i], CODE_LINE_SIZE, code_buffer.code_array[i]);
  }
  // A full disk shows up in the stream's error flag or when the last bytes
  // are flushed on closing.
  const bool write_failed = std::ferror(f) != 0;
  const bool close_failed = std::fclose(f) != 0;
  return write_failed || close_failed ? FALSE : TRUE;
}

namespace {

void print_code_buffer_to_file() {
  char name[FILE_PATH_SIZE] = "";
  if (!file_name_box(name, sizeof name, s_colors.window_border)) return;
  if (!print_code_buffer(name)) non_fatal_error(ERR_OPEN_OUTPUT);
}

void quit() { screen_view.quit_flag = 1; }

}  // namespace

void filemenu(uint8_t* direction) {
  static constexpr MenuItem items[] = {
      {"Load                   F2", loads19},
      {"Print code buffer to file", print_code_buffer_to_file},
      {"eXit                     ", quit},
  };
  open_bar_menu(FILE_MENU, items, direction);
}
