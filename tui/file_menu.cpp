// The File menu and the code listing file.
#include "tui/file_menu.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "machine/session_output.h"

#include "machine/code_buffer.h"
#include "tui/input.h"
#include "tui/load_dialog.h"
#include "tui/screen_state.h"
#include "machine/colors.h"
#include "tui/menus.h"
#include "tui/messages.h"

// Collects the whole listing in memory and hands it over in a single write. An empty or null path
// returns FALSE with `error` left as it was.
BOOLEAN print_code_buffer(const char* path, std::string* error) {
  if (path == nullptr || path[0] == '\0') return FALSE;
  std::string text;
  char line[CODE_LINE_SIZE + 16];
  for (int i = 0; i < CODE_LINES; ++i) {
    if (code_buffer.code_array[i][0] == '\0') continue;
    // The precision stops the copy at CODE_LINE_SIZE characters even if a line has no terminator.
    const int n = std::snprintf(line, sizeof line, "$%4.4X %.*s\n", code_buffer.code_map[i], CODE_LINE_SIZE,
                                code_buffer.code_array[i]);
    // snprintf returns the length the full text would need, so the count is capped at what `line`
    // really holds.
    if (n > 0) text.append(line, std::min(static_cast<size_t>(n), sizeof line - 1));
  }
  return write_session_output(path, "the code listing", text.data(), text.size(), error) ? TRUE : FALSE;
}

namespace {

void print_code_buffer_to_file() {
  char name[FILE_PATH_SIZE] = "";
  // Leaving the name box without a name accepted writes nothing and shows no message.
  if (!file_name_box(name, sizeof name, s_colors.window_border)) return;
  std::string error;
  if (!print_code_buffer(name, &error)) error_message_box(ERR_OPEN_OUTPUT, error);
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
