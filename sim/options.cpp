// The Options menu: colours, the memory and code window switches, and the
// saved port configuration, watch list and breakpoint list.
#include "sim/options.h"

#include <bitset>
#include <cstdio>
#include <memory>

#include "core/cpu.h"
#include "memory/memory.h"
#include "sim/code_buffer.h"
#include "sim/loader.h"
#include "sim/port_set.h"
#include "sim/run.h"
#include "sim/state.h"
#include "sim/text_lines.h"
#include "ui/color_select.h"
#include "ui/colors.h"
#include "ui/menus.h"
#include "ui/messages.h"

namespace {

// Views the map as one plain byte per address, so that a mark can be tested or changed by its
// mask.
uint8_t* raw_map() { return reinterpret_cast<uint8_t*>(map_ptr); }

// The file name box of the Options menu, framed in the input text colour.
bool ask_name(char (&name)[13]) {
  // The caller's buffer is uninitialised, so it is made an empty string before the box sees it.
  name[0] = '\0';
  return file_name_box(name, s_colors.edit_value_foreground) != FALSE;
}

// Asks for a name and runs the file operation; a file that cannot be opened
// gets error 1.
void with_file(BOOLEAN (*operation)(const char*)) {
  char name[13];
  // Escape ends here without touching a file or showing an error.
  if (!ask_name(name)) return;
  if (!operation(name)) non_fatal_error(1);
}

BOOLEAN save_watches(const char* name) { return save_mark_file(name, MAP_WATCHPOINT); }
BOOLEAN save_breakpoints(const char* name) { return save_mark_file(name, MAP_BREAKPOINT); }

BOOLEAN load_watches(const char* name) {
  if (!load_mark_file(name, MAP_WATCHPOINT)) return FALSE;
  refresh_mem_window = TRUE;
  return TRUE;
}

BOOLEAN load_breakpoints(const char* name) {
  if (!load_mark_file(name, MAP_BREAKPOINT)) return FALSE;
  refresh_code_window = TRUE;
  return TRUE;
}

}  // namespace

void restart_code_display() {
  // This must be read before the clear, which sets code_position to -1. A window in use then
  // restarts from the current PC, while an empty one stays empty.
  const bool in_use = code_position != -1;
  clear_code_buffer();
  if (in_use) decode_line(current.PC);
  refresh_code_window = TRUE;
}

void toggle_code_display() {
  sim_flags.code_method = sim_flags.code_method ? 0 : 1;
  restart_code_display();
}

// Writes one bare hexadecimal address per line in ascending order: marks at $0010 and $E000 give
// "10" and "e000". Opening the file empties it, so a failed write does not keep the old list.
BOOLEAN save_mark_file(const char* path, uint8_t mark) {
  std::FILE* f = std::fopen(path, "w");
  if (!f) return FALSE;
  const uint8_t* m = raw_map();
  bool written = true;
  // The counter is wider than 16 bits because it has to reach 0x10000 to end the loop.
  for (uint32_t a = 0; a < 0x10000 && written; ++a)
    if (m[a] & mark) written = std::fprintf(f, "%x\n", static_cast<unsigned>(a)) > 0;
  // The file is closed even after a failed write, and the close counts too, since buffered text
  // may only fail then.
  const bool closed = std::fclose(f) == 0;
  return written && closed ? TRUE : FALSE;
}

BOOLEAN load_mark_file(const char* path, uint8_t mark) {
  std::FILE* f = std::fopen(path, "r");
  if (!f) return FALSE;
  const BOOLEAN loaded = load_mark_stream(f, mark);
  std::fclose(f);
  return loaded;
}

BOOLEAN load_mark_stream(std::FILE* f, uint8_t mark) {
  // The whole file first: one that cannot be read (a directory) changes no mark.
  auto marked = std::make_unique<std::bitset<0x10000>>();
  char line[TEXT_LINE_BUFFER];
  while (read_text_line(f, line)) {
    uint32_t a;
    // Lines that do not parse are skipped, and repeats have no further effect. Only the low 16
    // bits count, so 12345 would mark $2345.
    if (read_hex_number(line, &a)) marked->set(a & 0xFFFF);
  }
  // The loop ends alike at the end of the file and on a read error; this check tells them apart
  // before the map is touched.
  if (std::ferror(f)) return FALSE;
  uint8_t* m = raw_map();
  for (uint32_t a = 0; a < 0x10000; ++a) {
    // The loaded list replaces the old one, so an empty file removes every mark of this kind.
    // Other bits in the byte are kept.
    m[a] = static_cast<uint8_t>(m[a] & ~mark);
    if (marked->test(a)) m[a] |= mark;
  }
  return TRUE;
}

void optionmenu(uint8_t* direction) {
  static const char* const items[] = {
      "Colors               ", "---------------------", "Toggle memory/watches",
      "tOggle code display  ", "---------------------", "save ports           ",
      "save watches         ", "save breakpoints     ", "---------------------",
      "load ports           ", "load watches         ", "load breakpoints     ",
  };
  // Choices count from 1 and include the separators, which take 2, 5 and 9. Adding an item means
  // changing the count of 12 and the case numbers below it.
  const int choice = display_menu(44, 1, 12, s_colors.menu_background, s_colors.window_border,
                                  s_colors.menu_text, s_colors.menu_highlight, s_colors.menu_select,
                                  direction, items);
  switch (choice) {
    case 1: color_select(); break;
    case 3:
      sim_flags.memory_watches = sim_flags.memory_watches ? 0 : 1;
      refresh_mem_window = TRUE;
      break;
    case 4: toggle_code_display(); break;
    case 6: with_file(save_port_set); break;
    case 7: with_file(save_watches); break;
    case 8: with_file(save_breakpoints); break;
    case 10: with_file(load_port_set); break;
    case 11: with_file(load_watches); break;
    case 12: with_file(load_breakpoints); break;
    default: break;  // nothing chosen, or a separator
  }
}
