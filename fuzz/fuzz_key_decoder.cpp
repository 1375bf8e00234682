// The terminal input decoder on any bytes. Invariants: what comes out does
// not depend on how the bytes were split across reads; the keys keep the
// console's byte protocol (a 0 is always followed by a scan code the
// program knows, other bytes are 7-bit); mouse positions are whole cells of
// 8 pixels, never negative, and wheel turns are over cells; nothing is left
// pending after a flush; and the mouse pacer hands every state on, in order,
// to a program that keeps reading the buttons.
#include <set>

#include "fuzz/fuzz_support.h"
#include "term/console.h"
#include "term/key_decoder.h"

namespace {

bool same(const InputEvent& a, const InputEvent& b) {
  if (a.kind != b.kind) return false;
  if (a.kind == InputEvent::KEY) return a.byte == b.byte;
  if (a.kind == InputEvent::WHEEL)
    return a.wheel.up == b.wheel.up && a.wheel.col == b.wheel.col && a.wheel.row == b.wheel.row;
  return a.mouse.left == b.mouse.left && a.mouse.right == b.mouse.right && a.mouse.x == b.mouse.x &&
         a.mouse.y == b.mouse.y;
}

std::set<uint8_t> known_scan_codes() {
  std::set<uint8_t> codes = {SCAN_SHIFT_TAB, SCAN_F2,        SCAN_F4,        SCAN_F10,      SCAN_UP,
                             SCAN_PAGE_UP,   SCAN_LEFT,      SCAN_RIGHT,     SCAN_DOWN,     SCAN_PAGE_DOWN,
                             SCAN_CTRL_PAGE_DOWN, SCAN_CTRL_PAGE_UP, SCAN_CTRL_UP, SCAN_CTRL_DOWN};
  for (char c = 'a'; c <= 'z'; ++c) codes.insert(KeyDecoder::alt_scan_code(static_cast<uint8_t>(c)));
  return codes;
}

}  // namespace

extern "C" FUZZ_UNTRACED int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::set<uint8_t> scan_codes = known_scan_codes();
  FuzzBytes in(data, size);
  const uint8_t split_seed = in.byte();
  const std::string text = in.rest();
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());

  KeyDecoder whole;
  std::vector<InputEvent> all;
  whole.feed(bytes, text.size(), all);
  whole.flush(all);
  FUZZ_CHECK(!whole.pending(), "pending after a flush");

  KeyDecoder pieces;
  std::vector<InputEvent> split;
  uint32_t seed = split_seed * 2654435761u + 1;
  for (size_t at = 0; at < text.size();) {
    seed = seed * 1103515245u + 12345u;
    const size_t n = std::min<size_t>(text.size() - at, 1 + (seed >> 16) % 7);
    pieces.feed(bytes + at, n, split);
    at += n;
  }
  pieces.flush(split);
  FUZZ_CHECK(split.size() == all.size(), "%zu events in pieces, %zu whole", split.size(), all.size());
  for (size_t i = 0; i < all.size(); ++i) FUZZ_CHECK(same(all[i], split[i]), "event %zu differs when split", i);

  std::vector<MouseState> mice;
  for (size_t i = 0; i < all.size(); ++i) {
    const InputEvent& e = all[i];
    if (e.kind == InputEvent::MOUSE) {
      FUZZ_CHECK(e.mouse.x >= 0 && e.mouse.y >= 0 && e.mouse.x % 8 == 0 && e.mouse.y % 8 == 0, "mouse at %d,%d",
                 e.mouse.x, e.mouse.y);
      mice.push_back(e.mouse);
      continue;
    }
    if (e.kind == InputEvent::WHEEL) {
      FUZZ_CHECK(e.wheel.col >= 0 && e.wheel.row >= 0, "wheel at %d,%d", e.wheel.col, e.wheel.row);
      continue;
    }
    FUZZ_CHECK(e.byte < 0x80, "key byte $%02X", e.byte);
    if (e.byte != 0) continue;
    FUZZ_CHECK(i + 1 < all.size() && all[i + 1].kind == InputEvent::KEY, "a 0 without its scan code");
    FUZZ_CHECK(scan_codes.count(all[i + 1].byte), "unknown scan code %u", all[i + 1].byte);
    ++i;
  }

  // The pacer, read by a program that polls the buttons once a millisecond.
  MousePacer pacer;
  for (const MouseState& m : mice) pacer.push(m);
  uint64_t now = 0;
  unsigned reads = 0;
  size_t got = 0;
  for (int polls = 0; !pacer.empty(); ++polls) {
    FUZZ_CHECK(polls < static_cast<int>(mice.size()) * 2 + 2, "the pacer holds a state back for ever");
    MouseState m;
    if (pacer.next(now, reads, &m)) {
      FUZZ_CHECK(got < mice.size() && m.left == mice[got].left && m.right == mice[got].right && m.x == mice[got].x &&
                     m.y == mice[got].y,
                 "state %zu out of order", got);
      ++got;
    }
    ++reads;
    ++now;
  }
  FUZZ_CHECK(got == mice.size(), "%zu of %zu mouse states handed on", got, mice.size());
  return 0;
}
