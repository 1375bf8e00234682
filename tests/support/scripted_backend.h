// A console backend for tests: a script of keys and mouse states, a virtual
// clock, and read-back of the cells. A test never sleeps, and reading input
// from an exhausted script fails at once instead of hanging.
#pragma once
#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>

#include "term/backend.h"
#include "term/console.h"

struct ScriptExhausted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class ScriptedBackend : public Backend {
 public:
  ScriptedBackend();   // attaches itself to the console, input cleared
  ~ScriptedBackend() override;  // detaches

  // Script building. Keys typed one after another arrive together; every
  // mouse state or idle event arrives on a poll of its own.
  ScriptedBackend& key(uint8_t byte);
  ScriptedBackend& type(const std::string& text);
  ScriptedBackend& extended(uint8_t scan);  // 0 then the scan code
  ScriptedBackend& enter() { return key(KEY_ENTER); }
  ScriptedBackend& escape() { return key(KEY_ESCAPE); }
  // Mouse state at a cell (converted to pixels, 8 per cell).
  ScriptedBackend& mouse(int col, int row, bool left, bool right = false);
  ScriptedBackend& press(int col, int row) { return mouse(col, row, true); }
  ScriptedBackend& release(int col, int row) { return mouse(col, row, false); }
  // Left click: press then release at the same cell.
  ScriptedBackend& click(int col, int row) { return press(col, row).release(col, row); }
  ScriptedBackend& right_click(int col, int row) {
    return mouse(col, row, false, true).mouse(col, row, false, false);
  }
  // A notch of the mouse wheel over a cell, up or down.
  ScriptedBackend& wheel(int col, int row, bool up);
  // n polls on which nothing new arrives.
  ScriptedBackend& idle(int n);

  bool script_done() const { return events_.empty(); }
  std::size_t events_left() const { return events_.size(); }

  // Cell read-back (what the program drew, whether presented or not).
  static std::string row_text(int row);
  static std::string text_at(int col, int row, int length);
  static uint8_t attr_at(int col, int row);
  static uint8_t char_at(int col, int row);
  static uint8_t fg_at(int col, int row) { return attr_at(col, row) & 15; }
  static uint8_t bg_at(int col, int row) { return attr_at(col, row) >> 4; }
  // The whole screen as 25 text lines (a readable failure message).
  static std::string dump();

  int presents() const { return presents_; }
  uint64_t clock_ms() const { return clock_; }

  // How many polls in a row may find an empty script before the test fails.
  void set_idle_limit(int polls) { idle_limit_ = polls; }
  // How a run's polls are answered: 1 (the default) reads every poll; a real
  // terminal's 1024 lets most be answered inline, so that a fast run's
  // stretches go on for many steps without a look.
  void set_run_poll_interval(int polls) { run_poll_interval_ = polls; }

  // Backend
  void present(const Cell* cells) override;
  void pump(int timeout_ms) override;
  uint64_t now_ms() override { return clock_; }
  void sleep_ms(int ms) override { clock_ += static_cast<uint64_t>(ms > 0 ? ms : 0); }
  void set_text_cursor(bool visible) override { cursor_visible_ = visible; }
  void shutdown() override { shut_down_ = true; }
  int run_poll_interval() const override { return run_poll_interval_; }

  bool cursor_visible() const { return cursor_visible_; }
  bool was_shut_down() const { return shut_down_; }

 private:
  struct Event {
    enum Kind { KEY, MOUSE, WHEEL, IDLE } kind;
    uint8_t byte;
    MouseState mouse;
    WheelTurn wheel;
  };
  std::deque<Event> events_;
  uint64_t clock_ = 1000;
  int presents_ = 0;
  int empty_polls_ = 0;
  int idle_limit_ = 100000;
  int run_poll_interval_ = 1;
  bool cursor_visible_ = true;
  bool shut_down_ = false;
};
