// The arithmetic meaning of the 8-bit flags, from plain integer arithmetic;
// the tests hold the core's helpers and handlers against it.
#pragma once
#include <cstdint>

namespace core_test {

struct Expect {
  int r;
  bool n, z, v, c, h;
};

inline int s8(int v) { return static_cast<int8_t>(static_cast<uint8_t>(v)); }
inline int s16(int v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

// a + m + cin: C is the unsigned carry, V the signed overflow, H the carry
// out of the low nibble.
inline Expect add8(int a, int m, int cin) {
  const int sum = a + m + cin, sum_signed = s8(a) + s8(m) + cin;
  const int r = sum & 0xFF;
  return {r, r >= 0x80, r == 0, sum_signed < -128 || sum_signed > 127, sum > 0xFF, (a & 15) + (m & 15) + cin > 15};
}
// a - m - cin: C is the unsigned borrow, V the signed overflow.
inline Expect sub8(int a, int m, int cin) {
  const int diff_signed = s8(a) - s8(m) - cin;
  const int r = (a - m - cin) & 0xFF;
  return {r, r >= 0x80, r == 0, diff_signed < -128 || diff_signed > 127, a < m + cin, false};
}

}  // namespace core_test
