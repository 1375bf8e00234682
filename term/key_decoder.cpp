#include "term/key_decoder.h"

#include "term/console.h"
#include "term/screen.h"

namespace {

constexpr int MAX_PARAM = 100000;  // larger numbers are clamped (no overflow)

// xterm's modifier parameter (ESC [ 1 ; m A, ESC [ 5 ; m ~, ESC O m A) is 1
// plus Shift 1, Alt 2, Ctrl 4, Meta 8. Only Ctrl changes a key here: Shift,
// Alt and Meta give the plain key.
bool ctrl_modifier(int m) { return m >= 2 && ((m - 1) & 4) != 0; }

// Function keys as the terminals number them in ESC [ n ~.
uint8_t tilde_scan(int n, bool ctrl) {
  switch (n) {
    case 5: return ctrl ? SCAN_CTRL_PAGE_UP : SCAN_PAGE_UP;
    case 6: return ctrl ? SCAN_CTRL_PAGE_DOWN : SCAN_PAGE_DOWN;
    case 12: return SCAN_F2;
    case 14: return SCAN_F4;
    case 21: return SCAN_F10;
    default: return 0;
  }
}

// Final bytes shared by CSI and SS3: the arrows and F1 to F4.
uint8_t final_scan(uint8_t final_byte, bool ctrl) {
  switch (final_byte) {
    case 'A': return ctrl ? SCAN_CTRL_UP : SCAN_UP;
    case 'B': return ctrl ? SCAN_CTRL_DOWN : SCAN_DOWN;
    case 'C': return SCAN_RIGHT;
    case 'D': return SCAN_LEFT;
    case 'Q': return SCAN_F2;
    case 'S': return SCAN_F4;
    default: return 0;
  }
}

}  // namespace

uint8_t KeyDecoder::alt_scan_code(uint8_t letter) {
  // PC keyboard scan codes, A to Z.
  static const uint8_t scan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                   49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  if (letter >= 'a' && letter <= 'z') return scan[letter - 'a'];
  if (letter >= 'A' && letter <= 'Z') return scan[letter - 'A'];
  return 0;
}

void KeyDecoder::key(uint8_t b, std::vector<InputEvent>& out) {
  out.push_back(InputEvent{InputEvent::KEY, b, MouseState{}, WheelTurn{}});
}

void KeyDecoder::extended(uint8_t scan, std::vector<InputEvent>& out) {
  if (scan == 0) return;  // not a key of the protocol: swallowed
  key(0, out);
  key(scan, out);
}

void KeyDecoder::feed(const uint8_t* bytes, std::size_t n, std::vector<InputEvent>& out) {
  for (std::size_t i = 0; i < n; ++i) feed(bytes[i], out);
}

void KeyDecoder::ground(uint8_t b, std::vector<InputEvent>& out) {
  state_ = GROUND;
  if (b == 0x1b) {
    state_ = ESC;
  } else if (b == 0x7f || b == 0x08) {
    key(KEY_BACKSPACE, out);
  } else if (b == '\r' || b == '\n') {
    key(KEY_ENTER, out);
  } else if (b == 0) {
    // Ctrl+Space: a 0 byte would announce a scan code; swallowed.
  } else if (b < 0x80) {
    key(b, out);
  } else if (b >= 0xc2 && b <= 0xf4) {
    // A UTF-8 character beyond ASCII: nothing in the program takes one, so
    // its bytes are swallowed whole.
    count_ = b < 0xe0 ? 1 : b < 0xf0 ? 2 : 3;
    state_ = UTF8;
  }
  // Stray continuation bytes and invalid lead bytes are dropped.
}

