// The Options menu: colours, the memory and code window switches, and the
// saved port configuration, watch list and breakpoint list.
#include "tui/options_menu.h"

#include <string>

#include "base/session_files.h"

#include "core/cpu.h"
#include "machine/code_buffer.h"
#include "machine/colors.h"
#include "machine/mark_lists.h"
#include "machine/port_set.h"
#include "machine/sim_flags.h"
#include "memory/memory.h"
#include "tui/color_select.h"
#include "tui/input.h"
#include "tui/interactive_run.h"
#include "tui/load_dialog.h"
#include "tui/menus.h"
#include "tui/messages.h"
#include "tui/screen_state.h"

namespace {

// The file name box of the Options menu, framed in the input text colour.
bool ask_name(char (&name)[FILE_PATH_SIZE]) {
  name[0] = '\0';
  return file_name_box(name, sizeof name, s_colors.edit_value_foreground) != FALSE;
}

// Asks for a name and runs the file operation; one that fails gets the
// error box with its reason, under the heading of a write when the file
// opened but its bytes could not be written, of an open otherwise.
void with_file(BOOLEAN (*operation)(const char*, std::string&)) {
  char name[FILE_PATH_SIZE];
  if (!ask_name(name)) return;
  std::string error;
  if (operation(name, error)) return;
  const bool write = error.rfind("cannot write ", 0) == 0;
  error_message_box(write ? ERR_WRITE_FILE : ERR_OPEN_FILE, error);
}

BOOLEAN save_ports(const char* name, std::string& error) { return save_port_set(name, &error); }
BOOLEAN save_watches(const char* name, std::string& error) { return save_mark_file(name, MAP_WATCHPOINT, &error); }
BOOLEAN save_breakpoints(const char* name, std::string& error) {
  return save_mark_file(name, MAP_BREAKPOINT, &error);
}

std::string cannot_load(const char* what, const char* name, const std::string& reason) {
  return std::string("cannot load ") + what + " '" + name + "': " + open_reason(reason);
}

BOOLEAN load_watches(const char* name, std::string& error) {
  if (!load_mark_file(name, MAP_WATCHPOINT, &error)) {
    error = cannot_load("the watch list", name, error);
    return FALSE;
  }
  screen_view.refresh_mem_window = TRUE;
  return TRUE;
}

BOOLEAN load_breakpoints(const char* name, std::string& error) {
  if (!load_mark_file(name, MAP_BREAKPOINT, &error)) {
    error = cannot_load("the breakpoint list", name, error);
    return FALSE;
  }
  screen_view.refresh_code_window = TRUE;
  return TRUE;
}

// The port links of a saved set, shown in the register window. The first
// link it could not make is the box's (the others are closed the same way).
BOOLEAN load_ports(const char* name, std::string& error) {
  PortSetReport report;
  if (!load_port_set(name, &report)) {
    error = cannot_load("the port set", name, report.error);
    return FALSE;
  }
  screen_view.refresh_reg_window = TRUE;
  if (report.links.empty()) return TRUE;
  error = report.links.front();
  if (report.links.size() > 1) error += " (and " + std::to_string(report.links.size() - 1) + " more)";
  return FALSE;
}

void toggle_memory_watches() {
  sim_flags.memory_watches = sim_flags.memory_watches ? 0 : 1;
  screen_view.refresh_mem_window = TRUE;
}

}  // namespace

void restart_code_display() {
  const bool in_use = code_buffer.code_position != -1;
  clear_code_buffer();
  if (in_use) decode_line(current.PC);
  screen_view.refresh_code_window = TRUE;
}

void toggle_code_display() {
  sim_flags.code_method = sim_flags.code_method ? 0 : 1;
  restart_code_display();
}

void optionmenu(uint8_t* direction) {
  static constexpr MenuItem items[] = {
      {"Colors               ", color_select},
      {"---------------------", nullptr},
      {"Toggle memory/watches", toggle_memory_watches},
      {"tOggle code display  ", toggle_code_display},
      {"---------------------", nullptr},
      {"save ports           ", [] { with_file(save_ports); }},
      {"save watches         ", [] { with_file(save_watches); }},
      {"save breakpoints     ", [] { with_file(save_breakpoints); }},
      {"---------------------", nullptr},
      {"load ports           ", [] { with_file(load_ports); }},
      {"load watches         ", [] { with_file(load_watches); }},
      {"load breakpoints     ", [] { with_file(load_breakpoints); }},
  };
  open_bar_menu(OPTIONS_MENU, items, direction);
}
