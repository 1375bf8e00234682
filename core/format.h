// A small text writer for the disassembly lines. Each piece writes exactly
// what the printf conversion named beside it would write, so the texts do
// not depend on the C library's formatted output (which costs more than the
// rest of a step put together).
//
// The writer does no bounds checks: the caller knows the longest text it
// can build and gives it room for that and the terminator.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

// The two digits ("%2.2X") of every byte.
struct HexPairs {
  char pair[256][2];
  constexpr HexPairs() : pair() {
    for (int v = 0; v < 256; ++v) {
      pair[v][0] = "0123456789ABCDEF"[v >> 4];
      pair[v][1] = "0123456789ABCDEF"[v & 15];
    }
  }
  constexpr const char* operator[](uint8_t v) const { return pair[v]; }
};
inline constexpr HexPairs hex_pairs{};

// The value of a hexadecimal digit of either case; -1 for any other
// character (EOF included).
constexpr int hex_digit(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class LineText {
 public:
  explicit LineText(char* out) : p_(out) {}

  // "%s" of a text of known length
  template <int N>
  LineText& text(const char* s) {
    std::memcpy(p_, s, N);
    p_ += N;
    return *this;
  }
  // A literal
  template <size_t N>
  LineText& lit(const char (&s)[N]) {
    std::memcpy(p_, s, N - 1);
    p_ += N - 1;
    return *this;
  }
  LineText& ch(char c) {
    *p_++ = c;
    return *this;
  }
  // "%2.2X" of a byte
  LineText& hex2(uint8_t v) {
    std::memcpy(p_, hex_pairs[v], 2);
    p_ += 2;
    return *this;
  }
  // "%4.4X"
  LineText& hex4(uint16_t v) { return hex2(static_cast<uint8_t>(v >> 8)).hex2(static_cast<uint8_t>(v)); }
  // "%2.2X" of a 16-bit value: at least two digits, no leading zeros beyond
  LineText& hex_min2(uint16_t v) {
    if (v > 0xFFF) *p_++ = digit(v >> 12);
    if (v > 0xFF) *p_++ = digit((v >> 8) & 15);
    return hex2(static_cast<uint8_t>(v));
  }
  // "%d"
  LineText& dec(int v) {
    unsigned u = static_cast<unsigned>(v);
    if (v < 0) {
      *p_++ = '-';
      u = 0u - u;
    }
    if (u < 10) {
      *p_++ = static_cast<char>('0' + u);
    } else if (u < 100) {
      p_[0] = static_cast<char>('0' + u / 10);
      p_[1] = static_cast<char>('0' + u % 10);
      p_ += 2;
    } else if (u < 1000) {
      p_[0] = static_cast<char>('0' + u / 100);
      p_[1] = static_cast<char>('0' + u / 10 % 10);
      p_[2] = static_cast<char>('0' + u % 10);
      p_ += 3;
    } else {
      char tmp[10];
      int n = 0;
      do {
        tmp[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
      } while (u);
      while (n) *p_++ = tmp[--n];
    }
    return *this;
  }
  // The eight bits of a byte, most significant first ("00110100").
  LineText& bits8(uint8_t v) {
    for (int i = 7; i >= 0; --i) p_[7 - i] = static_cast<char>('0' + ((v >> i) & 1));
    p_ += 8;
    return *this;
  }

  // The terminator.
  void finish() { *p_ = '\0'; }
  // Where the next character goes.
  char* end() const { return p_; }

  // Room a text needs, terminator included, with a mnemonic of up to
  // `mnemonic` characters: "BRSET $12,X %00110100 $56" is the longest form.
  static constexpr int longest(int mnemonic) { return mnemonic + 20 + 1; }

 private:
  static char digit(unsigned d) { return "0123456789ABCDEF"[d & 15]; }

  char* p_;
};
