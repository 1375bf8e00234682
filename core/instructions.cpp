// The handlers of every opcode, expanded from core/opcodes.def over shared
// addressing-mode and operation templates, and the filling of the four
// dispatch tables.
//
// Every handler serves both modes of instruct_flag: 0 writes its text into
// the line instruct_text points to, 1 executes it; any other value does
// nothing.
// Operand and data bytes always go through memread/memwrite, in a fixed
// order, because a read of the register block has side effects:
//   - extended addresses and 16-bit immediates are read (high, then low)
//     before the mode is looked at;
//   - the direct forms read their address byte again before each further
//     access of the operand;
//   - an immediate printed twice ("#$FE (254)") is read twice.
#include "core/instructions.h"

#include <algorithm>

#include "core/step.h"

#include "core/alu.h"
#include "core/format.h"
#include "memory/access.h"
#include "periph/clock.h"
#include "periph/interrupts.h"

namespace {

#define OP(page, code, name, mnem, mode, bytes, cycles, op, reg) \
  constexpr OPCODE_INFO info_##name{page, code, mnem, Mode::mode, bytes, cycles, Op::op, Reg::reg, name, #name};
#include "core/opcodes.def"
#undef OP

// ---- registers and memory -------------------------------------------------

[[gnu::always_inline]] inline uint8_t operand(unsigned n) { return memread(static_cast<uint16_t>(dispatch.instruct_mem + n)); }

[[gnu::always_inline]] inline uint16_t word(uint8_t high, uint8_t low) { return static_cast<uint16_t>(high << 8 | low); }

[[gnu::always_inline]] inline uint16_t get_d() { return word(current.ACCA.all, current.ACCB.all); }
[[gnu::always_inline]] inline void set_d(uint16_t d) {
  current.ACCA.all = static_cast<uint8_t>(d >> 8);
  current.ACCB.all = static_cast<uint8_t>(d);
}

template <Reg R>
[[gnu::always_inline]] inline uint8_t& accumulator() {
  static_assert(R == Reg::A || R == Reg::B);
  if constexpr (R == Reg::A) return current.ACCA.all;
  else return current.ACCB.all;
}

template <Reg R>
[[gnu::always_inline]] inline uint16_t& register16() {
  static_assert(R == Reg::X || R == Reg::Y || R == Reg::S);
  if constexpr (R == Reg::X) return current.INX;
  else if constexpr (R == Reg::Y) return current.INY;
  else return current.SP;
}

template <Reg R>
[[gnu::always_inline]] inline uint16_t get16() {
  if constexpr (R == Reg::D) return get_d();
  else return register16<R>();
}

// Stack: a push writes at SP, then decrements; a pull increments, then
// reads. Words go low byte first on a push, high byte first on a pull.
[[gnu::always_inline]] inline void push8(uint8_t v) {
  memwrite(current.SP, v);
  --current.SP;
}
[[gnu::always_inline]] inline uint8_t pull8() {
  ++current.SP;
  return memread(current.SP);
}
[[gnu::always_inline]] inline void push16(uint16_t v) {
  push8(static_cast<uint8_t>(v));
  push8(static_cast<uint8_t>(v >> 8));
}
[[gnu::always_inline]] inline uint16_t pull16() {
  const uint8_t high = pull8();
  const uint8_t low = pull8();
  return word(high, low);
}

[[gnu::always_inline]] inline void branch_by(uint8_t offset) {
  current.PC = static_cast<uint16_t>(current.PC + static_cast<int8_t>(offset));
}

// ---- addressing modes -----------------------------------------------------

// The word the extended and 16-bit immediate forms read before the mode test.
template <Mode M>
[[gnu::always_inline]] inline uint16_t read_before_mode() {
  if constexpr (M == Mode::EXT || M == Mode::IMM16) {
    const uint8_t high = operand(1);
    const uint8_t low = operand(2);
    return word(high, low);
  } else {
    return 0;
  }
}

// Effective address of a memory operand; reads the direct address or the
// index offset.
template <Mode M>
[[gnu::always_inline]] inline uint16_t address(uint16_t pre) {
  if constexpr (M == Mode::DIR) return operand(1);
  else if constexpr (M == Mode::EXT) return pre;
  else if constexpr (M == Mode::IDX) return static_cast<uint16_t>(operand(1) + current.INX);
  else if constexpr (M == Mode::IDY) return static_cast<uint16_t>(operand(1) + current.INY);
  else static_assert(M == Mode::DIR, "not a memory mode");
}

template <Mode M>
[[gnu::always_inline]] inline uint8_t read8(uint16_t pre) {
  if constexpr (M == Mode::IMM8) return operand(1);
  else return memread(address<M>(pre));
}

template <Mode M>
[[gnu::always_inline]] inline uint16_t read16(uint16_t pre) {
  if constexpr (M == Mode::IMM16) {
    return pre;
  } else if constexpr (M == Mode::DIR) {
    const uint8_t high = memread(operand(1));
    const uint8_t low = memread(static_cast<uint16_t>(operand(1) + 1));
    return word(high, low);
  } else {
    const uint16_t e = address<M>(pre);
    const uint8_t high = memread(e);
    const uint8_t low = memread(static_cast<uint16_t>(e + 1));
    return word(high, low);
  }
}

template <Mode M>
[[gnu::always_inline]] inline void write16(uint16_t pre, uint16_t v) {
  if constexpr (M == Mode::DIR) {
    memwrite(operand(1), static_cast<uint8_t>(v >> 8));
    memwrite(static_cast<uint16_t>(operand(1) + 1), static_cast<uint8_t>(v));
  } else {
    const uint16_t e = address<M>(pre);
    memwrite(e, static_cast<uint8_t>(v >> 8));
    memwrite(static_cast<uint16_t>(e + 1), static_cast<uint8_t>(v));
  }
}

// ---- disassembly (kept out of the execute path) ---------------------------

// Every text fits its line: the longest form with the longest mnemonic.
constexpr int MNEMONIC_MAX = 5;
#define OP(page, code, name, mnem, mode, bytes, cycles, op, reg) \
  static_assert(sizeof(mnem) - 1 <= MNEMONIC_MAX, "mnemonic of " #name " too long");
#include "core/opcodes.def"
#undef OP
static_assert(LineText::longest(MNEMONIC_MAX) <= DISASSEMBLY_SIZE);

// The line that receives the text, or none. The operand bytes are read all
// the same.
[[gnu::always_inline]] inline char* text_line() { return dispatch.instruct_text; }

constexpr int length_of(const char* s) {
  int n = 0;
  while (s[n]) ++n;
  return n;
}

// A text starting with the mnemonic of I.
template <const OPCODE_INFO& I>
[[gnu::always_inline]] inline LineText start_text(char* line) {
  LineText t(line);
  t.text<length_of(I.mnemonic)>(I.mnemonic);
  return t;
}

// "MNEM operand" for the immediate and memory modes; `pre` is the word read
// before the mode test. `decimal` adds the value again in decimal: unsigned
// for a byte (read a second time), signed for a word.
template <const OPCODE_INFO& I, Mode M, bool decimal>
[[gnu::noinline]] void disassemble_operand(uint16_t pre) {
  uint8_t v = 0, again = 0;
  if constexpr (M == Mode::IMM8 || M == Mode::DIR || M == Mode::IDX || M == Mode::IDY) v = operand(1);
  if constexpr (M == Mode::IMM8 && decimal) again = operand(1);
  char* line = text_line();
  if (!line) return;
  LineText t = start_text<I>(line);
  if constexpr (M == Mode::IMM8) {
    t.lit(" #$").hex2(v);                                // "#$%2.2X"
    if constexpr (decimal) t.lit(" (").dec(again).ch(')');  // " (%d)"
  } else if constexpr (M == Mode::IMM16) {
    t.lit(" #$").hex4(pre);  // "#$%4.4X"
    if constexpr (decimal) t.lit(" (").dec(static_cast<int16_t>(pre)).ch(')');
  } else if constexpr (M == Mode::DIR) {
    t.lit(" $").hex2(v);  // "$%2.2X"
  } else if constexpr (M == Mode::EXT) {
    t.lit(" $").hex4(pre);  // "$%4.4X"
  } else if constexpr (M == Mode::IDX) {
    t.lit(" $").hex2(v).lit(",X");  // "$%2.2X,X"
  } else if constexpr (M == Mode::IDY) {
    t.lit(" $").hex2(v).lit(",Y");  // "$%2.2X,Y"
  }
  t.finish();
}

// A relative offset as the texts show it: sign-extended to 16 bits, once in
// hexadecimal ($12, $FFFE) and once in decimal: "%s $%2.2X (%d)".
template <const OPCODE_INFO& I>
[[gnu::noinline]] void disassemble_branch(uint8_t offset) {
  char* line = text_line();
  if (!line) return;
  const int16_t s = static_cast<int8_t>(offset);
  start_text<I>(line).lit(" $").hex_min2(static_cast<uint16_t>(s)).lit(" (").dec(s).ch(')').finish();
}

// "%s $%2.2X ($%4.4X)": the offset and the target.
template <const OPCODE_INFO& I>
[[gnu::noinline]] void disassemble_bsr(uint8_t offset) {
  char* line = text_line();
  if (!line) return;
  const int16_t s = static_cast<int8_t>(offset);
  LineText t = start_text<I>(line);
  t.lit(" $").hex_min2(static_cast<uint16_t>(s));
  t.lit(" ($").hex4(static_cast<uint16_t>(dispatch.instruct_mem + 2 + s)).ch(')').finish();
}

// "BSET $12 %00110100", "BRSET $12,X %00110100 $56".
template <const OPCODE_INFO& I, bool with_offset>
[[gnu::noinline]] void disassemble_bits(uint8_t where, uint8_t mask) {
  uint8_t offset = 0;
  if constexpr (with_offset) offset = operand(3);
  char* line = text_line();
  if (!line) return;
  LineText t = start_text<I>(line);
  t.lit(" $").hex2(where);
  if constexpr (I.mode == Mode::IDX) t.lit(",X");
  else if constexpr (I.mode == Mode::IDY) t.lit(",Y");
  t.lit(" %").bits8(mask);
  if constexpr (with_offset) t.lit(" $").hex2(offset);
  t.finish();
}

// ---- the handler skeleton -------------------------------------------------

template <const OPCODE_INFO& I>
[[gnu::always_inline]] inline void advance_pc() {
  current.PC = static_cast<uint16_t>(current.PC + I.bytes);
}
template <const OPCODE_INFO& I>
[[gnu::always_inline]] inline void add_cycles() {
  current.CYCLES += I.cycles;
}

// Execution is tested first, as it is by far the more frequent mode.
[[gnu::always_inline]] inline bool executing() { return dispatch.instruct_flag == EXECUTE; }
[[gnu::always_inline]] inline bool disassembling() { return dispatch.instruct_flag == DISASSEMBLE; }

// Forms with an immediate or memory operand. `body(pre)` runs after PC has
// moved past the instruction, so a jump or call can replace it.
template <const OPCODE_INFO& I, class Body>
[[gnu::always_inline]] inline void operand_form(Body body) {
  const uint16_t pre = read_before_mode<I.mode>();
  if (executing()) [[likely]] {
    advance_pc<I>();
    body(pre);
    add_cycles<I>();
  } else if (disassembling()) {
    constexpr bool decimal = (I.op == Op::ADC || I.op == Op::ADD || I.op == Op::SUB || I.op == Op::SBC) &&
                             (I.mode == Mode::IMM8 || I.mode == Mode::IMM16);
    disassemble_operand<I, I.mode, decimal>(pre);
  }
}

// Forms without an operand: the text is the mnemonic.
template <const OPCODE_INFO& I, class Body>
[[gnu::always_inline]] inline void inherent_form(Body body) {
  if (executing()) [[likely]] {
    advance_pc<I>();
    body();
    add_cycles<I>();
  } else if (disassembling()) {
    disassemble_operand<I, Mode::INH, false>(0);
  }
}

// ---- families -------------------------------------------------------------

template <const OPCODE_INFO& I>
[[gnu::always_inline]] inline void alu8() {
  operand_form<I>([](uint16_t pre) __attribute__((always_inline)) {
    uint8_t& acc = accumulator<I.reg>();
    const uint8_t a = acc;
    const uint8_t m = read8<I.mode>(pre);
    constexpr Op op = I.op;
    if constexpr (op == Op::ADD) {
      const uint8_t r = static_cast<uint8_t>(a + m);
      adc_set_flags(r, m, a);
      acc = r;
    } else if constexpr (op == Op::ADC) {
      const uint8_t r = static_cast<uint8_t>(a + m + current.CCR.C);
      adc_set_flags(r, m, a);
      acc = r;
    } else if constexpr (op == Op::SUB) {
      const uint8_t r = static_cast<uint8_t>(a - m);
      sub_set_flags(r, m, a);
      acc = r;
    } else if constexpr (op == Op::SBC) {
      const uint8_t r = static_cast<uint8_t>(a - m - current.CCR.C);
      sbc_set_flags(r, m, a);
      acc = r;
    } else if constexpr (op == Op::AND) {
      acc = and_perform(a, m);
    } else if constexpr (op == Op::ORA) {
      acc = ora_perform(a, m);
    } else if constexpr (op == Op::EOR) {
      acc = eor_perform(a, m);
    } else if constexpr (op == Op::BIT) {
      bit_perform(a, m);
    } else if constexpr (op == Op::CP) {
      cmp_perform(a, m);
    } else {
      static_assert(op == Op::LD);
      acc = m;
      lda_set_flags(m);
    }
  });
}

template <const OPCODE_INFO& I>
[[gnu::always_inline]] inline void alu16() {
  operand_form<I>([](uint16_t pre) __attribute__((always_inline)) {
    const uint16_t m = read16<I.mode>(pre);
    constexpr Op op = I.op;
    constexpr Reg reg = I.reg;
    if constexpr (op == Op::ADD) {
      const uint8_t a = current.ACCA.all;
      const uint16_t r = static_cast<uint16_t>(get_d() + m);
      addd_set_flags(r, m, a);
      set_d(r);
    } else if constexpr (op == Op::SUB) {
      const uint8_t a = current.ACCA.all;
      const uint16_t r = static_cast<uint16_t>(get_d() - m);
      subd_set_flags(r, m, a);
      set_d(r);
    } else if constexpr (op == Op::CP) {
      if constexpr (reg == Reg::D) cpd_perform(m);
      else if constexpr (reg == Reg::X) cpx_perform(m);
      else cpy_perform(m);
    } else {
      static_assert(op == Op::LD);
      if constexpr (reg == Reg::D) set_d(m);
      else register16<reg>() = m;
      ldd_set_flags(m);
    }
  });
}

template <const OPCODE_INFO& I>
[[gnu::always_inline]] inline void store() {
  operand_form<I>([](uint16_t pre) __attribute__((always_inline)) {
    constexpr Reg reg = I.reg;
    if constexpr (reg == Reg::A || reg == Reg::B) {
      const uint8_t v = accumulator<reg>();
      memwrite(address<I.mode>(pre), v);
      sta_set_flags(v);
    } else {
      const uint16_t v = get16<reg>();
      write16<I.mode>(pre, v);
      if constexpr (reg == Reg::D) std_set_flags(v);
      else sts_set_flags(v);
    }
  });
}

template <Op O>
[[gnu::always_inline]] inline uint8_t unary_perform(uint8_t v) {
  if constexpr (O == Op::NEG) return neg_perform(v);
  else if constexpr (O == Op::COM) return com_perform(v);
  else if constexpr (O == Op::LSR) return lsr_perform(v);
  else if constexpr (O == Op::ROR) return ror_perform(v);
  else if constexpr (O == Op::ASR) return asr_perform(v);
  else if constexpr (O == Op::ASL) return asl_perform(v);
  else if constexpr (O == Op::ROL) return rol_perform(v);
  else if constexpr (O == Op::DEC) return dec_perform(v);
  else if constexpr (O == Op::INC) return inc_perform(v);
  else if constexpr (O == Op::TST) return tst_perform(v);
  else return clr_perform(v);
}

template <const OPCODE_INFO& I>
[[gnu::always_inline]] inline void unary() {
  constexpr Op op = I.op;
  if constexpr (I.mode == Mode::INH) {
    inherent_form<I>([]() __attribute__((always_inline)) {
      uint8_t& acc = accumulator<I.reg>();
      const uint8_t r = unary_perform<op>(acc);
      if constexpr (op != Op::TST) acc = r;
    });
  } else {
    operand_form<I>([](uint16_t pre) __attribute__((always_inline)) {
      const uint16_t e = address<I.mode>(pre);
      if constexpr (op == Op::CLR) {
        memwrite(e, clr_perform(0));  // no read
      } else if constexpr (op == Op::TST) {
        tst_perform(memread(e));  // no write
      } else {
        memwrite(e, unary_perform<op>(memread(e)));
      }
    });
  }
}

template <Op O>
[[gnu::always_inline]] inline bool condition() {
  const CCR_REG c = current.CCR;
  if constexpr (O == Op::BRA) return true;
  else if constexpr (O == Op::BRN) return false;
  else if constexpr (O == Op::BHI) return (c.C | c.Z) == 0;
  else if constexpr (O == Op::BLS) return (c.C | c.Z) == 1;
  else if constexpr (O == Op::BCC) return c.C == 0;
  else if constexpr (O == Op::BCS) return c.C == 1;
  else if constexpr (O == Op::BNE) return c.Z == 0;
  else if constexpr (O == Op::BEQ) return c.Z == 1;
  else if constexpr (O == Op::BVC) return c.V == 0;
  else if constexpr (O == Op::BVS) return c.V == 1;
  else if constexpr (O == Op::BPL) return c.N == 0;
  else if constexpr (O == Op::BMI) return c.N == 1;
  else if constexpr (O == Op::BGE) return (c.N ^ c.V) == 0;
  else if constexpr (O == Op::BLT) return (c.N ^ c.V) == 1;
  else if constexpr (O == Op::BGT) return (c.Z | (c.N ^ c.V)) == 0;
  else return (c.Z | (c.N ^ c.V)) == 1;  // BLE
}

// The offset is the operand byte of the instruction at instruct_mem, in both
// modes, as for every other instruction.
template <const OPCODE_INFO& I>
[[gnu::always_inline]] inline void branch() {
  const uint8_t offset = operand(1);
  if (executing()) [[likely]] {
    advance_pc<I>();
    if (condition<I.op>()) branch_by(offset);
    add_cycles<I>();
  } else if (disassembling()) {
    disassemble_branch<I>(offset);
  }
}

template <const OPCODE_INFO& I>
[[gnu::always_inline]] inline void bsr() {
  const uint8_t offset = operand(1);
  if (!executing()) {
    if (disassembling()) disassemble_bsr<I>(offset);
    return;
  }
  advance_pc<I>();
  push16(current.PC);
  branch_by(offset);
  add_cycles<I>();
}

template <const OPCODE_INFO& I>
[[gnu::always_inline]] inline void jump() {
  operand_form<I>([](uint16_t pre) __attribute__((always_inline)) {
    const uint16_t target = address<I.mode>(pre);
    if constexpr (I.op == Op::JSR) push16(current.PC);  // the return address
    current.PC = target;
  });
}

template <Mode M>
[[gnu::always_inline]] inline uint16_t bit_address(uint8_t where) {
  if constexpr (M == Mode::DIR) return where;
  else if constexpr (M == Mode::IDX) return static_cast<uint16_t>(where + current.INX);
  else return static_cast<uint16_t>(where + current.INY);
}

// BSET, BCLR: mask (+2), then the address or offset (+1), both before the
// mode test; the direct forms read the address byte again for the write.
template <const OPCODE_INFO& I>
[[gnu::always_inline]] inline void bit_change() {
  const uint8_t mask = operand(2);
  const uint8_t where = operand(1);
  if (!executing()) {
    if (disassembling()) disassemble_bits<I, false>(where, mask);
    return;
  }
  advance_pc<I>();
  uint16_t e = bit_address<I.mode>(where);
  const uint8_t byte = memread(e);
  const uint8_t r = I.op == Op::BSET ? bset_perform(byte, mask) : bclr_perform(byte, mask);
  if constexpr (I.mode == Mode::DIR) e = operand(1);
  memwrite(e, r);
  add_cycles<I>();
}

// BRSET, BRCLR: PC is past the instruction before the offset (+3) and the
// byte are read.
template <const OPCODE_INFO& I>
[[gnu::always_inline]] inline void bit_branch() {
  const uint8_t mask = operand(2);
  const uint8_t where = operand(1);
  if (!executing()) {
    if (disassembling()) disassemble_bits<I, true>(where, mask);
    return;
  }
  advance_pc<I>();
  const uint8_t offset = operand(3);
  const uint8_t byte = memread(bit_address<I.mode>(where));
  if constexpr (I.op == Op::BRSET) brset_perform(byte, mask, offset);
  else brclr_perform(byte, mask, offset);
  add_cycles<I>();
}

[[gnu::always_inline]] inline void idiv_perform() {
  const uint16_t d = get_d(), x = current.INX;
  current.CCR.V = 0;
  if (x == 0) {
    current.CCR.C = 1;
    current.INX = 0xFFFF;
    return;
  }
  current.CCR.C = 0;
  const uint16_t q = static_cast<uint16_t>(d / x);
  current.INX = q;
  set_d(static_cast<uint16_t>(d % x));
  current.CCR.Z = q == 0;
}

[[gnu::always_inline]] inline void fdiv_perform() {
  const uint16_t d = get_d(), x = current.INX;
  current.CCR.V = x <= d;
  if (x == 0) {
    current.CCR.C = 1;
    current.INX = 0xFFFF;
    return;
  }
  current.CCR.C = 0;
  if (x <= d) {
    current.INX = 0xFFFF;
    current.CCR.Z = 0;
    return;
  }
  const uint32_t n = static_cast<uint32_t>(d) << 16;
  const uint16_t q = static_cast<uint16_t>(n / x);
  current.INX = q;
  set_d(static_cast<uint16_t>(n % x));
  current.CCR.Z = q == 0;
}

template <const OPCODE_INFO& I>
[[gnu::always_inline]] inline void inherent() {
  inherent_form<I>([]() __attribute__((always_inline)) {
    constexpr Op op = I.op;
    constexpr Reg reg = I.reg;
    CCR_REG& ccr = current.CCR;
    if constexpr (op == Op::NOP) {
    } else if constexpr (op == Op::IDIV) {
      idiv_perform();
    } else if constexpr (op == Op::FDIV) {
      fdiv_perform();
    } else if constexpr (op == Op::LSRD) {
      const uint16_t d = get_d();
      set_d(d >> 1);
      ccr.C = d & 1;
      ccr.N = 0;
      ccr.Z = (d >> 1) == 0;
      ccr.V = ccr.N ^ ccr.C;
    } else if constexpr (op == Op::ASLD) {
      const uint16_t d = get_d();
      const uint16_t r = static_cast<uint16_t>(d << 1);
      set_d(r);
      ccr.C = (d & 0x8000) != 0;
      ccr.N = (r & 0x8000) != 0;
      ccr.Z = r == 0;
      ccr.V = ccr.N ^ ccr.C;
    } else if constexpr (op == Op::TAP) {
      run_attention |= ATTENTION_STEP;  // I may be cleared
      // X can be cleared by TAP, never set.
      const uint8_t a = current.ACCA.all;
      const uint8_t keep_x = ccr.X ? 0x40 : 0x00;
      ccr.all = static_cast<uint8_t>((a & 0xBF) | (a & keep_x));
    } else if constexpr (op == Op::TPA) {
      current.ACCA.all = ccr.all;
    } else if constexpr (op == Op::CLV) {
      ccr.V = 0;
    } else if constexpr (op == Op::SEV) {
      ccr.V = 1;
    } else if constexpr (op == Op::CLC) {
      ccr.C = 0;
    } else if constexpr (op == Op::SEC) {
      ccr.C = 1;
    } else if constexpr (op == Op::CLI) {
      ccr.I = 0;
      run_attention |= ATTENTION_STEP;
    } else if constexpr (op == Op::SEI) {
      ccr.I = 1;
    } else if constexpr (op == Op::SBA) {
      const uint8_t a = current.ACCA.all, b = current.ACCB.all;
      const uint8_t r = static_cast<uint8_t>(a - b);
      sub_set_flags(r, b, a);
      current.ACCA.all = r;
    } else if constexpr (op == Op::CBA) {
      cmp_perform(current.ACCA.all, current.ACCB.all);
    } else if constexpr (op == Op::TAB) {
      current.ACCB.all = current.ACCA.all;
      lda_set_flags(current.ACCB.all);
    } else if constexpr (op == Op::TBA) {
      current.ACCA.all = current.ACCB.all;
      lda_set_flags(current.ACCA.all);
    } else if constexpr (op == Op::DAA) {
      daa_perform();
    } else if constexpr (op == Op::ABA) {
      const uint8_t a = current.ACCA.all, b = current.ACCB.all;
      const uint8_t r = static_cast<uint8_t>(a + b);
      adc_set_flags(r, b, a);
      current.ACCA.all = r;
    } else if constexpr (op == Op::INS) {
      ++current.SP;
    } else if constexpr (op == Op::DES) {
      --current.SP;
    } else if constexpr (op == Op::INR) {
      ccr.Z = ++register16<reg>() == 0;
    } else if constexpr (op == Op::DER) {
      ccr.Z = --register16<reg>() == 0;
    } else if constexpr (op == Op::TSR) {
      register16<reg>() = static_cast<uint16_t>(current.SP + 1);
    } else if constexpr (op == Op::TRS) {
      current.SP = static_cast<uint16_t>(register16<reg>() - 1);
    } else if constexpr (op == Op::PUL) {
      if constexpr (reg == Reg::A || reg == Reg::B) accumulator<reg>() = pull8();
      else register16<reg>() = pull16();
    } else if constexpr (op == Op::PSH) {
      if constexpr (reg == Reg::A || reg == Reg::B) push8(accumulator<reg>());
      else push16(register16<reg>());
    } else if constexpr (op == Op::ABR) {
      register16<reg>() = static_cast<uint16_t>(register16<reg>() + current.ACCB.all);
    } else if constexpr (op == Op::XGD) {
      const uint16_t d = get_d();
      set_d(register16<reg>());
      register16<reg>() = d;
    } else if constexpr (op == Op::MUL) {
      const uint16_t p = static_cast<uint16_t>(current.ACCA.all * current.ACCB.all);
      set_d(p);
      ccr.C = (p >> 7) & 1;
    } else if constexpr (op == Op::RTS) {
      current.PC = pull16();
    } else if constexpr (op == Op::RTI) {
      // The reverse of the interrupt frame; X can be cleared, never set.
      run_attention |= ATTENTION_STEP;  // I may be cleared
      const bool x_was_clear = ccr.X == 0;
      const uint16_t sp = current.SP;
      if (plain_memory(static_cast<uint16_t>(sp + 1), 9)) {
        // Nine bytes whose reads have no side effect: taken straight away.
        auto at = [&](int i) { return emul_ptr[static_cast<uint16_t>(sp + i)]; };
        ccr.all = at(1);
        current.ACCB.all = at(2);
        current.ACCA.all = at(3);
        current.INX = word(at(4), at(5));
        current.INY = word(at(6), at(7));
        current.PC = word(at(8), at(9));
        current.SP = static_cast<uint16_t>(sp + 9);
      } else {
        ccr.all = pull8();
        current.ACCB.all = pull8();
        current.ACCA.all = pull8();
        current.INX = pull16();
        current.INY = pull16();
        current.PC = pull16();
      }
      if (x_was_clear) ccr.X = 0;
    } else if constexpr (op == Op::WAI) {
      halt.waiting_for_interrupt = 1;  // the interrupt system stacks and vectors
      run_attention |= ATTENTION_STEP;
    } else if constexpr (op == Op::SWI) {
      interrupt_flags.software_interrupt = 1;  // stacked at the end of the step
      run_attention |= ATTENTION_STEP;
    } else {
      static_assert(op == Op::STOP);
      if (ccr.S == 0) {
        run_attention |= ATTENTION_STEP;
        halt.stop_processing_flag = 1;  // with S set: a no-operation
        peripherals_due_now();     // the peripheral clock halts with this step
      }
    }
  });
}

template <const OPCODE_INFO& I>
[[gnu::always_inline]] inline void handle() {
  constexpr Op op = I.op;
  constexpr Reg reg = I.reg;
  if constexpr (op <= Op::CP || op == Op::LD) {
    if constexpr (reg == Reg::A || reg == Reg::B) alu8<I>();
    else alu16<I>();
  } else if constexpr (op == Op::ST) {
    store<I>();
  } else if constexpr (op >= Op::NEG && op <= Op::CLR) {
    unary<I>();
  } else if constexpr (op >= Op::BRA && op <= Op::BLE) {
    branch<I>();
  } else if constexpr (op == Op::BSR) {
    bsr<I>();
  } else if constexpr (op == Op::JMP || op == Op::JSR) {
    jump<I>();
  } else if constexpr (op == Op::BSET || op == Op::BCLR) {
    bit_change<I>();
  } else if constexpr (op == Op::BRSET || op == Op::BRCLR) {
    bit_branch<I>();
  } else {
    inherent<I>();
  }
}

}  // namespace

// The named handlers, one line each.
#define OP(page, code, name, mnem, mode, bytes, cycles, op, reg) \
  void name() { handle<info_##name>(); }
#include "core/opcodes.def"
#undef OP

const OPCODE_INFO opcode_table[] = {
#define OP(page, code, name, mnem, mode, bytes, cycles, op, reg) info_##name,
#include "core/opcodes.def"
#undef OP
};
const int opcode_count = static_cast<int>(sizeof opcode_table / sizeof opcode_table[0]);

const OPCODE_INFO* find_opcode(uint8_t page, uint8_t opcode) {
  for (const auto& info : opcode_table)
    if (info.page == page && info.opcode == opcode) return &info;
  return nullptr;
}

void install_instruction_handlers() {
  for (const auto& info : opcode_table) {
    switch (info.page) {
      case P1: instructions[info.opcode] = info.handler; break;
      case P18: instructions_18[info.opcode] = info.handler; break;
      case P1A: instructions_1A[info.opcode] = info.handler; break;
      case PCD: instructions_CD[info.opcode] = info.handler; break;
    }
  }
}

namespace {

// Each page by a switch over its opcode, each standard handler inline (a
// table entry replaced, as the tests do, is called instead), for execution
// only: a stretch starts in execute mode and ends after a step that
// changes it, which only a handler called through its table can do. A handler
// called through its table may have done anything a step can do (changed
// the dispatcher's mode, raised a trap), so it asks for the run's
// attention.
#define OP_BODY(table, code, name)                                    \
  if (table[code] == static_cast<HANDLER>(::name)) [[likely]] {       \
    if (dispatch.instruct_flag != EXECUTE) __builtin_unreachable();   \
    handle<info_##name>();                                            \
  } else {                                                            \
    table[code]();                                                    \
    run_attention |= ATTENTION_RUN;                                   \
  }
// A case of a prefix page.
#define OP_CASE(table, code, name) \
  case code:                       \
    OP_BODY(table, code, name)     \
    return;
// A case of page 1, in the switch of its two low bits.
#define P1_CASE(code, name)                    \
  case code:                                   \
    if constexpr (((code) & 3) == Bits) {      \
      OP_BODY(instructions, code, name)        \
    }                                          \
    return;

// The handler of `op` in a table of `limit` entries: unknown beyond them.
inline HANDLER page_handler(const HANDLER* table, uint8_t op, unsigned limit) {
  return op < limit ? table[op] : unknown;
}

// The opcode after a prefix byte; its page's cases follow, then
// PREFIX_PAGE_END with the table and the first opcode the table does not
// hold.
#define PREFIX_PAGE_BEGIN(prefix)                          \
  case prefix:                                             \
    if constexpr (((prefix) & 3) == Bits) {                \
      ++dispatch.instruct_mem;                             \
      const uint8_t op = emul_ptr[dispatch.instruct_mem];  \
      switch (op) {
#define PREFIX_PAGE_END(table, limit)              \
        default:                                   \
          page_handler(table, op, limit)();        \
          run_attention |= ATTENTION_RUN;          \
          return;                                  \
      }                                            \
    }                                              \
    return;

// The opcodes whose two low bits are Bits. Four switches, each with a jump
// of its own: the processor predicts an indirect jump from its address and
// the branches taken before it, and with one jump for every opcode two
// handlers whose paths take the same branches (DEX and BNE in a busy loop)
// can look alike to it, so that it mispredicts the next handler every other
// step, which more than doubles the time of a step.
template <unsigned Bits>
[[gnu::always_inline]] inline void dispatch_bits(uint8_t opcode) {
  switch (opcode) {
#define OP(page, code, name, mnem, mode, bytes, cycles, op, reg) OP_##page(code, name)
#define OP_P1(code, name) P1_CASE(code, name)
#define OP_P18(code, name)
#define OP_P1A(code, name)
#define OP_PCD(code, name)
#include "core/opcodes.def"
#undef OP_P1
#undef OP_P18
#define OP_P1(code, name)
#define OP_P18(code, name) OP_CASE(instructions_18, code, name)
    PREFIX_PAGE_BEGIN(0x18)
#include "core/opcodes.def"
    PREFIX_PAGE_END(instructions_18, 0x100)
#undef OP_P18
#undef OP_P1A
#define OP_P18(code, name)
#define OP_P1A(code, name) OP_CASE(instructions_1A, code, name)
    PREFIX_PAGE_BEGIN(0x1A)
#include "core/opcodes.def"
    PREFIX_PAGE_END(instructions_1A, 0xF0)
#undef OP_P1A
#undef OP_PCD
#define OP_P1A(code, name)
#define OP_PCD(code, name) OP_CASE(instructions_CD, code, name)
    PREFIX_PAGE_BEGIN(0xCD)
#include "core/opcodes.def"
    PREFIX_PAGE_END(instructions_CD, 0xF0)
#undef OP
#undef OP_P1
#undef OP_P18
#undef OP_P1A
#undef OP_PCD
    default:
      instructions[opcode]();
      run_attention |= ATTENTION_RUN;
      return;
  }
}
#undef OP_BODY
#undef OP_CASE
#undef P1_CASE
#undef PREFIX_PAGE_BEGIN
#undef PREFIX_PAGE_END

[[gnu::always_inline]] inline void dispatch_inline(uint16_t at) {
  const uint8_t opcode = emul_ptr[at];
  if (opcode & 1) {
    if (opcode & 2) dispatch_bits<3>(opcode);
    else dispatch_bits<1>(opcode);
  } else {
    if (opcode & 2) dispatch_bits<2>(opcode);
    else dispatch_bits<0>(opcode);
  }
}

// Whether the interrupt test after a step would return at once: nothing
// unmaskable pending, and I set or no maskable source flagged and enabled
// (interrupts_after_step). Only a step that asks for the run's attention
// can change that (CLI, TAP, RTI, SWI, WAI, STOP, a trap, a register write,
// an update of the peripherals).
inline bool interrupts_quiet() {
  const uint16_t f = std::bit_cast<uint16_t>(interrupt_flags);
  if (f & UNMASKABLE_INTERRUPTS) return false;
  return current.CCR.I || (!(f & FLAGGED_MASKABLE_INTERRUPTS) && timer_interrupts == 0);
}

// The cycles from `start` on before which a step that asks for no attention
// needs none of the checks after it: the cycle budget, the peripherals'
// next update; none while an interrupt may be taken or, with `events_end`,
// an event is raised.
template <bool EventsEnd>
inline uint32_t quiet_cycles(uint32_t start, uint32_t max_cycles) {
  if (!interrupts_quiet()) return 0;
  if constexpr (EventsEnd) {
    if (any_event_raised()) return 0;
  }
  const uint32_t now = static_cast<uint32_t>(current.CYCLES - start);
  const uint32_t since = static_cast<uint32_t>(current.CYCLES - peripheral_clock.from);
  if (since >= peripheral_clock.span) return now;
  const uint64_t due = uint64_t{now} + (peripheral_clock.span - since);
  return static_cast<uint32_t>(std::min<uint64_t>(due, max_cycles));
}

template <bool EventsEnd, bool Listed>
StretchDone stretch(const Stretch& s) {
  StretchDone done;
  if (step_halted() | sci_active | (dispatch.instruct_flag != EXECUTE)) return done;
  run_attention = 0;
  const uint32_t start = current.CYCLES;
  const uint8_t* const stop_table = s.stop_table;
  const uint8_t stop_mask = s.stop_mask;
  const uint64_t max_steps = s.max_steps;
  const uint32_t max_cycles = s.max_cycles;
  uint16_t* const step_pc = s.step_pc;
  uint32_t* const step_cycles = s.step_cycles;
  bool (*const listed)(uint16_t) = s.listed;
  const uint8_t* const list_table = s.list_table;
  uint32_t quiet = quiet_cycles<EventsEnd>(start, max_cycles);
  uint64_t n = 0;
  for (;;) {
    const uint16_t pc = current.PC;
    const uint32_t before = current.CYCLES;
    *step_pc = pc;
    *step_cycles = before;
    dispatch.instruct_mem = pc;
    dispatch_inline(pc);
    ++n;
    // A step that asked for nothing, within the quiet cycles, owes nothing
    // to the checks after it: one test for them all.
    if (run_attention != 0 || static_cast<uint32_t>(current.CYCLES - start) >= quiet) [[unlikely]] {
      // The checks after the step; the stretch goes on unless the run has
      // something to look at or the next step is no plain one.
      if (!finish_step(before)) break;
      if ((run_attention & ATTENTION_RUN) | step_halted() | sci_active) break;
      if constexpr (EventsEnd) {
        if (any_event_raised()) break;
      }
      if (static_cast<uint32_t>(current.CYCLES - start) >= max_cycles) break;
      run_attention = 0;
      quiet = quiet_cycles<EventsEnd>(start, max_cycles);
    }
    if (n >= max_steps) [[unlikely]] break;
    if (stop_table[current.PC] & stop_mask) [[unlikely]] break;
    if constexpr (Listed) {
      if (list_table[current.PC] && !listed(current.PC)) break;
    }
  }
  done.steps = n;
  done.cycles = static_cast<uint32_t>(current.CYCLES - start);
  return done;
}

}  // namespace

StretchDone execute_stretch(const Stretch& s, bool events_end) {
  // (The first step is the caller's to check: its stop address was looked
  // at after the step before, its cycles before the call.)
  if (s.listed) return events_end ? stretch<true, true>(s) : stretch<false, true>(s);
  return events_end ? stretch<true, false>(s) : stretch<false, false>(s);
}
