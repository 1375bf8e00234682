// Terminal input to the console's byte protocol. Bytes from the terminal
// (xterm and its relatives, tmux, the Linux console) go in; key bytes (an
// ordinary byte, or 0 then a scan code), mouse states and turns of the
// mouse wheel come out.
//
// The decoder keeps state between feeds, so a sequence split across reads
// still decodes. A lone Escape cannot be told from the start of a sequence
// until no more bytes come; the caller then calls flush().
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "term/backend.h"

struct InputEvent {
  enum Kind : uint8_t { KEY, MOUSE, WHEEL } kind;
  uint8_t byte;      // KEY: one byte of the protocol
  MouseState mouse;  // MOUSE: the state after the report
  WheelTurn wheel;   // WHEEL: the turn and the cell under the pointer
};

class KeyDecoder {
 public:
  void feed(uint8_t byte, std::vector<InputEvent>& out);
  void feed(const uint8_t* bytes, std::size_t n, std::vector<InputEvent>& out);
  // Bytes are waiting for the rest of a sequence.
  bool pending() const { return state_ != GROUND; }
  // No more bytes came: a lone Escape becomes the Escape key, any other
  // unfinished sequence is dropped.
  void flush(std::vector<InputEvent>& out);
  const MouseState& mouse() const { return mouse_; }
  // Buttons up (the pointer stays where it was).
  void release_buttons() { mouse_.left = mouse_.right = false; }

  // The scan code of Alt + a letter (either case), 0 when not a letter.
  static uint8_t alt_scan_code(uint8_t letter);

 private:
  enum State : uint8_t { GROUND, ESC, CSI, LINUX_FKEY, SS3, X10_MOUSE, UTF8 };

  void ground(uint8_t b, std::vector<InputEvent>& out);
  void finish_csi(uint8_t final_byte, std::vector<InputEvent>& out);
  void finish_ss3(uint8_t final_byte, std::vector<InputEvent>& out);
  void mouse_report(int button, int col, int row, bool release, bool x10,
                    std::vector<InputEvent>& out);
  static void key(uint8_t b, std::vector<InputEvent>& out);
  static void extended(uint8_t scan, std::vector<InputEvent>& out);

  State state_ = GROUND;
  // CSI collection: the private marker ('<', '?' ...) and up to 4 numbers.
  uint8_t marker_ = 0;
  bool intermediate_ = false;
  bool overflow_ = false;
  int params_[4] = {};
  int nparams_ = 0;
  bool digits_ = false;
  // X10 mouse report bytes and UTF-8 continuation bytes still expected.
  uint8_t x10_[3] = {};
  int count_ = 0;
  MouseState mouse_;
};

// Paces mouse states into a program that polls the buttons: states go out in
// order, but a change of the buttons waits until the program has read the
// buttons since the previous change (its count of reads has moved on), or
// until hold_limit_ms have passed. A press and its release that arrive
// together are then both seen, so a quick click is never lost between polls;
// a program that is not looking at the mouse just misses it, as it would a
// real one.
class MousePacer {
 public:
  static constexpr uint64_t HOLD_LIMIT_MS = 300;

  void push(const MouseState& state) { queue_.push_back(state); }
  bool empty() const { return queue_.empty(); }
  // The next state to hand over now, if one may go.
  bool next(uint64_t now_ms, unsigned reads, MouseState* out);
  // The next state is a change of the buttons that must wait.
  bool held(uint64_t now_ms, unsigned reads) const;
  // When a held change may go at the latest.
  uint64_t hold_ends() const { return change_ms_ + HOLD_LIMIT_MS; }
  // Drops what is queued and takes the buttons as up.
  void release_all();

 private:
  std::deque<MouseState> queue_;
  MouseState last_;
  bool change_pending_ = false;
  unsigned change_reads_ = 0;
  uint64_t change_ms_ = 0;
};

// The screen needs a terminal of at least 80 x 25; a smaller one shows a
// message instead, and input typed at it would act on a screen nobody sees
// (a Space would step the program, an Enter close a box). While the terminal
// is too small every decoded key and mouse report is dropped; once it is
// large enough again input goes through as before. Across a change the
// buttons count as released, so that no click is left held.
class InputGate {
 public:
  static bool fits(int cols, int rows);

  // The terminal's size now. True when that changed whether the screen
  // fits: the caller then lets the buttons go.
  bool resize(int cols, int rows);
  bool open() const { return open_; }
  // Keeps the events that may reach the program now (all or none).
  void filter(std::vector<InputEvent>& events) const;

 private:
  bool open_ = true;
};
