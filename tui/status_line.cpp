#include "tui/status_line.h"

#include <string>

#include "base/session_files.h"
#include "machine/colors.h"
#include "term/console.h"
#include "tui/layout.h"

namespace {

bool shown = false;
bool wide = false;  // the message also covers the run indicator's columns

// `text` from the message area's first column over `width` columns, the rest
// blank. A longer one loses the middle of its quoted name, so that the
// reason after it stays.
void show_text(const char* text, size_t width) {
  text_background(s_colors.editor_background);
  text_color(s_colors.code_text);
  goto_xy(layout::STATUS_TEXT_COLUMN, layout::STATUS_ROW);
  const std::string fitted = shorten_quoted(text, width);
  const char* p = fitted.c_str();
  for (size_t col = 0; col < width; ++col) put_ch(static_cast<uint8_t>(*p ? *p++ : ' '));
}

class ScreenNotes final : public StatusNotes {
 public:
  void note(const char* text) override { set_status_note(text); }
  void message(const char* text) override { show_status_message(text); }
  void clear_message() override { clear_status_message(); }
};

ScreenNotes screen_notes;

}  // namespace

void show_status_message(const char* text) {
  if (wide) show_text("", STATUS_REPORT_WIDTH);
  show_text(text, STATUS_MESSAGE_WIDTH);
  shown = true;
  wide = false;
}

void show_status_report(const char* text) {
  show_text(text, STATUS_REPORT_WIDTH);
  shown = true;
  wide = true;
}

void clear_status_message() {
  if (!shown) return;
  if (wide) show_text("", STATUS_REPORT_WIDTH);
  redraw_status_note();
  shown = false;
  wide = false;
}

void forget_status_message() { shown = wide = false; }

void install_screen_notes() { set_status_notes(&screen_notes); }
