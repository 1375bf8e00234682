// The condition-code rules of core/alu.h on a register set given by
// reference (`current`, or a run loop's own copy), inline. Each rule sets
// its flags with one mask on the whole byte; the carries and overflows come
// from Motorola's boolean expressions evaluated on all bits at once, so that
// bit n of `carries` is the carry out of bit n.
#pragma once
#include <cstdint>

#include "core/cpu.h"

namespace alu {

constexpr unsigned C_FLAG = 0x01, V_FLAG = 0x02, Z_FLAG = 0x04, N_FLAG = 0x08, I_FLAG = 0x10, H_FLAG = 0x20,
                   X_FLAG = 0x40, S_FLAG = 0x80;

// One flag, read or set through the whole byte. (A handler that stores a
// bit-field of a run loop's copy makes the compiler keep the condition codes
// in memory for the whole loop, where every flag rule then waits for the
// store of the one before.)
[[gnu::always_inline]] inline bool flag(const CCR_REG& r, unsigned f) { return (r.all & f) != 0; }
[[gnu::always_inline]] inline void set_flag(CCR_REG& r, unsigned f, bool on) {
  r.all = static_cast<uint8_t>(on ? r.all | f : r.all & ~f);
}

// A byte the compiler may not merge with its neighbour into one wider load
// (see get_d).
[[gnu::always_inline]] inline uint8_t byte_apart(uint8_t v) {
  asm("" : "+r"(v));
  return v;
}

// The flags of `mask` replaced by those of `flags`.
[[gnu::always_inline]] inline void set_flags(auto& c, unsigned mask, unsigned flags) {
  c.CCR.all = static_cast<uint8_t>((c.CCR.all & ~mask) | (flags & mask));
}

// N (bit `sign` of R) and Z of a result.
[[gnu::always_inline]] inline unsigned nz(unsigned R, unsigned sign) {
  return ((R >> sign) & 1u) << 3 | (R == 0 ? Z_FLAG : 0u);
}

// N and Z of an 8-bit or 16-bit value, V cleared.
[[gnu::always_inline]] inline void nz_v0_8(auto& c, uint8_t v) { set_flags(c, N_FLAG | Z_FLAG | V_FLAG, nz(v, 7)); }
[[gnu::always_inline]] inline void nz_v0_16(auto& c, uint16_t v) { set_flags(c, N_FLAG | Z_FLAG | V_FLAG, nz(v, 15)); }

// The subtraction rules, for bit `s` as the sign bit: V = A.!M.!R + !A.M.R,
// C = !A.M + M.R + R.!A.
[[gnu::always_inline]] inline void subtract_flags(auto& c, unsigned R, unsigned M, unsigned A, unsigned s) {
  const unsigned overflow = (A & ~M & ~R) | (~A & M & R);
  const unsigned borrows = (~A & M) | (M & R) | (R & ~A);
  set_flags(c, N_FLAG | Z_FLAG | V_FLAG | C_FLAG,
            nz(R & ((2u << s) - 1), s) | ((overflow >> s) & 1u) << 1 | ((borrows >> s) & 1u));
}
[[gnu::always_inline]] inline void subtract16(auto& c, uint16_t reg, uint16_t M) {
  const uint16_t R = static_cast<uint16_t>(reg - M);
  subtract_flags(c, R, M, reg, 15);
}

// The addition rules, for bit `s` as the sign bit: V = A.M.!R + !A.!M.R,
// C = A.M + M.!R + !R.A; H, the carry out of bit 3, by the same rule.
[[gnu::always_inline]] inline unsigned addition_flags(unsigned R, unsigned M, unsigned A, unsigned s) {
  const unsigned overflow = (A & M & ~R) | (~A & ~M & R);
  const unsigned carries = (A & M) | (M & ~R) | (~R & A);
  return nz(R & ((2u << s) - 1), s) | ((overflow >> s) & 1u) << 1 | ((carries >> s) & 1u) |
         ((carries >> 3) & 1u) << 5;
}

[[gnu::always_inline]] inline void adc_set_flags(auto& c, uint8_t R, uint8_t M, uint8_t A) {
  set_flags(c, H_FLAG | N_FLAG | Z_FLAG | V_FLAG | C_FLAG, addition_flags(R, M, A, 7));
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
[[gnu::always_inline]] inline void cmp_perform(auto& c, uint8_t A, uint8_t M) {
  subtract_flags(c, static_cast<uint8_t>(A - M), M, A, 7);
}
[[gnu::always_inline]] inline void lda_set_flags(auto& c, uint8_t R) { nz_v0_8(c, R); }

// `A` is ACCA before the instruction: only bit 15 of D enters the rules,
// and that is bit 7 of ACCA. H is left alone.
[[gnu::always_inline]] inline void addd_set_flags(auto& c, uint16_t R, uint16_t M, uint8_t A) {
  set_flags(c, N_FLAG | Z_FLAG | V_FLAG | C_FLAG, addition_flags(R, M, static_cast<unsigned>(A) << 8, 15));
}
[[gnu::always_inline]] inline void subd_set_flags(auto& c, uint16_t R, uint16_t M, uint8_t A) {
  subtract_flags(c, R, M, static_cast<unsigned>(A) << 8, 15);
}
[[gnu::always_inline]] inline void cpd_perform(auto& c, uint16_t M) {
  subtract16(c, static_cast<uint16_t>(byte_apart(c.ACCA.all) << 8 | c.ACCB.all), M);
}
[[gnu::always_inline]] inline void cpx_perform(auto& c, uint16_t M) { subtract16(c, c.INX, M); }
[[gnu::always_inline]] inline void cpy_perform(auto& c, uint16_t M) { subtract16(c, c.INY, M); }
[[gnu::always_inline]] inline void ldd_set_flags(auto& c, uint16_t value) { nz_v0_16(c, value); }
[[gnu::always_inline]] inline void std_set_flags(auto& c, uint16_t value) { nz_v0_16(c, value); }
[[gnu::always_inline]] inline void sts_set_flags(auto& c, uint16_t value) { nz_v0_16(c, value); }
[[gnu::always_inline]] inline void sta_set_flags(auto& c, uint8_t value) { nz_v0_8(c, value); }

// N and Z of the result, C as given, V = N XOR C: the shift and rotate rule.
[[gnu::always_inline]] inline uint8_t shifted(auto& c, uint8_t R, unsigned carry) {
  const unsigned n = R >> 7;
  set_flags(c, N_FLAG | Z_FLAG | V_FLAG | C_FLAG, nz(R, 7) | (n ^ carry) << 1 | carry);
  return R;
}

[[gnu::always_inline]] inline uint8_t neg_perform(auto& c, uint8_t v) {
  const uint8_t R = static_cast<uint8_t>(0 - v);
  set_flags(c, N_FLAG | Z_FLAG | V_FLAG | C_FLAG, nz(R, 7) | (R == 0x80 ? V_FLAG : 0u) | (R != 0 ? C_FLAG : 0u));
  return R;
}
[[gnu::always_inline]] inline uint8_t com_perform(auto& c, uint8_t v) {
  const uint8_t R = v ^ 0xFF;
  set_flags(c, N_FLAG | Z_FLAG | V_FLAG | C_FLAG, nz(R, 7) | C_FLAG);
  return R;
}
[[gnu::always_inline]] inline uint8_t lsr_perform(auto& c, uint8_t v) { return shifted(c, v >> 1, v & 1u); }
[[gnu::always_inline]] inline uint8_t ror_perform(auto& c, uint8_t v) {
  return shifted(c, static_cast<uint8_t>((c.CCR.all & C_FLAG) << 7 | static_cast<unsigned>(v) >> 1), v & 1u);
}
[[gnu::always_inline]] inline uint8_t asr_perform(auto& c, uint8_t v) {
  return shifted(c, static_cast<uint8_t>((v & 0x80) | v >> 1), v & 1u);
}
[[gnu::always_inline]] inline uint8_t asl_perform(auto& c, uint8_t v) { return shifted(c, static_cast<uint8_t>(v << 1), v >> 7); }
[[gnu::always_inline]] inline uint8_t rol_perform(auto& c, uint8_t v) {
  return shifted(c, static_cast<uint8_t>(static_cast<unsigned>(v) << 1 | (c.CCR.all & C_FLAG)), v >> 7u);
}
[[gnu::always_inline]] inline uint8_t dec_perform(auto& c, uint8_t v) {
  const uint8_t R = static_cast<uint8_t>(v - 1);
  set_flags(c, N_FLAG | Z_FLAG | V_FLAG, nz(R, 7) | (v == 0x80 ? V_FLAG : 0u));
  return R;
}
[[gnu::always_inline]] inline uint8_t inc_perform(auto& c, uint8_t v) {
  const uint8_t R = static_cast<uint8_t>(v + 1);
  set_flags(c, N_FLAG | Z_FLAG | V_FLAG, nz(R, 7) | (v == 0x7F ? V_FLAG : 0u));
  return R;
}
[[gnu::always_inline]] inline uint8_t tst_perform(auto& c, uint8_t v) {
  set_flags(c, N_FLAG | Z_FLAG | V_FLAG | C_FLAG, nz(v, 7));
  return v;
}
[[gnu::always_inline]] inline uint8_t clr_perform(auto& c, uint8_t) {
  set_flags(c, N_FLAG | Z_FLAG | V_FLAG | C_FLAG, Z_FLAG);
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
// Add the signed offset to PC when every mask bit is set (brset) or clear
// (brclr) in the byte; no flag changes.
[[gnu::always_inline]] inline void brset_perform(auto& c, uint8_t byte, uint8_t mask, uint8_t offset) {
  if ((static_cast<uint8_t>(~byte) & mask) == 0) c.PC = static_cast<uint16_t>(c.PC + static_cast<int8_t>(offset));
}
[[gnu::always_inline]] inline void brclr_perform(auto& c, uint8_t byte, uint8_t mask, uint8_t offset) {
  if ((byte & mask) == 0) c.PC = static_cast<uint16_t>(c.PC + static_cast<int8_t>(offset));
}

// Decimal adjust of ACCA after a BCD addition (N Z C).
[[gnu::always_inline]] inline void daa_perform(auto& c) {
  const uint8_t a = c.ACCA.all;
  const unsigned hi = a >> 4, lo = a & 0x0F;
  const bool carry_in = c.CCR.all & C_FLAG, half = c.CCR.all & H_FLAG;
  uint8_t add = 0;
  bool carry = false;
  if (!carry_in && !half) {
    if (lo <= 9) {
      if (hi >= 10) add = 0x60, carry = 1;
    } else {
      add = hi <= 8 ? 0x06 : 0x66;
      carry = hi <= 8 ? 0 : 1;
    }
  } else if (!carry_in) {  // H set
    add = hi <= 9 ? 0x06 : 0x66;
    carry = hi <= 9 ? 0 : 1;
  } else if (!half) {  // C set
    add = lo <= 9 ? 0x60 : 0x66;
    carry = 1;
  } else {
    add = 0x66;
    carry = 1;
  }
  const uint8_t R = static_cast<uint8_t>(a + add);
  c.ACCA.all = R;
  set_flags(c, N_FLAG | Z_FLAG | C_FLAG, nz(R, 7) | (carry ? C_FLAG : 0u));
}

}  // namespace alu
