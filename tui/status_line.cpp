#include "tui/status_line.h"

#include "machine/colors.h"
#include "term/console.h"
#include "tui/layout.h"

namespace {

bool shown = false;

class ScreenNotes final : public StatusNotes {
 public:
  void note(const char* text) override { set_status_note(text); }
  void message(const char* text) override { show_status_message(text); }
  void clear_message() override { clear_status_message(); }
};

ScreenNotes screen_notes;

}  // namespace

void show_status_message(const char* text) {
  text_background(s_colors.editor_background);
  text_color(s_colors.code_text);
  goto_xy(layout::STATUS_TEXT_COLUMN, layout::STATUS_ROW);
  const char* p = text;
  for (size_t col = 0; col < STATUS_MESSAGE_WIDTH; ++col) put_ch(static_cast<uint8_t>(*p ? *p++ : ' '));
  shown = true;
}

void clear_status_message() {
  if (!shown) return;
  redraw_status_note();
  shown = false;
}

void forget_status_message() { shown = false; }

void install_screen_notes() { set_status_notes(&screen_notes); }
