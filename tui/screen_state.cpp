/*
 * Puts the screen's records, and on request the machine's too, back to their start-up state.
 */
#include "tui/screen_state.h"

#include "machine/startup.h"
#include "tui/interactive_run.h"
#include "tui/main_screen.h"
#include "tui/run_stop.h"
#include "tui/status_line.h"

SCREEN_VIEW screen_view;

void reset_screen_view() { screen_view = SCREEN_VIEW{}; }

void reset_screen_records() {
  reset_screen_view();
  install_screen_notes();
  set_status_note("");
  forget_status_message();
  // This leaves in_step false, so tally_warning returns true even for repeats.
  begin_warning_tally();
  animate_rate = DEFAULT_ANIMATE_RATE;
}

void reset_all_records() {
  reset_machine_records();
  reset_screen_records();
}
