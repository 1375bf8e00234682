#include "tui/screen_state.h"

#include "machine/startup.h"
#include "tui/main_screen.h"
#include "tui/status_line.h"

BOOLEAN refresh_code_window = TRUE;
BOOLEAN refresh_mem_window = TRUE;
BOOLEAN refresh_reg_window = TRUE;
int8_t quit_flag = 0;
char filename[FILE_NAME_SIZE] = "";
uint16_t mem_view_top = 0;
uint16_t mem_first_watch = 0;

void reset_screen_view() {
  mem_view_top = 0;
  mem_first_watch = 0;
  refresh_code_window = refresh_mem_window = refresh_reg_window = TRUE;
  filename[0] = '\0';
}

void reset_screen_records() {
  reset_screen_view();
  quit_flag = 0;
  install_screen_notes();
  set_status_note("");
  forget_status_message();
}

void reset_all_records() {
  reset_machine_records();
  reset_screen_records();
}
