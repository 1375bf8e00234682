// The handlers of each family in every addressing mode: that each form
// fetches its operand from the right place, applies the right operation and
// stores where it should, with the flags of the arithmetic model.
#include <gtest/gtest.h>

#include "tests/core/alu_model.h"
#include "tests/core/core_machine.h"

namespace {

using namespace core_test;

// Runs real instruction bytes through the dispatcher and checks the register, memory and CCR they
// leave. A case writes prefix, opcode and operand at $2000, loads the registers, seeds CCR, steps
// once and compares with the arithmetic model or with values worked out in the test. Registers and
// memory are global and outlive a step, so a case must set whatever it depends on before stepping.
// The order of Form matters: its values index the name list, the opcode rows and the columns of
// the 16-bit table, while the store table has no immediate column and is shifted by one.
enum class Form { IMM, DIR, EXT, IDX, IDY };
const char* form_name(Form f) {
  // Listed in the order of Form, whose value is the index.
  static const char* names[] = {"imm", "dir", "ext", ",X", ",Y"};
  return names[static_cast<int>(f)];
}

// Operand places used by the memory forms.
constexpr uint16_t DIR_ADDR = 0x0040, EXT_ADDR = 0x1234, X_BASE = 0x3000, Y_BASE = 0x3100, OFFSET = 0x05;

// The memory forms resolve to separate cells, 0x0040, 0x1234, 0x3005 and 0x3105, all clear of the
// code at $2000, so a handler using the wrong base or address reads a different byte.
class FormsTest : public CoreTest {
 protected:
  // Places an instruction at $2000 whose operand is `m` (8-bit) in the given
  // form: the immediate byte, or the byte at its effective address.
  static void place8(uint8_t opcode, Form f, uint8_t m, bool page18) {
    // Both index registers are loaded whatever the form. A test that needs another value in X or Y
    // has to set it after this call.
    current.INX = X_BASE;
    current.INY = Y_BASE;
    uint16_t at = 0x2000;
    // The prefix pushes the opcode and operand one byte further on, which is why `at` moves along
    // instead of using fixed offsets.
    if (page18) emul_ptr[at++] = 0x18;
    emul_ptr[at++] = opcode;
    switch (f) {
      case Form::IMM: emul_ptr[at] = m; break;
      // The instruction holds a single address byte here, so DIR_ADDR must stay below 0x100.
      case Form::DIR: emul_ptr[at] = DIR_ADDR; emul_ptr[DIR_ADDR] = m; break;
      case Form::EXT: emul_ptr[at] = EXT_ADDR >> 8; emul_ptr[at + 1] = EXT_ADDR & 0xFF; emul_ptr[EXT_ADDR] = m; break;
      case Form::IDX: emul_ptr[at] = OFFSET; emul_ptr[X_BASE + OFFSET] = m; break;
      case Form::IDY: emul_ptr[at] = OFFSET; emul_ptr[Y_BASE + OFFSET] = m; break;
    }
    // PC points at the prefix where there is one. Accumulators and CCR are left for the caller to
    // set.
    current.PC = 0x2000;
  }
  // Meant for the memory forms only: an immediate operand has no such address, and Form::IMM would
  // fall into the ,Y default.
  static uint16_t effective(Form f) {
    switch (f) {
      case Form::DIR: return DIR_ADDR;
      case Form::EXT: return EXT_ADDR;
      case Form::IDX: return X_BASE + OFFSET;
      default: return Y_BASE + OFFSET;
    }
  }
};

// Opcode of an accumulator instruction in a form: the page-1 grid
// ($8x/$Cx imm, $9x/$Dx dir, $Ax/$Ex ,X, $Bx/$Fx ext; ,Y = $18 + the ,X code).
uint8_t grid_opcode(bool b, Form f, uint8_t low) {
  // Indexed by Form, so extended (0xB0) comes before ,X (0xA0). The last entry repeats the ,X row,
  // because the ,Y form differs only in its prefix.
  static const uint8_t row[] = {0x80, 0x90, 0xB0, 0xA0, 0xA0};
  // ADDB extended, for example, is 0xB0 + 0x40 + 0x0B = 0xFB.
  return static_cast<uint8_t>(row[static_cast<int>(f)] + (b ? 0x40 : 0) + low);
}

// `low` picks the opcode within its row and `op` picks the model calculation, so the two must name
// the same operation.
struct Alu8Case {
  const char* name;
  uint8_t low;  // low nibble of the opcode
  enum { ADD, ADC, SUB, SBC, AND, ORA, EOR, BIT, CMP, LDA } op;
};

TEST_F(FormsTest, EveryEightBitArithmeticFormAgainstTheModel) {
  const Alu8Case ops[] = {{"ADD", 0xB, Alu8Case::ADD}, {"ADC", 0x9, Alu8Case::ADC}, {"SUB", 0x0, Alu8Case::SUB},
                          {"SBC", 0x2, Alu8Case::SBC}, {"AND", 0x4, Alu8Case::AND}, {"ORA", 0xA, Alu8Case::ORA},
                          {"EOR", 0x8, Alu8Case::EOR}, {"BIT", 0x5, Alu8Case::BIT}, {"CMP", 0x1, Alu8Case::CMP},
                          {"LDA", 0x6, Alu8Case::LDA}};
  // Values on both sides of the places where flags change: 0x0F and 0x10 for the half carry, 0x7F
  // and 0x80 for the sign, 0xFF and 0x00 for the wrap.
  const int samples[] = {0x00, 0x01, 0x07, 0x08, 0x0F, 0x10, 0x3A, 0x48, 0x7F, 0x80, 0x81, 0x88, 0xC9, 0xF0, 0xFE, 0xFF};
  // Tested in the innermost loop, so after ten failures the remaining cases are skipped.
  int failures = 0;
  for (const auto& op : ops)
    for (bool b : {false, true})
      for (Form f : {Form::IMM, Form::DIR, Form::EXT, Form::IDX, Form::IDY})
        for (int a : samples)
          for (int m : samples)
            for (int cin = 0; cin < 2 && failures < 10; ++cin) {
              const uint8_t opcode = grid_opcode(b, f, op.low);
              place8(opcode, f, static_cast<uint8_t>(m), f == Form::IDY);
              // References into `current`, so they show the registers as the step leaves them.
              // `other` is the accumulator the instruction must not touch, and 0x5C marks it.
              uint8_t& acc = b ? current.ACCB.all : current.ACCA.all;
              uint8_t& other = b ? current.ACCA.all : current.ACCB.all;
              acc = static_cast<uint8_t>(a);
              other = 0x5C;
              const uint8_t before = cin ? 0xD1 : 0x02;  // S X I set with C; V set without
              current.CCR.all = before;
              current.CYCLES = 0;
              step();

              int r = a;
              uint8_t ccr = before;
              // With h set, the mask 0xD0 drops the old H so that the model's can replace it;
              // otherwise 0xF0 keeps it. Without `store`, r stays at a, as a compare requires.
              // ADDA of 0x0F and 0x01 from CCR 0xD1 gives 0x10, H set and C cleared: 0xD0 | 0x20 =
              // 0xF0.
              auto put = [&](const Expect& e, bool h, bool store) {
                ccr = static_cast<uint8_t>((ccr & (h ? 0xD0 : 0xF0)) | (h ? e.h << 5 : 0) | e.n << 3 | e.z << 2 |
                                           e.v << 1 | e.c);
                if (store) r = e.r;
              };
              // The logical group and loads clear V, set N and Z from the value and keep C, hence
              // the mask 0xF1.
              auto logic = [&](int value, bool store) {
                ccr = static_cast<uint8_t>((ccr & 0xF1) | (value >= 0x80) << 3 | (value == 0) << 2);
                if (store) r = value;
              };
              switch (op.op) {
                // The model gets carry 0 even when C is set beforehand, so an ADD that wrongly
                // took in the carry would fail; SUB and CMP below are handled the same way.
                case Alu8Case::ADD: put(add8(a, m, 0), true, true); break;
                case Alu8Case::ADC: put(add8(a, m, cin), true, true); break;
                case Alu8Case::SUB: put(sub8(a, m, 0), false, true); break;
                case Alu8Case::SBC: put(sub8(a, m, cin), false, true); break;
                case Alu8Case::CMP: put(sub8(a, m, 0), false, false); break;
                case Alu8Case::AND: logic(a & m, true); break;
                case Alu8Case::ORA: logic(a | m, true); break;
                case Alu8Case::EOR: logic(a ^ m, true); break;
                case Alu8Case::BIT: logic(a & m, false); break;
                // The old accumulator plays no part in a load; result and flags depend on m alone.
                case Alu8Case::LDA: logic(m, true); break;
              }
              const std::string what = std::string(op.name) + (b ? "B " : "A ") + form_name(f) + " a=" +
                                       std::to_string(a) + " m=" + std::to_string(m) + " c=" + std::to_string(cin);
              if (acc != r || current.CCR.all != ccr || other != 0x5C) {
                ADD_FAILURE() << what << ": acc " << int(acc) << " (want " << r << "), CCR " << int(current.CCR.all)
                              << " (want " << int(ccr) << ")";
                ++failures;
              }
            }
}

TEST_F(FormsTest, AbaAddsWithHalfCarryAndSbaCbaSubtract) {
  const int samples[] = {0x00, 0x08, 0x0F, 0x3A, 0x48, 0x7F, 0x80, 0x99, 0xFF};
  for (int a : samples)
    for (int m : samples)
      for (int cin = 0; cin < 2; ++cin) {
        // `h` says whether the instruction writes H, and `store` whether ACCA receives the result.
        // CBA, the last entry, has the flags of SBA but keeps ACCA.
        struct {
          uint8_t opcode;
          Expect e;
          bool h, store;
        } ops[] = {{0x1B, add8(a, m, 0), true, true}, {0x10, sub8(a, m, 0), false, true}, {0x11, sub8(a, m, 0), false, false}};
        for (const auto& op : ops) {
          current.ACCA.all = static_cast<uint8_t>(a);
          current.ACCB.all = static_cast<uint8_t>(m);
          // With cin set, both H and C start at 1. None of the three may use the carry, ABA must
          // replace H and the two subtractions must leave it.
          const uint8_t before = cin ? 0xF1 : 0x00;
          current.CCR.all = before;
          // run() places the opcode, sets PC and steps at once, so registers and CCR have to be
          // ready before it.
          run(0x2000, {op.opcode});
          // ABA of 0x08 and 0x08 gives 0x10 with a half carry; from 0xF1 the expected byte is 0xD0
          // | 0x20 = 0xF0.
          const uint8_t want = static_cast<uint8_t>((before & (op.h ? 0xD0 : 0xF0)) | (op.h ? op.e.h << 5 : 0) |
                                                    op.e.n << 3 | op.e.z << 2 | op.e.v << 1 | op.e.c);
          EXPECT_EQ(current.CCR.all, want) << std::hex << int(op.opcode) << " " << a << "," << m;
          EXPECT_EQ(current.ACCA.all, op.store ? op.e.r : a) << std::hex << int(op.opcode);
          EXPECT_EQ(current.ACCB.all, m);
        }
      }
}

struct Word16Case {
  const char* name;
  uint8_t page;  // prefix of the form, 0 for none
  uint8_t opcode;
  Form form;
};

// Loads, adds, subtracts and compares on 16 bits: operand high byte at the
// effective address, low byte after it.
TEST_F(FormsTest, SixteenBitFormsReadTheirOperandAndSetFlags) {
  // The order is used below: once ADDD is dealt with, a kind up to CPY is a subtraction or
  // compare, and a later one is a load.
  enum Kind { ADDD, SUBD, CPD, CPX, CPY, LDD, LDS, LDX, LDY };
  struct Family {
    Kind kind;
    const char* name;
    // The prefixes are spelled out because they follow no single rule for ,Y: CPX and LDX with ,Y
    // take 0xCD, while CPY and LDY with ,X take 0x1A.
    uint8_t code[5][2];  // {prefix, opcode} for imm, dir, ext, ,X, ,Y
  } families[] = {
      {ADDD, "ADDD", {{0, 0xC3}, {0, 0xD3}, {0, 0xF3}, {0, 0xE3}, {0x18, 0xE3}}},
      {SUBD, "SUBD", {{0, 0x83}, {0, 0x93}, {0, 0xB3}, {0, 0xA3}, {0x18, 0xA3}}},
      {CPD, "CPD", {{0x1A, 0x83}, {0x1A, 0x93}, {0x1A, 0xB3}, {0x1A, 0xA3}, {0xCD, 0xA3}}},
      {CPX, "CPX", {{0, 0x8C}, {0, 0x9C}, {0, 0xBC}, {0, 0xAC}, {0xCD, 0xAC}}},
      {CPY, "CPY", {{0x18, 0x8C}, {0x18, 0x9C}, {0x18, 0xBC}, {0x1A, 0xAC}, {0x18, 0xAC}}},
      {LDD, "LDD", {{0, 0xCC}, {0, 0xDC}, {0, 0xFC}, {0, 0xEC}, {0x18, 0xEC}}},
      {LDS, "LDS", {{0, 0x8E}, {0, 0x9E}, {0, 0xBE}, {0, 0xAE}, {0x18, 0xAE}}},
      {LDX, "LDX", {{0, 0xCE}, {0, 0xDE}, {0, 0xFE}, {0, 0xEE}, {0xCD, 0xEE}}},
      {LDY, "LDY", {{0x18, 0xCE}, {0x18, 0xDE}, {0x18, 0xFE}, {0x1A, 0xEE}, {0x18, 0xEE}}},
  };
  // 0x3105 is in both lists, so one pair compares equal with unequal bytes; a handler reading the
  // operand in the wrong byte order would see 0x0531.
  const int regs[] = {0x0000, 0x0001, 0x7FFF, 0x8000, 0xFFFF, 0x3105};
  const int operands[] = {0x0000, 0x0001, 0x7FFF, 0x8000, 0xFFFF, 0x3105, 0x00FF};
  for (const auto& fam : families)
    for (int f = 0; f < 5; ++f)
      for (int reg : regs)
        for (int m : operands) {
          // Comes first, because the bytes and registers of the case are set on top of the
          // start-up state.
          fresh_machine();
          const Form form = static_cast<Form>(f);
          uint16_t at = 0x2000;
          if (fam.code[f][0]) emul_ptr[at++] = fam.code[f][0];
          emul_ptr[at++] = fam.code[f][1];
          // The index registers are the base; the register under test is
          // set after placing so that it can be X or Y too.
          current.INX = X_BASE;
          current.INY = Y_BASE;
          uint16_t e = 0;
          // Writes the operand bytes of the instruction and works out the effective address. For
          // the immediate form the operand itself lies here and e stays unused.
          switch (form) {
            case Form::IMM: emul_ptr[at] = static_cast<uint8_t>(m >> 8), emul_ptr[at + 1] = static_cast<uint8_t>(m); break;
            case Form::DIR: emul_ptr[at] = DIR_ADDR, e = DIR_ADDR; break;
            case Form::EXT: emul_ptr[at] = EXT_ADDR >> 8, emul_ptr[at + 1] = EXT_ADDR & 0xFF, e = EXT_ADDR; break;
            case Form::IDX: emul_ptr[at] = OFFSET, e = X_BASE + OFFSET; break;
            case Form::IDY: emul_ptr[at] = OFFSET, e = Y_BASE + OFFSET; break;
          }
          if (form != Form::IMM) emul_ptr[e] = static_cast<uint8_t>(m >> 8), emul_ptr[e + 1] = static_cast<uint8_t>(m);
          // The register under test must not be an index base of this form.
          const bool is_base = (form == Form::IDX && (fam.kind == CPX || fam.kind == LDX)) ||
                               (form == Form::IDY && (fam.kind == CPY || fam.kind == LDY));
          // Where the register is also the index base, it has to hold the base or the operand
          // would be read elsewhere. CPX ,X therefore always compares 0x3000, and `reg` has no
          // influence on that case.
          const int r0 = is_base ? (form == Form::IDX ? X_BASE : Y_BASE) : reg;
          switch (fam.kind) {
            case CPX: case LDX: current.INX = static_cast<uint16_t>(r0); break;
            case CPY: case LDY: current.INY = static_cast<uint16_t>(r0); break;
            case LDS: current.SP = static_cast<uint16_t>(r0); break;
            default: set_d(static_cast<uint16_t>(r0));
          }
          // V and C both start set: the loads must clear V and keep C, while the arithmetic must
          // replace both.
          current.CCR.all = 0xF3;
          current.PC = 0x2000;
          step();
          // The expected register starts as the old value, which is right for the compares; the
          // other kinds overwrite it below.
          int result = 0, want_reg = r0;
          uint8_t want = 0;
          const std::string what = std::string(fam.name) + " " + form_name(form) + " r=" + std::to_string(r0) +
                                   " m=" + std::to_string(m);
          if (fam.kind == ADDD) {
            const int sum = r0 + m, ss = s16(r0) + s16(m);
            result = sum & 0xFFFF, want_reg = result;
            want = static_cast<uint8_t>(0xF0 | (result >= 0x8000) << 3 | (result == 0) << 2 |
                                        (ss < -32768 || ss > 32767) << 1 | (sum > 0xFFFF));
          } else if (fam.kind <= CPY) {
            // SUBD and the three compares share this calculation. For 0x0000 against 0x0001 the
            // result is 0xFFFF with a borrow and no signed overflow, so the flags are 0xF0 | 0x08
            // | 0x01 = 0xF9.
            result = (r0 - m) & 0xFFFF;
            const int sd = s16(r0) - s16(m);
            if (fam.kind == SUBD) want_reg = result;
            want = static_cast<uint8_t>(0xF0 | (result >= 0x8000) << 3 | (result == 0) << 2 |
                                        (sd < -32768 || sd > 32767) << 1 | (r0 < m));
          } else {
            want_reg = m;
            // 0xF1 is the seed without V; C is expected to survive a load.
            want = static_cast<uint8_t>(0xF1 | (m >= 0x8000) << 3 | (m == 0) << 2);
          }
          int got = 0;
          switch (fam.kind) {
            case CPX: case LDX: got = current.INX; break;
            case CPY: case LDY: got = current.INY; break;
            case LDS: got = current.SP; break;
            default: got = d();
          }
          EXPECT_EQ(got, want_reg) << what;
          EXPECT_EQ(current.CCR.all, want) << what;
        }
}

TEST_F(FormsTest, StoresWriteHighByteFirstAndSetFlags) {
  struct Store {
    const char* name;
    int width;  // 1 or 2
    uint8_t code[4][2];  // dir, ext, ,X, ,Y
  } stores[] = {
      {"STAA", 1, {{0, 0x97}, {0, 0xB7}, {0, 0xA7}, {0x18, 0xA7}}},
      {"STAB", 1, {{0, 0xD7}, {0, 0xF7}, {0, 0xE7}, {0x18, 0xE7}}},
      {"STD", 2, {{0, 0xDD}, {0, 0xFD}, {0, 0xED}, {0x18, 0xED}}},
      {"STS", 2, {{0, 0x9F}, {0, 0xBF}, {0, 0xAF}, {0x18, 0xAF}}},
      {"STX", 2, {{0, 0xDF}, {0, 0xFF}, {0, 0xEF}, {0xCD, 0xEF}}},
      {"STY", 2, {{0x18, 0xDF}, {0x18, 0xFF}, {0x1A, 0xEF}, {0x18, 0xEF}}},
  };
  for (const auto& s : stores)
    for (int f = 0; f < 4; ++f)
      for (int value : {0x0000, 0x8001, 0x00FF, 0x7F00}) {
        fresh_machine();
        // Column 0 is direct, so 1 is added to step over Form::IMM.
        const Form form = static_cast<Form>(f + 1);
        uint16_t at = 0x2000;
        if (s.code[f][0]) emul_ptr[at++] = s.code[f][0];
        emul_ptr[at++] = s.code[f][1];
        current.INX = X_BASE;
        current.INY = Y_BASE;
        if (form == Form::EXT) emul_ptr[at] = EXT_ADDR >> 8, emul_ptr[at + 1] = EXT_ADDR & 0xFF;
        else emul_ptr[at] = form == Form::DIR ? DIR_ADDR : OFFSET;
        const uint16_t e = effective(form);
        const std::string n = s.name;
        // A byte store uses only the low byte of the value: 0x8001 stores 0x01, and 0x7F00 stores
        // 0x00, which must set Z.
        int stored = value;
        // The other accumulator gets 0x11, which is no low byte of the test values, so storing
        // from the wrong one shows.
        if (n == "STAA") current.ACCA.all = static_cast<uint8_t>(value), current.ACCB.all = 0x11, stored &= 0xFF;
        if (n == "STAB") current.ACCB.all = static_cast<uint8_t>(value), current.ACCA.all = 0x11, stored &= 0xFF;
        if (n == "STD") set_d(static_cast<uint16_t>(value));
        if (n == "STS") current.SP = static_cast<uint16_t>(value);
        if (n == "STX") {
          // X is both the base and the value stored here. Loading another value would move the
          // target, so X stays at 0x3000 and that is what memory must hold.
          if (form == Form::IDX) stored = X_BASE;
          else current.INX = static_cast<uint16_t>(value);
        }
        if (n == "STY") {
          // The same holds for Y, which stays at 0x3100.
          if (form == Form::IDY) stored = Y_BASE;
          else current.INY = static_cast<uint16_t>(value);
        }
        // 0xAA occurs in no stored value, so an unwritten byte can be told from a written one, and
        // a byte store that runs on into e + 1 is noticed.
        emul_ptr[e] = emul_ptr[e + 1] = 0xAA;
        current.CCR.all = 0x03;
        current.PC = 0x2000;
        step();
        const std::string what = n + " " + form_name(form) + " " + std::to_string(value);
        if (s.width == 1) {
          EXPECT_EQ(emul_ptr[e], stored) << what;
          EXPECT_EQ(emul_ptr[e + 1], 0xAA) << what;
          EXPECT_EQ(current.CCR.all, 0x01 | (stored >= 0x80) << 3 | (stored == 0) << 2) << what;
        } else {
          EXPECT_EQ(peek16(e), stored) << what;
          EXPECT_EQ(current.CCR.all, 0x01 | (stored >= 0x8000) << 3 | (stored == 0) << 2) << what;
        }
      }
}

// The unary family: each form applies its operation to the right byte and
// stores the result where it came from (TST stores nothing), with the flags
// of the arithmetic model.
TEST_F(FormsTest, UnaryFormsApplyTheirOperationInPlace) {
  // `low` is added to a base that gives the form: 0x40 for A, 0x50 for B, 0x60 for ,X and, with
  // the 0x18 prefix, ,Y, and 0x70 for extended.
  struct UnaryOp {
    const char* name;
    uint8_t low;
    Unary op;
  } ops[] = {{"NEG", 0x0, Unary::NEG}, {"COM", 0x3, Unary::COM}, {"LSR", 0x4, Unary::LSR},
             {"ROR", 0x6, Unary::ROR}, {"ASR", 0x7, Unary::ASR}, {"ASL", 0x8, Unary::ASL},
             {"ROL", 0x9, Unary::ROL}, {"DEC", 0xA, Unary::DEC}, {"INC", 0xC, Unary::INC},
             {"TST", 0xD, Unary::TST}, {"CLR", 0xF, Unary::CLR}};
  for (const auto& op : ops)
    for (int form = 0; form < 5; ++form)  // A, B, ext, ,X, ,Y
      for (int v : {0x00, 0x01, 0x7F, 0x80, 0x81, 0xFF})
        for (int cin = 0; cin < 2; ++cin) {
          fresh_machine();
          current.INX = X_BASE;
          current.INY = Y_BASE;
          // Marks for both accumulators, values that no operand takes. The one under test is
          // overwritten in the switch, and the other must come through the step unchanged.
          current.ACCA.all = 0x33;
          current.ACCB.all = 0x44;
          uint16_t e = 0;
          // `form` is a plain number here and does not follow Form: 0 and 1 are the accumulators
          // and there is no immediate or direct case.
          switch (form) {
            case 0: poke(0x2000, {static_cast<uint8_t>(0x40 + op.low)}); current.ACCA.all = static_cast<uint8_t>(v); break;
            case 1: poke(0x2000, {static_cast<uint8_t>(0x50 + op.low)}); current.ACCB.all = static_cast<uint8_t>(v); break;
            // 0x12 and 0x34 are the two bytes of EXT_ADDR and have to change along with it.
            case 2: poke(0x2000, {static_cast<uint8_t>(0x70 + op.low), 0x12, 0x34}); e = EXT_ADDR; break;
            case 3: poke(0x2000, {static_cast<uint8_t>(0x60 + op.low), OFFSET}); e = X_BASE + OFFSET; break;
            case 4: poke(0x2000, {0x18, static_cast<uint8_t>(0x60 + op.low), OFFSET}); e = Y_BASE + OFFSET; break;
          }
          // Zero means an accumulator form. This works because no memory form in this test
          // resolves to address 0.
          if (e) emul_ptr[e] = static_cast<uint8_t>(v);
          const uint8_t before = cin ? 0xF1 : 0x00;
          current.CCR.all = before;
          current.PC = 0x2000;
          step();
          const uint8_t got = form == 0 ? current.ACCA.all : form == 1 ? current.ACCB.all : emul_ptr[e];
          const Expect want = unary8(op.op, v, cin);
          // TST only sets flags, so the byte must still be v whatever result the model reports.
          const int stored = op.op == Unary::TST ? v : want.r;
          // The upper four bits, H among them, must survive. ASL of 0x81 with carry clear gives
          // 0x02 and C=1; N and C differ, so V is set and the byte is 0x03.
          const uint8_t want_ccr =
              static_cast<uint8_t>((before & 0xF0) | want.n << 3 | want.z << 2 | want.v << 1 | want.c);
          const std::string what = std::string(op.name) + " form " + std::to_string(form) + " v=" + std::to_string(v);
          EXPECT_EQ(got, stored) << what;
          EXPECT_EQ(current.CCR.all, want_ccr) << what;
          // Checked only when A is not the target; the next test does the same for B, so a memory
          // form checks both.
          if (form != 0) {
            EXPECT_EQ(current.ACCA.all, 0x33) << what;
          }
          if (form != 1) {
            EXPECT_EQ(current.ACCB.all, 0x44) << what;
          }
        }
}

}  // namespace
