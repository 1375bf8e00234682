// The Setup menu.
#include "sim/setup.h"

#include "memory/memory.h"
#include "sim/settings.h"
#include "sim/state.h"
#include "ui/colors.h"
#include "ui/dialogs.h"
#include "ui/menus.h"

void setupmenu(uint8_t* direction) {
  char pru[] = "  Pru installed ";
  // The mark overwrites the first of two leading blanks, so the item keeps its width whichever way
  // the setting stands.
  pru[0] = simulation.port_replacement_unit ? '*' : ' ';
  const char* const items[] = {
      "Chip            ", "Mode            ", "cRystal freq    ", pru,
      "----------------", "Load memory     ", "----------------", "Save settings   ",
  };
  switch (display_menu(10, 1, 8, s_colors.menu_background, s_colors.window_border,
                       s_colors.menu_text, s_colors.menu_highlight, s_colors.menu_select,
                       direction, items)) {
    // Case numbers are the items' places counted from 1, separators included: the dashed lines are
    // 5 and 7, so "Save settings" is 8. An item inserted higher up shifts the numbers after it.
    case 1: chip_select(); break;
    case 2: mode_select(); break;
    case 3: clock_select(); break;
    case 4:
      simulation.port_replacement_unit = simulation.port_replacement_unit ? 0 : 1;
      refresh_reg_window = TRUE;
      break;
    case 6: load_memory(); break;
    case 8: save_settings(); break;
    default: break;  // nothing chosen, or a separator
  }
}
