// The S-record loader, the start PC box and the file name box.
#include "sim/loader.h"

#include <cstdio>
#include <cstring>

#include "core/cpu.h"
#include "memory/memory.h"
#include "periph/interrupts.h"
#include "sim/code_buffer.h"
#include "sim/run.h"
#include "sim/state.h"
#include "ui/colors.h"
#include "ui/console.h"
#include "ui/input.h"
#include "ui/messages.h"
#include "ui/windows.h"

namespace {

constexpr int LINE_BUFFER = 100;  // one read takes at most 99 characters

// The end of a line's text: its terminator or its line break.
bool end_of_text(char c) { return c == '\0' || c == '\n' || c == '\r'; }

// One piece of a line as read. The buffer is zeroed before every read, so
// the fixed fields of a short piece read as 0 instead of leftovers of an
// earlier line, and the data loop always meets a terminator in the buffer.
void load_s1_piece(const char* line) {
  const unsigned count = value(line + 2, 2);  // digits in either case, others 0
  unsigned n = (count - 3) & 0xFF;
  uint16_t a = value(line + 4, 4);
  for (const char* p = line + 8; n > 0; p += 2, --n) {
    if (end_of_text(p[0]) || end_of_text(p[1])) break;
    emul_ptr[a] = static_cast<uint8_t>(value(p, 2));
    a = static_cast<uint16_t>(a + 1);
  }
}

}  // namespace

void reset_for_load() {
  set_memory_map();
  set_memory_emul();
  set_chip_defaults();
  // A program left waiting, stopped or with a source pending must not hold
  // up the next one.
  clear_processor_states();
  clear_code_buffer();
  refresh_code_window = TRUE;
  refresh_mem_window = TRUE;
}

BOOLEAN read_s19_file(const char* path) {
  if (path == nullptr || path[0] == '\0') return FALSE;
  std::FILE* f = std::fopen(path, "r");
  if (!f) return FALSE;
  char line[LINE_BUFFER];
  for (;;) {
    std::memset(line, 0, sizeof line);
    if (!std::fgets(line, sizeof line, f)) break;
    if ((line[0] == 'S' || line[0] == 's') && line[1] == '1') load_s1_piece(line);
  }
  // A name that opens but cannot be read (a directory) is no program file.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  return failed ? FALSE : TRUE;
}

BOOLEAN file_name_box(char* name, int border) {
  window_back(10, 45, 5, 10, s_colors.menu_background, border, 0);
  text_color(s_colors.window_text_highlight);
  text_background(s_colors.menu_background);
  goto_xy(12, 7);
  cprintf("Enter filename:");
  text_background(s_colors.edit_value_background);
  goto_xy(28, 7);
  cprintf("%12s", "");
  const BOOLEAN accepted =
      get_name(name, 28, 7, s_colors.edit_value_background, s_colors.edit_value_foreground);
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
  refresh_reg_window = TRUE;
  restore_video(10, 39, 5, 11, 0);
}

void loads19() {
  reset_for_load();
  if (!file_name_box(filename, s_colors.window_border)) return;
  if (!read_s19_file(filename)) {
    non_fatal_error(1);
    return;
  }
  get_new_pc();
  if (simulation.only_s19) decode_line(current.PC);
}
