#include "core/alu.h"

#include "core/cpu.h"

namespace {
inline bool bit(unsigned value, unsigned n) { return (value >> n) & 1u; }

// N and Z of an 8-bit or 16-bit value, V cleared.
inline void nz_v0_8(uint8_t v) {
  current.CCR.N = bit(v, 7);
  current.CCR.Z = v == 0;
  current.CCR.V = 0;
}
inline void nz_v0_16(uint16_t v) {
  current.CCR.N = bit(v, 15);
  current.CCR.Z = v == 0;
  current.CCR.V = 0;
}

// The subtraction rules, for bit `s` as the sign bit.
inline void subtract_flags(unsigned R, unsigned M, unsigned A, unsigned s) {
  const bool a = bit(A, s), m = bit(M, s), r = bit(R, s);
  current.CCR.N = r;
  current.CCR.Z = R == 0;
  current.CCR.V = (a && !m && !r) || (!a && m && r);
  current.CCR.C = (!a && m) || (m && r) || (r && !a);
}
inline void subtract16(uint16_t reg, uint16_t M) {
  const uint16_t R = static_cast<uint16_t>(reg - M);
  subtract_flags(R, M, reg, 15);
}
}  // namespace

void adc_set_flags(uint8_t R, uint8_t M, uint8_t A) {
  const bool a3 = bit(A, 3), m3 = bit(M, 3), r3 = bit(R, 3);
  const bool a7 = bit(A, 7), m7 = bit(M, 7), r7 = bit(R, 7);
  current.CCR.H = (a3 && m3) || (m3 && !r3) || (!r3 && a3);
  current.CCR.N = r7;
  current.CCR.Z = R == 0;
  current.CCR.V = (a7 && m7 && !r7) || (!a7 && !m7 && r7);
  current.CCR.C = (a7 && m7) || (m7 && !r7) || (!r7 && a7);
}

void sub_set_flags(uint8_t R, uint8_t M, uint8_t A) { subtract_flags(R, M, A, 7); }
void sbc_set_flags(uint8_t R, uint8_t M, uint8_t A) { subtract_flags(R, M, A, 7); }

uint8_t and_perform(uint8_t A, uint8_t M) {
  const uint8_t R = A & M;
  nz_v0_8(R);
  return R;
}
uint8_t ora_perform(uint8_t A, uint8_t M) {
  const uint8_t R = A | M;
  nz_v0_8(R);
  return R;
}
uint8_t eor_perform(uint8_t A, uint8_t M) {
  const uint8_t R = A ^ M;
  nz_v0_8(R);
  return R;
}
void bit_perform(uint8_t A, uint8_t M) { nz_v0_8(A & M); }
void cmp_perform(uint8_t A, uint8_t M) { subtract_flags(static_cast<uint8_t>(A - M), M, A, 7); }
void lda_set_flags(uint8_t R) { nz_v0_8(R); }

void addd_set_flags(uint16_t R, uint16_t M, uint8_t A) {
  const bool d15 = bit(A, 7), m15 = bit(M, 15), r15 = bit(R, 15);
  current.CCR.N = r15;
  current.CCR.Z = R == 0;
  current.CCR.V = (d15 && m15 && !r15) || (!d15 && !m15 && r15);
  current.CCR.C = (d15 && m15) || (m15 && !r15) || (!r15 && d15);
}
void subd_set_flags(uint16_t R, uint16_t M, uint8_t A) {
  // Only bit 15 of D enters the rules, and that is bit 7 of ACCA.
  subtract_flags(R, M, static_cast<unsigned>(A) << 8, 15);
}
void cpd_perform(uint16_t M) {
  subtract16(static_cast<uint16_t>(current.ACCA.all << 8 | current.ACCB.all), M);
}
void cpx_perform(uint16_t M) { subtract16(current.INX, M); }
void cpy_perform(uint16_t M) { subtract16(current.INY, M); }
void ldd_set_flags(uint16_t value) { nz_v0_16(value); }
void std_set_flags(uint16_t value) { nz_v0_16(value); }
void sts_set_flags(uint16_t value) { nz_v0_16(value); }
void sta_set_flags(uint8_t value) { nz_v0_8(value); }

