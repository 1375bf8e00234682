#include "tui/messages.h"

#include <algorithm>

#include "core/step.h"
#include "base/session_files.h"

#include "memory/warnings.h"
#include "machine/sim_flags.h"
#include "machine/colors.h"
#include "term/console.h"
#include "machine/warning_texts.h"
#include "tui/run_stop.h"
#include "tui/status_line.h"
#include "tui/windows.h"

namespace {

constexpr int BOX_LEFT = 25, BOX_TOP = 5, BOX_BOTTOM = 13;
constexpr int ERROR_BOX_RIGHT = 64, WARNING_BOX_RIGHT = 60;
constexpr int TEXT_COLUMN = 27, FIRST_TEXT_ROW = 6;
constexpr int OK_COLUMN = 38, OK_ROW = 10;
constexpr int SAVE_BUFFER = 0;

constexpr int MAX_LINES = WARNING_ROWS;

struct ErrorText {
  ERROR_CODE code;
  const char* lines[MAX_LINES];
};
const ErrorText error_texts[] = {
    {ERR_OPEN_FILE, {"ERROR: Unable to open file"}},
    {ERR_OPEN_INPUT, {"ERROR: Unable to open input file"}},
    {ERR_OPEN_OUTPUT, {"ERROR: Unable to open output file"}},
    {ERR_WRITE_SETTINGS, {"ERROR: Unable to write to config file"}},
    {ERR_WRITE_FILE, {"ERROR: Unable to write file"}},
};

const char* const* error_lines(int code) {
  static const char* const none[MAX_LINES] = {};
  for (const ErrorText& text : error_texts)
    if (text.code == code) return text.lines;
  return none;
}

// Shows a message box and waits for its OK. A continuous run that ignores
// errors gets no box at all; the run loop sees error_occurred.
void message_box(int right, const char* const* lines) {
  events.error_occurred = TRUE;
  if (sim_flags.fast_run_in_progress && !sim_flags.stop_on_error) return;

  // A run that stops on errors waits here like the idle main loop does,
  // then goes on polling at run speed.
  const bool in_run = sim_flags.fast_run_in_progress;
  if (in_run) console_set_running(false);

  window_back(BOX_LEFT, right, BOX_TOP, BOX_BOTTOM, s_colors.menu_background, s_colors.window_border,
              SAVE_BUFFER);
  text_color(s_colors.window_text_highlight);
  text_background(s_colors.menu_background);
  for (int i = 0; i < MAX_LINES && lines[i]; ++i) {
    goto_xy(TEXT_COLUMN, FIRST_TEXT_ROW + i);
    cprintf("%s", lines[i]);
  }
  put_button(OK_COLUMN, OK_ROW, "OK", s_colors.menu_background, s_colors.button_background,
             s_colors.button_text, 1);
  acknowledge_ok(OK_COLUMN, OK_ROW, s_colors.menu_background, s_colors.button_background,
                 s_colors.button_text);
  restore_video(BOX_LEFT, right + 1, BOX_TOP, BOX_BOTTOM + 1, SAVE_BUFFER);
  if (in_run) console_set_running(true);
}

}  // namespace

void non_fatal_error(int type) { message_box(ERROR_BOX_RIGHT, error_lines(type)); }

void error_message_box(int type, const std::string& message) {
  constexpr size_t WIDTH = ERROR_BOX_RIGHT - TEXT_COLUMN;
  constexpr size_t ROWS = OK_ROW - FIRST_TEXT_ROW - 1;
  if (message.rfind("cannot write", 0) == 0) type = ERR_WRITE_FILE;
  std::string text = shorten_quoted(message, WIDTH * ROWS);
  // Rows broken at a blank where one is near enough, else at the width.
  std::string rows[ROWS];
  const char* lines[MAX_LINES] = {error_lines(type)[0]};
  for (size_t n = 0; !text.empty() && n < ROWS; ++n) {
    size_t cut = std::min(text.size(), WIDTH);
    if (cut < text.size()) {
      const size_t blank = text.rfind(' ', WIDTH);
      if (blank != std::string::npos && blank >= WIDTH / 2) cut = blank;
    }
    rows[n] = text.substr(0, cut);
    text.erase(0, cut);
    if (!text.empty() && text[0] == ' ') text.erase(0, 1);
    lines[n + 1] = rows[n].c_str();
  }
  message_box(ERROR_BOX_RIGHT, lines);
}

void install_screen_output_failures() {
  output_failure_handler() = [](const std::string& message) {
    show_status_message(message.c_str());
    error_message_box(ERR_WRITE_FILE, message);
  };
}

// One box for each warning an instruction raises, however often it raises
// it (a stacking that runs through ROM raises the same warning for every
// byte); the status line names its access and its instruction meanwhile.
void warning_message(int type) {
  if (!tally_warning(type, event_details.warning_address)) {
    events.error_occurred = TRUE;
    return;
  }
  if (warning_tally.in_step && (!sim_flags.fast_run_in_progress || sim_flags.stop_on_error)) {
    show_status_message(warning_text(type, event_details.warning_address, step_start.pc).c_str());
  }
  message_box(WARNING_BOX_RIGHT, warning_rows(type));
}
