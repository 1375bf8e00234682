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

// The unary operations on a byte v with carry in cin: the result and N, Z,
// V, C (H is not touched). INC and DEC leave C as it was (c = cin).
enum class Unary { NEG, COM, LSR, ROR, ASR, ASL, ROL, DEC, INC, TST, CLR };
inline Expect unary8(Unary op, int v, int cin) {
  int r = 0;
  bool vflag = false;
  int c = cin;
  switch (op) {
    case Unary::NEG:  // 0 - v borrows unless v is 0; -v overflows only for -128
      r = -v, vflag = -s8(v) > 127, c = v != 0;
      break;
    case Unary::COM: r = 255 - v, c = 1; break;
    case Unary::DEC: r = v - 1, vflag = s8(v) - 1 < -128; break;
    case Unary::INC: r = v + 1, vflag = s8(v) + 1 > 127; break;
    // Shifts and rotates: the value halved or doubled, C the bit shifted
    // out, V = N XOR C (for ASL exactly the signed overflow of 2v).
    case Unary::ASL: r = v * 2, c = v >= 0x80, vflag = s8(v) * 2 < -128 || s8(v) * 2 > 127; break;
    case Unary::ROL: r = v * 2 + cin, c = v >= 0x80, vflag = ((r & 0xFF) >= 0x80) != (v >= 0x80); break;
    case Unary::LSR: r = v / 2, c = v % 2, vflag = v % 2 == 1; break;
    case Unary::ASR:  // floor(v / 2) for signed v
      r = (s8(v) - (v % 2)) / 2, c = v % 2, vflag = ((r & 0xFF) >= 0x80) != (v % 2 == 1);
      break;
    case Unary::ROR: r = (v + 256 * cin) / 2, c = v % 2, vflag = (r >= 0x80) != (v % 2 == 1); break;
    case Unary::TST: r = v, c = 0; break;
    case Unary::CLR: r = 0, c = 0; break;
  }
  r &= 0xFF;
  return {r, r >= 0x80, r == 0, vflag, c != 0, false};
}

}  // namespace core_test