void KeyDecoder::feed(uint8_t b, std::vector<InputEvent>& out) {
  switch (state_) {
    case GROUND:
      ground(b, out);
      return;

    case ESC:
      if (b == '[') {
        state_ = CSI;
        marker_ = 0;
        intermediate_ = overflow_ = digits_ = false;
        nparams_ = 0;
        for (int& p : params_) p = 0;
      } else if (b == 'O') {
        state_ = SS3;
        digits_ = false;
        params_[0] = 0;
      } else if (alt_scan_code(b)) {
        state_ = GROUND;
        extended(alt_scan_code(b), out);
      } else if (b == 0x1b) {
        key(KEY_ESCAPE, out);  // the first Escape was a key; the second waits
      } else {
        // Escape pressed, then another key.
        key(KEY_ESCAPE, out);
        ground(b, out);
      }
      return;

    case CSI:
      if (b >= '0' && b <= '9') {
        if (nparams_ < 4) {
          int& p = params_[nparams_];
          p = p * 10 + (b - '0');
          if (p > MAX_PARAM) p = MAX_PARAM;
        }
        digits_ = true;
      } else if (b == ';' || b == ':') {
        if (nparams_ < 4) ++nparams_;
        if (nparams_ >= 4) overflow_ = true;
        digits_ = true;
      } else if (b >= 0x3c && b <= 0x3f) {
        if (marker_ == 0 && !digits_) marker_ = b;
        else overflow_ = true;
      } else if (b >= 0x20 && b <= 0x2f) {
        intermediate_ = true;
      } else if (b >= 0x40 && b <= 0x7e) {
        const bool bare = !digits_ && marker_ == 0 && !intermediate_;
        if (bare && b == '[') {
          state_ = LINUX_FKEY;
        } else if (bare && b == 'M') {
          state_ = X10_MOUSE;
          count_ = 0;
        } else {
          state_ = GROUND;
          finish_csi(b, out);
        }
      } else if (b == 0x1b) {
        state_ = ESC;  // the sequence was cut short; a new one starts
      } else {
        ground(b, out);  // a control or 8-bit byte ends the sequence
      }
      return;

    case LINUX_FKEY:
      // The Linux console's F1 to F5: ESC [ [ A to E.
      if (b == 'B') {
        state_ = GROUND;
        extended(SCAN_F2, out);
      } else if (b == 'D') {
        state_ = GROUND;
        extended(SCAN_F4, out);
      } else if (b >= 0x20 && b <= 0x7e) {
        state_ = GROUND;
      } else {
        ground(b, out);
      }
      return;

    case SS3:
      if (b >= '0' && b <= '9') {
        // A modifier (ESC O 5 A, ESC O 2 Q).
        params_[0] = params_[0] * 10 + (b - '0');
        if (params_[0] > MAX_PARAM) params_[0] = MAX_PARAM;
        digits_ = true;
      } else if (b >= 0x40 && b <= 0x7e) {
        state_ = GROUND;
        finish_ss3(b, out);
      } else if (b == 0x1b) {
        state_ = ESC;
      } else {
        ground(b, out);
      }
      return;

    case X10_MOUSE:
      x10_[count_++] = b;
      if (count_ == 3) {
        state_ = GROUND;
        // Each byte carries its value + 32; a cell below 1 is no report.
        if (x10_[0] >= 32 && x10_[1] > 32 && x10_[2] > 32)
          mouse_report(x10_[0] - 32, x10_[1] - 32, x10_[2] - 32, false, true, out);
      }
      return;

    case UTF8:
      if (b >= 0x80 && b <= 0xbf) {
        if (--count_ == 0) state_ = GROUND;
      } else {
        ground(b, out);
      }
      return;
  }
}

void KeyDecoder::finish_csi(uint8_t final_byte, std::vector<InputEvent>& out) {
  if (overflow_ || intermediate_) return;
  const int count = digits_ ? nparams_ + 1 : 0;
  if (marker_ == '<') {
    // SGR mouse report: ESC [ < button ; column ; row M (press, drag) or m.
    if ((final_byte == 'M' || final_byte == 'm') && count == 3)
      mouse_report(params_[0], params_[1], params_[2], final_byte == 'm', false, out);
    return;
  }
  if (marker_ != 0) return;
  if (final_byte == 'M' && count == 3) {
    // urxvt's decimal form of the X10 report: ESC [ button+32 ; column ; row M.
    if (params_[0] >= 32) mouse_report(params_[0] - 32, params_[1], params_[2], false, true, out);
    return;
  }
  const bool ctrl = count >= 2 && ctrl_modifier(params_[1]);
  if (final_byte == '~') {
    extended(tilde_scan(params_[0], ctrl), out);
  } else if ((final_byte == '^' || final_byte == '@') && count == 1) {
    // rxvt: ESC [ 5 ^ is Ctrl+PgUp, ESC [ 5 @ Ctrl+Shift+PgUp.
    extended(tilde_scan(params_[0], true), out);
  } else if (final_byte == 'Z') {
    extended(SCAN_SHIFT_TAB, out);
  } else {
    // Arrows, and F2/F4 with a modifier (ESC [ 1 ; 2 Q).
    extended(final_scan(final_byte, ctrl), out);
  }
}

