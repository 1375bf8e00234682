/*
 * Plays a prepared list of input events to the program under test, in place of a real terminal.
 * The builder calls queue events and return the backend so that they can be chained; pump later
 * hands them to the console when the program looks for input. The text and attribute readers are
 * independent of the script and take their cells from the screen through get_cell.
 */
#include "tests/support/scripted_backend.h"

ScriptedBackend::ScriptedBackend() {
  console_clear_input();
  console_attach(this);
}

ScriptedBackend::~ScriptedBackend() {
  // Another backend may have been attached since; it must stay attached.
  if (console_backend() == this) console_attach(nullptr);
  console_clear_input();
}

ScriptedBackend& ScriptedBackend::key(uint8_t byte) {
  events_.push_back(Event{Event::KEY, byte, {}, {}});
  return *this;
}

ScriptedBackend& ScriptedBackend::type(const std::string& text) {
  for (char c : text) key(static_cast<uint8_t>(c));
  return *this;
}

ScriptedBackend& ScriptedBackend::extended(uint8_t scan) { return key(0).key(scan); }

ScriptedBackend& ScriptedBackend::mouse(int col, int row, bool left, bool right) {
  MouseState m;
  m.left = left;
  m.right = right;
  m.x = col * 8;
  m.y = row * 8;
  events_.push_back(Event{Event::MOUSE, 0, m, {}});
  return *this;
}

ScriptedBackend& ScriptedBackend::wheel(int col, int row, bool up) {
  events_.push_back(Event{Event::WHEEL, 0, {}, WheelTurn{up, col, row}});
  return *this;
}

ScriptedBackend& ScriptedBackend::idle(int n) {
  for (int i = 0; i < n; ++i) events_.push_back(Event{Event::IDLE, 0, {}, {}});
  return *this;
}

void ScriptedBackend::present(const Cell*) { ++presents_; }

void ScriptedBackend::pump(int timeout_ms) {
  // With the script empty, an endless wait fails at once, while a timed one advances the virtual
  // clock and returns. A limit of 100000 makes the 100001st empty poll in a row throw.
  if (events_.empty()) {
    if (timeout_ms < 0) throw ScriptExhausted("the program waits for a key but the script is empty");
    if (timeout_ms > 0) clock_ += static_cast<uint64_t>(timeout_ms);
    if (++empty_polls_ > idle_limit_)
      throw ScriptExhausted("the program keeps polling but the script is empty");
    return;
  }
  empty_polls_ = 0;
  // A copy, because pop_front destroys the queued event.
  const Event first = events_.front();
  if (first.kind == Event::KEY) {
    // type("ab").idle(1).enter() takes three polls: a and b together, then nothing, then Enter.
    while (!events_.empty() && events_.front().kind == Event::KEY) {
      console_push_key(events_.front().byte);
      events_.pop_front();
    }
    return;
  }
  events_.pop_front();
  if (first.kind == Event::MOUSE) console_set_mouse(first.mouse);
  if (first.kind == Event::WHEEL) console_push_wheel(first.wheel);
}

std::string ScriptedBackend::text_at(int col, int row, int length) {
  std::string s;
  for (int i = 0; i < length; ++i) s += static_cast<char>(get_cell(col + i, row).ch);
  return s;
}

std::string ScriptedBackend::row_text(int row) { return text_at(0, row, SCREEN_COLS); }

uint8_t ScriptedBackend::attr_at(int col, int row) { return get_cell(col, row).attr; }
uint8_t ScriptedBackend::char_at(int col, int row) { return get_cell(col, row).ch; }

std::string ScriptedBackend::dump() {
  std::string s;
  for (int r = 0; r < SCREEN_ROWS; ++r) {
    s += row_text(r);
    s += '\n';
  }
  return s;
}