namespace {
// N and Z of the result, C as given, V = N XOR C: the shift and rotate rule.
inline uint8_t shifted(uint8_t R, bool carry) {
  current.CCR.N = bit(R, 7);
  current.CCR.Z = R == 0;
  current.CCR.C = carry;
  current.CCR.V = current.CCR.N ^ current.CCR.C;
  return R;
}
}  // namespace

uint8_t neg_perform(uint8_t v) {
  const uint8_t R = static_cast<uint8_t>(0 - v);
  current.CCR.N = bit(R, 7);
  current.CCR.Z = R == 0;
  current.CCR.V = R == 0x80;
  current.CCR.C = R != 0;
  return R;
}
uint8_t com_perform(uint8_t v) {
  const uint8_t R = v ^ 0xFF;
  nz_v0_8(R);
  current.CCR.C = 1;
  return R;
}
uint8_t lsr_perform(uint8_t v) { return shifted(v >> 1, bit(v, 0)); }
uint8_t ror_perform(uint8_t v) { return shifted(static_cast<uint8_t>(current.CCR.C << 7 | v >> 1), bit(v, 0)); }
uint8_t asr_perform(uint8_t v) { return shifted(static_cast<uint8_t>((v & 0x80) | v >> 1), bit(v, 0)); }
uint8_t asl_perform(uint8_t v) { return shifted(static_cast<uint8_t>(v << 1), bit(v, 7)); }
uint8_t rol_perform(uint8_t v) { return shifted(static_cast<uint8_t>(v << 1 | current.CCR.C), bit(v, 7)); }
uint8_t dec_perform(uint8_t v) {
  const uint8_t R = static_cast<uint8_t>(v - 1);
  current.CCR.N = bit(R, 7);
  current.CCR.Z = R == 0;
  current.CCR.V = v == 0x80;
  return R;
}
uint8_t inc_perform(uint8_t v) {
  const uint8_t R = static_cast<uint8_t>(v + 1);
  current.CCR.N = bit(R, 7);
  current.CCR.Z = R == 0;
  current.CCR.V = v == 0x7F;
  return R;
}
uint8_t tst_perform(uint8_t v) {
  nz_v0_8(v);
  current.CCR.C = 0;
  return v;
}
uint8_t clr_perform(uint8_t) {
  current.CCR.N = 0;
  current.CCR.Z = 1;
  current.CCR.V = 0;
  current.CCR.C = 0;
  return 0;
}

uint8_t bset_perform(uint8_t byte, uint8_t mask) {
  const uint8_t R = byte | mask;
  nz_v0_8(R);
  return R;
}
uint8_t bclr_perform(uint8_t byte, uint8_t mask) {
  const uint8_t R = byte & static_cast<uint8_t>(~mask);
  nz_v0_8(R);
  return R;
}
void brset_perform(uint8_t byte, uint8_t mask, uint8_t offset) {
  if ((static_cast<uint8_t>(~byte) & mask) == 0) current.PC = static_cast<uint16_t>(current.PC + static_cast<int8_t>(offset));
}
void brclr_perform(uint8_t byte, uint8_t mask, uint8_t offset) {
  if ((byte & mask) == 0) current.PC = static_cast<uint16_t>(current.PC + static_cast<int8_t>(offset));
}

void daa_perform() {
  const uint8_t a = current.ACCA.all;
  const unsigned hi = a >> 4, lo = a & 0x0F;
  uint8_t add = 0;
  bool carry = false;
  if (!current.CCR.C && !current.CCR.H) {
    if (lo <= 9) {
      if (hi >= 10) add = 0x60, carry = 1;
    } else {
      add = hi <= 8 ? 0x06 : 0x66;
      carry = hi <= 8 ? 0 : 1;
    }
  } else if (!current.CCR.C) {  // H set
    add = hi <= 9 ? 0x06 : 0x66;
    carry = hi <= 9 ? 0 : 1;
  } else if (!current.CCR.H) {  // C set
    add = lo <= 9 ? 0x60 : 0x66;
    carry = 1;
  } else {
    add = 0x66;
    carry = 1;
  }
  const uint8_t R = static_cast<uint8_t>(a + add);
  current.ACCA.all = R;
  current.CCR.N = bit(R, 7);
  current.CCR.Z = R == 0;
  current.CCR.C = carry;
}
