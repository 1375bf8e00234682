// Terminal input to the console's byte protocol. Bytes from the terminal
// (xterm and its relatives, tmux, the Linux console) go in; key bytes (an
// ordinary byte, or 0 then a scan code) and mouse states come out.
//
// The decoder keeps state between feeds, so a sequence split across reads
// still decodes. A lone Escape cannot be told from the start of a sequence
// until no more bytes come; the caller then calls flush().
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ui/backend.h"

struct InputEvent {
  enum Kind : uint8_t { KEY, MOUSE } kind;
  uint8_t byte;      // KEY: one byte of the protocol
  MouseState mouse;  // MOUSE: the state after the report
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
