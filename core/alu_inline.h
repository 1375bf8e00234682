// The condition-code rules of core/alu.h on a register set given by
// reference: inline, so that a run loop that keeps the registers in its own
// copy works on them where they are.
#pragma once
#include <cstdint>

#include "core/cpu.h"

namespace alu {

[[gnu::always_inline]] inline bool bit(unsigned value, unsigned n) { return (value >> n) & 1u; }

// N and Z of an 8-bit or 16-bit value, V cleared.
[[gnu::always_inline]] inline void nz_v0_8(auto& c, uint8_t v) {
  c.CCR.N = bit(v, 7);
  c.CCR.Z = v == 0;
  c.CCR.V = 0;
}
[[gnu::always_inline]] inline void nz_v0_16(auto& c, uint16_t v) {
  c.CCR.N = bit(v, 15);
  c.CCR.Z = v == 0;
  c.CCR.V = 0;
}

// The subtraction rules, for bit `s` as the sign bit.
[[gnu::always_inline]] inline void subtract_flags(auto& c, unsigned R, unsigned M, unsigned A, unsigned s) {
  const bool a = bit(A, s), m = bit(M, s), r = bit(R, s);
  c.CCR.N = r;
  c.CCR.Z = R == 0;
  c.CCR.V = (a && !m && !r) || (!a && m && r);
  c.CCR.C = (!a && m) || (m && r) || (r && !a);
}
[[gnu::always_inline]] inline void subtract16(auto& c, uint16_t reg, uint16_t M) {
  const uint16_t R = static_cast<uint16_t>(reg - M);
  subtract_flags(c, R, M, reg, 15);
}

[[gnu::always_inline]] inline void adc_set_flags(auto& c, uint8_t R, uint8_t M, uint8_t A) {
  const bool a3 = bit(A, 3), m3 = bit(M, 3), r3 = bit(R, 3);
  const bool a7 = bit(A, 7), m7 = bit(M, 7), r7 = bit(R, 7);
  c.CCR.H = (a3 && m3) || (m3 && !r3) || (!r3 && a3);
  c.CCR.N = r7;
  c.CCR.Z = R == 0;
  c.CCR.V = (a7 && m7 && !r7) || (!a7 && !m7 && r7);
  c.CCR.C = (a7 && m7) || (m7 && !r7) || (!r7 && a7);
}

[[gnu::always_inline]] inline void sub_set_flags(auto& c, uint8_t R, uint8_t M, uint8_t A) { subtract_flags(c, R, M, A, 7); }
[[gnu::always_inline]] inline void sbc_set_flags(auto& c, uint8_t R, uint8_t M, uint8_t A) { subtract_flags(c, R, M, A, 7); }

[[gnu::always_inline]] inline uint8_t and_perform(auto& c, uint8_t A, uint8_t M) {
  const uint8_t R = A & M;
  nz_v0_8(c, R);
  return R;
}
[[gnu::always_inline]] inline uint8_t ora_perform(auto& c, uint8_t A, uint8_t M) {
  const uint8_t R = A | M;
  nz_v0_8(c, R);
  return R;
}
[[gnu::always_inline]] inline uint8_t eor_perform(auto& c, uint8_t A, uint8_t M) {
  const uint8_t R = A ^ M;
  nz_v0_8(c, R);
  return R;
}
[[gnu::always_inline]] inline void bit_perform(auto& c, uint8_t A, uint8_t M) { nz_v0_8(c, A & M); }
[[gnu::always_inline]] inline void cmp_perform(auto& c, uint8_t A, uint8_t M) { subtract_flags(c, static_cast<uint8_t>(A - M), M, A, 7); }
[[gnu::always_inline]] inline void lda_set_flags(auto& c, uint8_t R) { nz_v0_8(c, R); }

[[gnu::always_inline]] inline void addd_set_flags(auto& c, uint16_t R, uint16_t M, uint8_t A) {
  const bool d15 = bit(A, 7), m15 = bit(M, 15), r15 = bit(R, 15);
  c.CCR.N = r15;
  c.CCR.Z = R == 0;
  c.CCR.V = (d15 && m15 && !r15) || (!d15 && !m15 && r15);
  c.CCR.C = (d15 && m15) || (m15 && !r15) || (!r15 && d15);
}
[[gnu::always_inline]] inline void subd_set_flags(auto& c, uint16_t R, uint16_t M, uint8_t A) {
  // Only bit 15 of D enters the rules, and that is bit 7 of ACCA.
  subtract_flags(c, R, M, static_cast<unsigned>(A) << 8, 15);
}
[[gnu::always_inline]] inline void cpd_perform(auto& c, uint16_t M) {
  subtract16(c, static_cast<uint16_t>(c.ACCA.all << 8 | c.ACCB.all), M);
}
[[gnu::always_inline]] inline void cpx_perform(auto& c, uint16_t M) { subtract16(c, c.INX, M); }
[[gnu::always_inline]] inline void cpy_perform(auto& c, uint16_t M) { subtract16(c, c.INY, M); }
[[gnu::always_inline]] inline void ldd_set_flags(auto& c, uint16_t value) { nz_v0_16(c, value); }
[[gnu::always_inline]] inline void std_set_flags(auto& c, uint16_t value) { nz_v0_16(c, value); }
[[gnu::always_inline]] inline void sts_set_flags(auto& c, uint16_t value) { nz_v0_16(c, value); }
[[gnu::always_inline]] inline void sta_set_flags(auto& c, uint8_t value) { nz_v0_8(c, value); }

// N and Z of the result, C as given, V = N XOR C: the shift and rotate rule.
[[gnu::always_inline]] inline uint8_t shifted(auto& c, uint8_t R, bool carry) {
  c.CCR.N = bit(R, 7);
  c.CCR.Z = R == 0;
  c.CCR.C = carry;
  c.CCR.V = c.CCR.N ^ c.CCR.C;
  return R;
}

[[gnu::always_inline]] inline uint8_t neg_perform(auto& c, uint8_t v) {
  const uint8_t R = static_cast<uint8_t>(0 - v);
  c.CCR.N = bit(R, 7);
  c.CCR.Z = R == 0;
  c.CCR.V = R == 0x80;
  c.CCR.C = R != 0;
  return R;
}
[[gnu::always_inline]] inline uint8_t com_perform(auto& c, uint8_t v) {
  const uint8_t R = v ^ 0xFF;
  nz_v0_8(c, R);
  c.CCR.C = 1;
  return R;
}
[[gnu::always_inline]] inline uint8_t lsr_perform(auto& c, uint8_t v) { return shifted(c, v >> 1, bit(v, 0)); }
[[gnu::always_inline]] inline uint8_t ror_perform(auto& c, uint8_t v) { return shifted(c, static_cast<uint8_t>(c.CCR.C << 7 | v >> 1), bit(v, 0)); }
[[gnu::always_inline]] inline uint8_t asr_perform(auto& c, uint8_t v) { return shifted(c, static_cast<uint8_t>((v & 0x80) | v >> 1), bit(v, 0)); }
[[gnu::always_inline]] inline uint8_t asl_perform(auto& c, uint8_t v) { return shifted(c, static_cast<uint8_t>(v << 1), bit(v, 7)); }
[[gnu::always_inline]] inline uint8_t rol_perform(auto& c, uint8_t v) { return shifted(c, static_cast<uint8_t>(v << 1 | c.CCR.C), bit(v, 7)); }
[[gnu::always_inline]] inline uint8_t dec_perform(auto& c, uint8_t v) {
  const uint8_t R = static_cast<uint8_t>(v - 1);
  c.CCR.N = bit(R, 7);
  c.CCR.Z = R == 0;
  c.CCR.V = v == 0x80;
  return R;
}
[[gnu::always_inline]] inline uint8_t inc_perform(auto& c, uint8_t v) {
  const uint8_t R = static_cast<uint8_t>(v + 1);
  c.CCR.N = bit(R, 7);
  c.CCR.Z = R == 0;
  c.CCR.V = v == 0x7F;
  return R;
}
[[gnu::always_inline]] inline uint8_t tst_perform(auto& c, uint8_t v) {
  nz_v0_8(c, v);
  c.CCR.C = 0;
  return v;
}
[[gnu::always_inline]] inline uint8_t clr_perform(auto& c, uint8_t) {
  c.CCR.N = 0;
  c.CCR.Z = 1;
  c.CCR.V = 0;
  c.CCR.C = 0;
  return 0;
}

[[gnu::always_inline]] inline uint8_t bset_perform(auto& c, uint8_t byte, uint8_t mask) {
  const uint8_t R = byte | mask;
  nz_v0_8(c, R);
  return R;
}
[[gnu::always_inline]] inline uint8_t bclr_perform(auto& c, uint8_t byte, uint8_t mask) {
  const uint8_t R = byte & static_cast<uint8_t>(~mask);
  nz_v0_8(c, R);
  return R;
}
[[gnu::always_inline]] inline void brset_perform(auto& c, uint8_t byte, uint8_t mask, uint8_t offset) {
  if ((static_cast<uint8_t>(~byte) & mask) == 0) c.PC = static_cast<uint16_t>(c.PC + static_cast<int8_t>(offset));
}
[[gnu::always_inline]] inline void brclr_perform(auto& c, uint8_t byte, uint8_t mask, uint8_t offset) {
  if ((byte & mask) == 0) c.PC = static_cast<uint16_t>(c.PC + static_cast<int8_t>(offset));
}

[[gnu::always_inline]] inline void daa_perform(auto& c) {
  const uint8_t a = c.ACCA.all;
  const unsigned hi = a >> 4, lo = a & 0x0F;
  uint8_t add = 0;
  bool carry = false;
  if (!c.CCR.C && !c.CCR.H) {
    if (lo <= 9) {
      if (hi >= 10) add = 0x60, carry = 1;
    } else {
      add = hi <= 8 ? 0x06 : 0x66;
      carry = hi <= 8 ? 0 : 1;
    }
  } else if (!c.CCR.C) {  // H set
    add = hi <= 9 ? 0x06 : 0x66;
    carry = hi <= 9 ? 0 : 1;
  } else if (!c.CCR.H) {  // C set
    add = lo <= 9 ? 0x60 : 0x66;
    carry = 1;
  } else {
    add = 0x66;
    carry = 1;
  }
  const uint8_t R = static_cast<uint8_t>(a + add);
  c.ACCA.all = R;
  c.CCR.N = bit(R, 7);
  c.CCR.Z = R == 0;
  c.CCR.C = carry;
}

}  // namespace alu
