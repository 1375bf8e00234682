// A small text builder for the disassembly lines. Each piece writes exactly
// what the printf conversion named beside it would write, so the texts do
// not depend on the C library's formatted output (which costs more than the
// rest of a step put together).
#pragma once
#include <cstdint>
#include <cstring>

class LineText {
 public:
  static constexpr int CAPACITY = 48;

  // "%s"
  LineText& str(const char* s) {
    while (*s && len_ < CAPACITY) buf_[len_++] = *s++;
    return *this;
  }
  LineText& ch(char c) {
    if (len_ < CAPACITY) buf_[len_++] = c;
    return *this;
  }
  // "%2.2X" of a byte
  LineText& hex2(uint8_t v) { return digit(v >> 4).digit(v & 15); }
  // "%4.4X"
  LineText& hex4(uint16_t v) { return hex2(static_cast<uint8_t>(v >> 8)).hex2(static_cast<uint8_t>(v)); }
  // "%2.2X" of a 16-bit value: at least two digits, no leading zeros beyond
  LineText& hex_min2(uint16_t v) {
    if (v > 0xFFF) digit(v >> 12);
    if (v > 0xFF) digit((v >> 8) & 15);
    return hex2(static_cast<uint8_t>(v));
  }
  // "%d"
  LineText& dec(int v) {
    unsigned u = static_cast<unsigned>(v);
    if (v < 0) {
      ch('-');
      u = 0u - u;
    }
    char tmp[10];
    int n = 0;
    do {
      tmp[n++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u);
    while (n) ch(tmp[--n]);
    return *this;
  }
  // The eight bits of a byte, most significant first ("00110100").
  LineText& bits8(uint8_t v) {
    for (int i = 7; i >= 0; --i) ch(static_cast<char>('0' + ((v >> i) & 1)));
    return *this;
  }

  int size() const { return len_; }
  const char* data() const { return buf_; }

  // What snprintf(dest, size, "%s", text) stores: at most size - 1
  // characters and the terminator; the rest of `dest` is left as it was.
  void store(char* dest, int size) const {
    if (size <= 0) return;
    const int n = len_ < size - 1 ? len_ : size - 1;
    std::memcpy(dest, buf_, static_cast<size_t>(n));
    dest[n] = '\0';
  }

 private:
  LineText& digit(unsigned d) { return ch("0123456789ABCDEF"[d & 15]); }

  char buf_[CAPACITY];
  int len_ = 0;
};