void KeyDecoder::finish_ss3(uint8_t final_byte, std::vector<InputEvent>& out) {
  // The keypad in application mode sends its keys this way too.
  if (final_byte == 'M') {
    key(KEY_ENTER, out);
  } else if (final_byte >= 'p' && final_byte <= 'y') {
    key(static_cast<uint8_t>('0' + (final_byte - 'p')), out);
  } else if (final_byte >= 'j' && final_byte <= 'o') {
    static const char keypad[] = "*+,-./";
    key(static_cast<uint8_t>(keypad[final_byte - 'j']), out);
  } else if (final_byte == 'a' || final_byte == 'b') {
    // rxvt: Ctrl+Up and Ctrl+Down.
    extended(final_byte == 'a' ? SCAN_CTRL_UP : SCAN_CTRL_DOWN, out);
  } else {
    extended(final_scan(final_byte, digits_ && ctrl_modifier(params_[0])), out);
  }
}

void KeyDecoder::mouse_report(int button, int col, int row, bool release, bool x10,
                              std::vector<InputEvent>& out) {
  if (col < 1 || row < 1) return;
  if (button & 128) return;  // buttons 8 to 11: not used
  if (button & 64) {
    // The wheel: 64 up, 65 down, a press each notch, never released (an
    // SGR release of one is dropped); 66 and 67, sideways, are not used,
    // nor is a report with the motion bit. The pointer and the buttons
    // stay as they were.
    const int which = button & 3;
    if (release || (button & 32) || which > 1) return;
    out.push_back(InputEvent{InputEvent::WHEEL, 0, MouseState{}, WheelTurn{which == 0, col - 1, row - 1}});
    return;
  }
  mouse_.x = (col - 1) * 8;
  mouse_.y = (row - 1) * 8;
  const int which = button & 3;
  const bool motion = button & 32;
  if (x10) {
    // X10 reports say only that some button went up.
    if (which == 3 && !motion) mouse_.left = mouse_.right = false;
    else if (which == 0) mouse_.left = true;
    else if (which == 2) mouse_.right = true;
  } else if (release) {
    if (which == 0) mouse_.left = false;
    else if (which == 2) mouse_.right = false;
  } else {
    // A press, or a drag with the button held.
    if (which == 0) mouse_.left = true;
    else if (which == 2) mouse_.right = true;
  }
  out.push_back(InputEvent{InputEvent::MOUSE, 0, mouse_, WheelTurn{}});
}

void KeyDecoder::flush(std::vector<InputEvent>& out) {
  if (state_ == ESC) {
    key(KEY_ESCAPE, out);
  } else if (state_ == SS3 && !digits_) {
    extended(alt_scan_code('O'), out);  // ESC O alone is Alt+Shift+O
  }
  state_ = GROUND;
}

bool MousePacer::held(uint64_t now_ms, unsigned reads) const {
  if (queue_.empty()) return false;
  const MouseState& m = queue_.front();
  if (m.left == last_.left && m.right == last_.right) return false;
  return change_pending_ && reads == change_reads_ && now_ms - change_ms_ < HOLD_LIMIT_MS;
}

bool MousePacer::next(uint64_t now_ms, unsigned reads, MouseState* out) {
  if (queue_.empty() || held(now_ms, reads)) return false;
  const MouseState m = queue_.front();
  queue_.pop_front();
  if (m.left != last_.left || m.right != last_.right) {
    change_pending_ = true;
    change_reads_ = reads;
    change_ms_ = now_ms;
  }
  last_ = m;
  *out = m;
  return true;
}

void MousePacer::release_all() {
  queue_.clear();
  last_.left = last_.right = false;
  change_pending_ = false;
}

bool InputGate::fits(int cols, int rows) { return cols >= SCREEN_COLS && rows >= SCREEN_ROWS; }

bool InputGate::resize(int cols, int rows) {
  const bool was_open = open_;
  open_ = fits(cols, rows);
  return open_ != was_open;
}

void InputGate::filter(std::vector<InputEvent>& events) const {
  if (!open_) events.clear();
}
