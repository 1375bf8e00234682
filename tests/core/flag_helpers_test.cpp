// The condition-code helpers, checked over every operand (and both carry
// values) against what each flag means arithmetically: unsigned carry or
// borrow, signed overflow, half carry out of bit 3.
#include <gtest/gtest.h>

#include <random>

#include "core/alu.h"
#include "tests/core/alu_model.h"
#include "tests/core/core_machine.h"

namespace {

using core_test::CoreTest;

using core_test::add8;
using core_test::Expect;
using core_test::s16;
using core_test::s8;
using core_test::sub8;

// Calls the condition-code helpers directly, with no instruction placed in memory, and compares
// what they leave in the global `current` with an expected result. That result comes from add8,
// sub8 and unary8 or is worked out in the test with plain ints. A check seeds CCR, calls one
// helper, then compares. Outside the DAA tests, which look at single flags, the compare takes in
// the whole CCR byte, so a flag that should have been left alone shows up as well as a wrong one.
// The bits are C 0, V 1, Z 2, N 3, I 4, H 5, X 6, S 7. CCR has to be seeded again before the next
// call, because the helpers write to shared state.
class FlagHelperTest : public CoreTest {
 protected:
  // Sets every CCR bit to `fill` so that untouched flags are visible.
  static void fill_ccr(bool fill) { current.CCR.all = fill ? 0xFF : 0x00; }
};

TEST_F(FlagHelperTest, AdditionEveryOperandPairAndCarry) {
  // The limit of 20 is tested only when `a` advances, so the row of 256 operands in progress still
  // runs to its end.
  int failures = 0;
  for (int cin = 0; cin < 2; ++cin)
    for (int a = 0; a < 256 && failures < 20; ++a)
      for (int m = 0; m < 256; ++m) {
        const Expect e = add8(a, m, cin);
        fill_ccr(cin);  // I, X, S must keep their value
        // Arguments are the result, the operand and the old accumulator, in that order. The result
        // is already cut to 8 bits and the incoming carry has no argument of its own.
        adc_set_flags(static_cast<uint8_t>(e.r), static_cast<uint8_t>(m), static_cast<uint8_t>(a));
        const uint8_t want = static_cast<uint8_t>((cin ? 0xD0 : 0x00) | e.h << 5 | e.n << 3 | e.z << 2 | e.v << 1 | e.c);
        if (current.CCR.all != want) {
          ADD_FAILURE() << "ADC " << a << "+" << m << "+" << cin << ": CCR " << int(current.CCR.all) << " != " << int(want);
          ++failures;
        }
      }
}

// The borrow selects the helper: 1 tests SBC, 0 tests SUB and then CMP against the same expected
// byte.
TEST_F(FlagHelperTest, SubtractionAndCompareEveryOperandPairAndBorrow) {
  int failures = 0;
  for (int cin = 0; cin < 2; ++cin)
    for (int a = 0; a < 256 && failures < 20; ++a)
      for (int m = 0; m < 256; ++m) {
        const Expect e = sub8(a, m, cin);
        // H (and I, X, S) are left alone: fill them with the opposite of C's
        // input to see it.
        const uint8_t keep = cin ? 0x00 : 0xF0;
        // The upper four bits are the seed itself, since subtraction leaves H alone. With a=0x00,
        // m=0x01 and no borrow the result is 0xFF, N and C are set, and the byte is 0xF0 | 0x08 |
        // 0x01 = 0xF9.
        const uint8_t want = static_cast<uint8_t>(keep | e.n << 3 | e.z << 2 | e.v << 1 | e.c);
        // Both seeds have C clear, so the SBC helper sees the borrow only through the result it is
        // given.
        current.CCR.all = keep;
        (cin ? sbc_set_flags : sub_set_flags)(static_cast<uint8_t>(e.r), static_cast<uint8_t>(m), static_cast<uint8_t>(a));
        if (current.CCR.all != want) {
          ADD_FAILURE() << (cin ? "SBC " : "SUB ") << a << "-" << m << ": CCR " << int(current.CCR.all) << " != " << int(want);
          ++failures;
        }
        // CMP has no borrow input, so `want` fits it only in the pass without one.
        if (cin) continue;
        current.CCR.all = keep;
        // The accumulator comes first here, then the operand, unlike the flag helpers above, which
        // take the result first and the accumulator last.
        cmp_perform(static_cast<uint8_t>(a), static_cast<uint8_t>(m));
        if (current.CCR.all != want) {
          ADD_FAILURE() << "CMP " << a << "," << m << ": CCR " << int(current.CCR.all) << " != " << int(want);
          ++failures;
        }
      }
}

TEST_F(FlagHelperTest, LogicAndLoadsClearVAndKeepC) {
  // Below a=16 the operand runs over all 256 values; from 16 up it goes in steps of 37, which
  // gives seven values from 0 to 222.
  for (int c = 0; c < 2; ++c)
    for (int a = 0; a < 256; ++a)
      for (int m = 0; m < 256; m += (a < 16 ? 1 : 37)) {
        struct {
          const char* name;
          int r;
          uint8_t (*f)(uint8_t, uint8_t);
        } ops[] = {{"AND", a & m, and_perform}, {"ORA", a | m, ora_perform}, {"EOR", a ^ m, eor_perform}};
        for (const auto& op : ops) {
          // 0xF3 sets all but N and Z, and 0x02 sets V alone, so a helper that forgets to clear V
          // fails with either carry.
          current.CCR.all = c ? 0xF3 : 0x02;  // V set beforehand, C as given
          EXPECT_EQ(op.f(static_cast<uint8_t>(a), static_cast<uint8_t>(m)), op.r) << op.name;
          // 0xF1 is the 0xF3 seed without V. For ORA of 0x0F and 0x80 the result 0x8F adds N,
          // giving 0xF9 when C was set.
          EXPECT_EQ(current.CCR.all, (c ? 0xF1 : 0x00) | (op.r >= 0x80) << 3 | (op.r == 0) << 2) << op.name << a << "," << m;
        }
        current.CCR.all = c ? 0xF3 : 0x02;
        // BIT sets the flags of AND; only CCR is examined, as there is no result to store.
        bit_perform(static_cast<uint8_t>(a), static_cast<uint8_t>(m));
        EXPECT_EQ(current.CCR.all, (c ? 0xF1 : 0x00) | ((a & m) >= 0x80) << 3 | ((a & m) == 0) << 2);
      }
  for (int v = 0; v < 256; ++v) {
    current.CCR.all = 0x03;
    lda_set_flags(static_cast<uint8_t>(v));
    EXPECT_EQ(current.CCR.all, 0x01 | (v >= 0x80) << 3 | (v == 0) << 2);
    // The load helper above starts with C set and the store helper with C clear, so one must keep
    // a 1 and the other must not raise it.
    current.CCR.all = 0x02;
    sta_set_flags(static_cast<uint8_t>(v));
    EXPECT_EQ(current.CCR.all, (v >= 0x80) << 3 | (v == 0) << 2);
  }
}

TEST_F(FlagHelperTest, UnaryOperationsEveryValueAndCarry) {
  using core_test::Unary;
  using core_test::unary8;
  const struct {
    const char* name;
    uint8_t (*perform)(uint8_t);
    Unary op;
  } ops[] = {{"NEG", neg_perform, Unary::NEG}, {"COM", com_perform, Unary::COM}, {"DEC", dec_perform, Unary::DEC},
             {"INC", inc_perform, Unary::INC}, {"ASL", asl_perform, Unary::ASL}, {"ROL", rol_perform, Unary::ROL},
             {"LSR", lsr_perform, Unary::LSR}, {"ASR", asr_perform, Unary::ASR}, {"ROR", ror_perform, Unary::ROR},
             {"TST", tst_perform, Unary::TST}, {"CLR", clr_perform, Unary::CLR}};
  for (int cin = 0; cin < 2; ++cin)
    for (int v = 0; v < 256; ++v)
      for (const auto& op : ops) {
        const Expect e = unary8(op.op, v, cin);
        // The seed also supplies the incoming carry that ROL and ROR shift in and that INC and DEC
        // must hand back unchanged.
        current.CCR.all = cin ? 0xF1 : 0x00;  // H, I, X, S must survive too
        EXPECT_EQ(op.perform(static_cast<uint8_t>(v)), e.r) << op.name << " " << v;
        // C is taken from the model even where the operation keeps it. ROR of 0x01 with carry 1
        // gives 0x80 and C=1; N and C are both set, so V is 0 and the byte is 0xF0 | 0x08 | 0x01 =
        // 0xF9.
        EXPECT_EQ(current.CCR.all, (cin ? 0xF0 : 0x00) | e.n << 3 | e.z << 2 | e.v << 1 | e.c)
            << op.name << " " << v << " carry " << cin;
      }
}

TEST_F(FlagHelperTest, SixteenBitAddSubtractAndCompares) {
  std::vector<int> values = {0x0000, 0x0001, 0x007F, 0x0080, 0x00FF, 0x0100, 0x7FFE, 0x7FFF,
                             0x8000, 0x8001, 0xFF00, 0xFF7F, 0xFFFE, 0xFFFF, 0x1234, 0xEDCB};
  // The fixed seed gives the same 400 extra values on each run, so a failing pair can be repeated.
  std::mt19937 rng(11);
  for (int i = 0; i < 400; ++i) values.push_back(static_cast<int>(rng() & 0xFFFF));
  for (int d : values)
    for (int m : values) {
      // The 16-bit helpers get only the high byte of the old D. That is enough, because carry and
      // overflow depend on bit 15 of the two operands and the result.
      const uint8_t acca = static_cast<uint8_t>(d >> 8);
      // ADDD
      const int sum = d + m, ssum = s16(d) + s16(m);
      current.CCR.all = 0xF0;
      addd_set_flags(static_cast<uint16_t>(sum), static_cast<uint16_t>(m), acca);
      // V is tested on the signed sum and C on the unsigned one. 0x7FFF + 0x0001 gives 0x8000:
      // 32768 is out of signed range but does not pass 0xFFFF, so N and V are set, C is clear, and
      // the byte is 0xFA.
      EXPECT_EQ(current.CCR.all, 0xF0 | ((sum & 0xFFFF) >= 0x8000) << 3 | ((sum & 0xFFFF) == 0) << 2 |
                                     (ssum < -32768 || ssum > 32767) << 1 | (sum > 0xFFFF))
          << "ADDD " << d << "+" << m;
      // SUBD, and the three compares, which must agree with it
      const int diff = (d - m) & 0xFFFF, sdiff = s16(d) - s16(m);
      const uint8_t want = static_cast<uint8_t>(0xF0 | (diff >= 0x8000) << 3 | (diff == 0) << 2 |
                                                (sdiff < -32768 || sdiff > 32767) << 1 | (d < m));
      current.CCR.all = 0xF0;
      subd_set_flags(static_cast<uint16_t>(diff), static_cast<uint16_t>(m), acca);
      EXPECT_EQ(current.CCR.all, want) << "SUBD " << d << "-" << m;
      // D, X and Y all get the same value, so the three compares share SUBD's expected byte.
      current.ACCA.all = acca;
      current.ACCB.all = static_cast<uint8_t>(d);
      current.INX = static_cast<uint16_t>(d);
      current.INY = static_cast<uint16_t>(d);
      current.CCR.all = 0xF0;
      cpd_perform(static_cast<uint16_t>(m));
      EXPECT_EQ(current.CCR.all, want) << "CPD " << d << "," << m;
      // Seeded afresh before each compare; otherwise a helper that did nothing would pass on the
      // flags left by the one before.
      current.CCR.all = 0xF0;
      cpx_perform(static_cast<uint16_t>(m));
      EXPECT_EQ(current.CCR.all, want) << "CPX " << d << "," << m;
      current.CCR.all = 0xF0;
      cpy_perform(static_cast<uint16_t>(m));
      EXPECT_EQ(current.CCR.all, want) << "CPY " << d << "," << m;
      EXPECT_EQ(current.INX, d);  // compares change no register
    }
  for (int v : values) {
    for (auto f : {ldd_set_flags, std_set_flags, sts_set_flags}) {
      current.CCR.all = 0x03;
      f(static_cast<uint16_t>(v));
      EXPECT_EQ(current.CCR.all, 0x01 | (v >= 0x8000) << 3 | (v == 0) << 2) << v;
    }
  }
}

TEST_F(FlagHelperTest, BitSetAndClearEveryByteAndMask) {
  for (int byte = 0; byte < 256; ++byte)
    for (int mask = 0; mask < 256; ++mask) {
      current.CCR.all = 0x03;
      // ~mask is a negative int after promotion, so the result is cut back to a byte. Byte 0x35
      // with mask 0x0F gives set 0x3F and clr 0x30.
      const int set = byte | mask, clr = byte & ~mask & 0xFF;
      EXPECT_EQ(bset_perform(static_cast<uint8_t>(byte), static_cast<uint8_t>(mask)), set);
      EXPECT_EQ(current.CCR.all, 0x01 | (set >= 0x80) << 3 | (set == 0) << 2);
      current.CCR.all = 0x02;
      EXPECT_EQ(bclr_perform(static_cast<uint8_t>(byte), static_cast<uint8_t>(mask)), clr);
      EXPECT_EQ(current.CCR.all, (clr >= 0x80) << 3 | (clr == 0) << 2);
      // The branch helpers: every mask bit set (BRSET) or clear (BRCLR).
      bool all_set = true, all_clear = true;
      // Only bits chosen by the mask count. A zero mask leaves both flags true, so both branches
      // must be taken.
      for (int bit = 0; bit < 8; ++bit)
        if (mask >> bit & 1) all_set &= (byte >> bit & 1) == 1, all_clear &= (byte >> bit & 1) == 0;
      // The helper adds the signed offset to PC as it stands: 0xFC is -4 and leads to 0x2000, and
      // 0x10 leads to 0x2014.
      current.PC = 0x2004;
      current.CCR.all = 0x5A;
      brset_perform(static_cast<uint8_t>(byte), static_cast<uint8_t>(mask), 0xFC);
      EXPECT_EQ(current.PC, all_set ? 0x2000 : 0x2004);
      current.PC = 0x2004;
      brclr_perform(static_cast<uint8_t>(byte), static_cast<uint8_t>(mask), 0x10);
      EXPECT_EQ(current.PC, all_clear ? 0x2014 : 0x2004);
      EXPECT_EQ(current.CCR.all, 0x5A);
    }
}

// Decimal meaning of DAA: after ADDA of two BCD bytes (and ADCA with the
// carry), ACCA holds the decimal sum mod 100 and C says whether it reached 100.
TEST_F(FlagHelperTest, DaaAfterAddingEveryPairOfBcdBytes) {
  // Valid for 0 to 99, one decimal digit per nibble: 47 becomes 0x47.
  auto bcd = [](int n) { return (n / 10) << 4 | n % 10; };
  for (int cin = 0; cin < 2; ++cin)
    for (int x = 0; x < 100; ++x)
      for (int y = 0; y < 100; ++y) {
        const int a = bcd(x), m = bcd(y);
        const Expect e = add8(a, m, cin);
        current.CCR.all = 0;
        // DAA works from the C and H of the preceding addition, so the flags must be set before it
        // runs. 29 + 38 shows why: 0x29 + 0x38 = 0x61 holds two valid digits, and only H tells DAA
        // to add 0x06 and reach 0x67.
        adc_set_flags(static_cast<uint8_t>(e.r), static_cast<uint8_t>(m), static_cast<uint8_t>(a));
        current.ACCA.all = static_cast<uint8_t>(e.r);
        daa_perform();
        const int sum = x + y + cin;
        ASSERT_EQ(current.ACCA.all, bcd(sum % 100)) << x << "+" << y << "+" << cin;
        EXPECT_EQ(current.CCR.C, sum >= 100) << x << "+" << y << "+" << cin;
        EXPECT_EQ(current.CCR.Z, sum % 100 == 0);
        EXPECT_EQ(current.CCR.N, bcd(sum % 100) >= 0x80);
      }
}

// The adjustment table row by row, including the inputs no BCD addition
// produces.
TEST_F(FlagHelperTest, DaaTableRows) {
  // c and h are the incoming flags, the nibble ranges are inclusive, `add` is the adjustment and
  // new_c the carry afterwards. Together the rows cover each combination of C, H and ACCA once.
  struct Row {
    int c, h, lo_min, lo_max, hi_min, hi_max, add, new_c;
  } rows[] = {
      {0, 0, 0, 9, 0, 9, 0x00, 0},    {0, 0, 0, 9, 10, 15, 0x60, 1},  {0, 0, 10, 15, 0, 8, 0x06, 0},
      {0, 0, 10, 15, 9, 15, 0x66, 1}, {0, 1, 0, 15, 0, 9, 0x06, 0},   {0, 1, 0, 15, 10, 15, 0x66, 1},
      {1, 0, 0, 9, 0, 15, 0x60, 1},   {1, 0, 10, 15, 0, 15, 0x66, 1}, {1, 1, 0, 15, 0, 15, 0x66, 1},
  };
  for (const Row& r : rows)
    for (int hi = r.hi_min; hi <= r.hi_max; ++hi)
      for (int lo = r.lo_min; lo <= r.lo_max; ++lo) {
        const int a = hi << 4 | lo;
        current.CCR.all = static_cast<uint8_t>(0x02 | r.c | r.h << 5);  // V set: must stay
        current.ACCA.all = static_cast<uint8_t>(a);
        daa_perform();
        // The high range is split at 9, not 10, when the low digit needs adjusting, because its
        // carry pushes a 9 over. 0x9A + 0x66 = 0x100 is cut to 0x00, with Z and C set.
        const int want = (a + r.add) & 0xFF;
        EXPECT_EQ(current.ACCA.all, want) << std::hex << a << " C" << r.c << " H" << r.h;
        EXPECT_EQ(current.CCR.C, r.new_c) << std::hex << a;
        EXPECT_EQ(current.CCR.V, 1);
        EXPECT_EQ(current.CCR.H, r.h);
        EXPECT_EQ(current.CCR.N, want >= 0x80);
        EXPECT_EQ(current.CCR.Z, want == 0);
      }
}

}  // namespace
