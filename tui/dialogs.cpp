// Register, memory and configuration dialogs. They write the records and the
// memory image directly: no side effects of the memory path, no warnings,
// and read-only memory is written like RAM.
#include "tui/dialogs.h"

#include <cstdint>
#include <string>
#include <vector>

#include "core/cpu.h"
#include "memory/memory.h"
#include "tui/screen_state.h"
#include "machine/colors.h"
#include "term/console.h"
#include "tui/input.h"
#include "tui/layout.h"
#include "tui/menus.h"
#include "tui/windows.h"

namespace {

constexpr int MEMORY_BUFFER = 1;

// A chooser in the menu colours; `highlight` is the hot-key colour. The
// direction byte of a chooser has no use.
int chooser(int x, int y, int highlight, const char* const* items, int count) {
  uint8_t direction;
  return display_menu(x, y, count, s_colors.menu_background, s_colors.window_border,
                      s_colors.menu_text, highlight, s_colors.menu_select, &direction, items);
}

// An input field over the register value it replaces: FALSE on Escape,
// with *out as it was.
bool field(layout::Pos at, int n, uint16_t* out) {
  return get_value(at.col, at.row, n, s_colors.edit_value_background, s_colors.edit_value_foreground, out);
}

// The same for an address: a number or a symbol's name. An unknown name
// stores nothing, as Escape does.
bool address_field(layout::Pos at, uint16_t* out) {
  return get_address(at.col, at.row, 4, s_colors.edit_value_background, s_colors.edit_value_foreground, out);
}

// The same for a byte: the low byte of what was typed.
void byte_field(layout::Pos at, uint8_t& destination) {
  uint16_t v;
  if (field(at, 2, &v)) destination = static_cast<uint8_t>(v & 0xFF);
}

// A configuration chooser: "*" before the item whose code (1..count) is the
// current value, a space before the others, and no letter standing out.
// Returns the chosen code, or `current_code` when nothing was chosen.
uint8_t configuration_chooser(const std::vector<std::string>& texts, uint8_t current_code) {
  std::vector<std::string> marked = texts;
  std::vector<const char*> items;
  for (std::size_t k = 0; k < marked.size(); ++k) {
    marked[k][0] = k + 1 == current_code ? '*' : ' ';
    items.push_back(marked[k].c_str());
  }
  const int choice =
      chooser(10, 5, s_colors.menu_text, items.data(), static_cast<int>(items.size()));
  return choice == 0 ? current_code : static_cast<uint8_t>(choice);
}

}  // namespace

void modify_accumulators() {
  static const char* const items[] = {"accA", "accB", "accD"};
  switch (chooser(10, 10, s_colors.menu_highlight, items, 3)) {
    case 1: byte_field(layout::ACCA_VALUE, current.ACCA.all); break;
    case 2: byte_field(layout::ACCB_VALUE, current.ACCB.all); break;
    case 3: {
      uint16_t d;
      if (!field(layout::ACCD_VALUE, 4, &d)) break;
      current.ACCA.all = static_cast<uint8_t>(d >> 8);
      current.ACCB.all = static_cast<uint8_t>(d & 0xFF);
      break;
    }
    default: break;
  }
  screen_view.refresh_reg_window = TRUE;
}

void modify_index() {
  static const char* const items[] = {"inX", "inY"};
  switch (chooser(10, 10, s_colors.menu_highlight, items, 2)) {
    case 1: field(layout::INX_VALUE, 4, &current.INX); break;
    case 2: field(layout::INY_VALUE, 4, &current.INY); break;
    default: break;
  }
  screen_view.refresh_reg_window = TRUE;
}

void modify_sp() {
  address_field(layout::SP_VALUE, &current.SP);
  screen_view.refresh_reg_window = TRUE;
}

void modify_ccr() {
  static const char* const items[] = {"toggle S", "       X", "       H", "       I",
                                      "       N", "       Z", "       V", "       C"};
  const int choice = chooser(10, 5, s_colors.menu_highlight, items, 8);
  // Item 1 is S (bit 7) down to item 8, C (bit 0).
  if (choice >= 1 && choice <= 8) current.CCR.all ^= static_cast<uint8_t>(1u << (8 - choice));
  screen_view.refresh_reg_window = TRUE;
}

void modify_memory() {
  window_back(10, 38, 5, 10, s_colors.menu_background, s_colors.window_border, MEMORY_BUFFER);
  text_color(s_colors.window_text_highlight);
  text_background(s_colors.menu_background);
  goto_xy(12, 7);
  cprintf("Enter location: ");
  uint16_t address, v;
  // Escape in either field closes the box with memory as it was.
  if (address_field({28, 7}, &address)) {
    // The prompt and the address field give way to the value prompt, under
    // the byte the location holds now.
    text_color(s_colors.window_text_highlight);
    text_background(s_colors.menu_background);
    goto_xy(12, 7);
    cprintf("%21s", "");
    goto_xy(12, 6);
    cprintf("$%4.4X = $%2.2X (%u)", address, emul_ptr[address], static_cast<unsigned>(emul_ptr[address]));
    goto_xy(12, 7);
    cprintf("Enter value: ");
    if (field({25, 7}, 2, &v)) {
      emul_ptr[address] = static_cast<uint8_t>(v & 0xFF);
      screen_view.refresh_reg_window = TRUE;
      screen_view.refresh_mem_window = TRUE;
    }
  }
  restore_video(10, 39, 5, 11, MEMORY_BUFFER);
}

void chip_select() {
  std::vector<std::string> texts;
  for (int k = 1; k <= 8; ++k) texts.push_back(std::string("  ") + chip_names[k]);
  simulation.chip = configuration_chooser(texts, simulation.chip);
  set_memory_map();  // the map follows the chip, chosen or not
}

void mode_select() {
  simulation.mode =
      configuration_chooser({"  SINGLE CHIP", "  BOOT STRAP", "  EXPANDED"}, simulation.mode);
  set_memory_map();
  screen_view.refresh_reg_window = TRUE;  // the port lines depend on the mode
}

void clock_select() {
  // The new crystal applies from the next instruction on.
  simulation.crystal_freq = configuration_chooser({"  4 MHz", "  8 MHz"}, simulation.crystal_freq);
}
