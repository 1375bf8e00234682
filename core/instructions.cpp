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
#include <type_traits>

#include "core/step.h"

#include "core/alu.h"
#include "core/alu_inline.h"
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

// The handlers work on the register set `c`: `current` itself for a call
// through a table, a run loop's own copy in a stretch (which the compiler
// keeps in the processor's registers). Whatever else runs during a step
// (the register block's side effects, the warnings, the peripherals) sees
// `current`, so the copy goes back to it before such an access and is
// taken again after.
//
// The copy holds what most steps change: the PC, the cycle count, the
// condition codes and X, which the compiler can then keep in the
// processor's registers instead of storing and loading them again in every
// step; the others are `current`'s own. It also holds where the step started, for
// the run (step_start) and the dispatcher (instruct_mem), which only need
// them when something else runs.
struct Registers {
  uint8_t* image;        // emul_ptr, which no step changes
  uint16_t at;           // instruct_mem
  uint16_t start_pc;     // the step's address and cycles at its start
  uint32_t start_cycles;
  uint16_t PC;
  uint32_t CYCLES;
  CCR_REG CCR;
  uint16_t INX;
  uint16_t& SP = current.SP;
  BYTE_SPLIT& ACCA = current.ACCA;
  BYTE_SPLIT& ACCB = current.ACCB;
  uint16_t& INY = current.INY;
};
[[maybe_unused, gnu::always_inline]] inline void put_back(const Registers& c) {
  current.PC = c.PC;
  current.CYCLES = c.CYCLES;
  current.CCR = c.CCR;
  current.INX = c.INX;
  dispatch.instruct_mem = c.at;
  step_start.pc = c.start_pc;
  step_start.cycles = c.start_cycles;
}
[[maybe_unused, gnu::always_inline]] inline void take(Registers& c) {
  // (The step's start too: whatever ran may not change it, but taken again
  // it need not be kept across the call.)
  c.at = dispatch.instruct_mem;
  c.start_pc = step_start.pc;
  c.start_cycles = step_start.cycles;
  c.PC = current.PC;
  c.CYCLES = current.CYCLES;
  c.CCR = current.CCR;
  c.INX = current.INX;
}
// Whether a handler works on `current` itself.
#define IS_CURRENT(c) std::is_same_v<std::remove_cvref_t<decltype(c)>, CURRENT>

// The image as the handlers see it.
[[gnu::always_inline]] inline uint8_t* image_of(auto& c) {
  if constexpr (IS_CURRENT(c)) return emul_ptr;
  else return c.image;
}

[[gnu::always_inline]] inline uint8_t rd(auto& c, uint16_t address) {
  if (plain_read(address)) [[likely]] return image_of(c)[address];
  if constexpr (IS_CURRENT(c)) {
    return memread_other(address);
  } else {
    put_back(c);
    const uint8_t v = memread_other(address);
    take(c);
    return v;
  }
}

[[gnu::always_inline]] inline void wr(auto& c, uint16_t address, uint8_t value) {
  if (plain_write(address)) [[likely]] {
    image_of(c)[address] = value;
    return;
  }
  if constexpr (IS_CURRENT(c)) {
    memwrite_other(address, value);
  } else {
    put_back(c);
    memwrite_other(address, value);
    take(c);
  }
}

// An operand byte of the instruction at instruct_mem, for the disassembly.
[[gnu::always_inline]] inline uint8_t operand(unsigned n) { return memread(static_cast<uint16_t>(dispatch.instruct_mem + n)); }

// An operand byte of the instruction at instruct_mem, which a stretch's copy
// keeps as `at`.
[[gnu::always_inline]] inline uint8_t operand(auto& c, unsigned n) {
  if constexpr (IS_CURRENT(c)) return rd(c, static_cast<uint16_t>(dispatch.instruct_mem + n));
  else return rd(c, static_cast<uint16_t>(c.at + n));
}

// (The bytes widened first: a byte kept on the stack and read back as part of
// a word would wait for its store.)
[[gnu::always_inline]] inline uint16_t word(unsigned high, unsigned low) { return static_cast<uint16_t>(high << 8 | low); }

// D from its two bytes, read one by one: A and B are mostly stored one at
// a time, and one 16-bit load over two fresh byte stores waits for both to
// reach the cache instead of taking their values on the way.
[[gnu::always_inline]] inline uint16_t get_d(auto& c) { return word(alu::byte_apart(c.ACCA.all), c.ACCB.all); }
[[gnu::always_inline]] inline void set_d(auto& c, uint16_t d) {
  c.ACCA.all = static_cast<uint8_t>(d >> 8);
  c.ACCB.all = static_cast<uint8_t>(d);
}

template <Reg R>
[[gnu::always_inline]] inline uint8_t& accumulator(auto& c) {
  static_assert(R == Reg::A || R == Reg::B);
  if constexpr (R == Reg::A) return c.ACCA.all;
  else return c.ACCB.all;
}

template <Reg R>
[[gnu::always_inline]] inline uint16_t& register16(auto& c) {
  static_assert(R == Reg::X || R == Reg::Y || R == Reg::S);
  if constexpr (R == Reg::X) return c.INX;
  else if constexpr (R == Reg::Y) return c.INY;
  else return c.SP;
}

template <Reg R>
[[gnu::always_inline]] inline uint16_t get16(auto& c) {
  if constexpr (R == Reg::D) return get_d(c);
  else return register16<R>(c);
}

// Stack: a push writes at SP, then decrements; a pull increments, then
// reads. Words go low byte first on a push, high byte first on a pull.
[[gnu::always_inline]] inline void push8(auto& c, uint8_t v) {
  wr(c, c.SP, v);
  --c.SP;
}
[[gnu::always_inline]] inline uint8_t pull8(auto& c) {
  ++c.SP;
  return rd(c, c.SP);
}
[[gnu::always_inline]] inline void push16(auto& c, uint16_t v) {
  push8(c, static_cast<uint8_t>(v));
  push8(c, static_cast<uint8_t>(v >> 8));
}
[[gnu::always_inline]] inline uint16_t pull16(auto& c) {
  const uint8_t high = pull8(c);
  const uint8_t low = pull8(c);
  return word(high, low);
}

[[gnu::always_inline]] inline void branch_by(auto& c, uint8_t offset) {
  c.PC = static_cast<uint16_t>(c.PC + static_cast<int8_t>(offset));
}

// ---- addressing modes -----------------------------------------------------

// The word the extended and 16-bit immediate forms read before the mode test.
template <Mode M>
[[gnu::always_inline]] inline uint16_t read_before_mode(auto& c) {
  if constexpr (M == Mode::EXT || M == Mode::IMM16) {
    const uint8_t high = operand(c, 1);
    const uint8_t low = operand(c, 2);
    return word(high, low);
  } else {
    return 0;
  }
}

// Effective address of a memory operand; reads the direct address or the
// index offset.
template <Mode M>
[[gnu::always_inline]] inline uint16_t address(auto& c, uint16_t pre) {
  if constexpr (M == Mode::DIR) return operand(c, 1);
  else if constexpr (M == Mode::EXT) return pre;
  else if constexpr (M == Mode::IDX) return static_cast<uint16_t>(operand(c, 1) + c.INX);
  else if constexpr (M == Mode::IDY) return static_cast<uint16_t>(operand(c, 1) + c.INY);
  else static_assert(M == Mode::DIR, "not a memory mode");
}

template <Mode M>
[[gnu::always_inline]] inline uint8_t read8(auto& c, uint16_t pre) {
  if constexpr (M == Mode::IMM8) return operand(c, 1);
  else return rd(c, address<M>(c, pre));
}

template <Mode M>
[[gnu::noinline]] uint16_t read16_on_current(uint16_t e);
template <Mode M>
[[gnu::noinline]] void write16_on_current(uint16_t e, uint16_t v);

template <Mode M>
[[gnu::always_inline]] inline uint16_t read16(auto& c, uint16_t pre) {
  if constexpr (M == Mode::IMM16) {
    return pre;
  } else if constexpr (IS_CURRENT(c)) {
    return read16_on_current<M>(address<M>(c, pre));
  } else {
    // In a stretch, the two bytes of plain memory at once (then the order
    // of the reads, and the direct forms' second read of their address
    // byte, change nothing); in order otherwise, where nothing is kept
    // across the accesses that may call out.
    const uint16_t e = address<M>(c, pre);
    const uint16_t e1 = static_cast<uint16_t>(e + 1);
    const bool again = M != Mode::DIR || plain_read(static_cast<uint16_t>(c.at + 1));
    if (again && plain_read(e) && plain_read(e1)) [[likely]]
      return word(image_of(c)[e], image_of(c)[e1]);
    put_back(c);
    const uint16_t v = read16_on_current<M>(e);
    take(c);
    return v;
  }
}

template <Mode M>
[[gnu::always_inline]] inline void write16(auto& c, uint16_t pre, uint16_t v) {
  if constexpr (IS_CURRENT(c)) {
    write16_on_current<M>(address<M>(c, pre), v);
  } else {
    // As read16 does; a direct form whose first byte goes onto its own
    // address byte reads the new one for the second.
    const uint16_t e = address<M>(c, pre);
    const uint16_t e1 = static_cast<uint16_t>(e + 1);
    const uint16_t operand_byte = static_cast<uint16_t>(c.at + 1);
    const bool again = M != Mode::DIR || (plain_read(operand_byte) && e != operand_byte);
    if (again && plain_write(e) && plain_write(e1)) [[likely]] {
      image_of(c)[e] = static_cast<uint8_t>(v >> 8);
      image_of(c)[e1] = static_cast<uint8_t>(v);
      return;
    }
    put_back(c);
    write16_on_current<M>(e, v);
    take(c);
  }
}

// The rest of a 16-bit access after its address `e` (a direct form's address
// byte read once), on `current`, in the order of every access: the high
// byte, the direct forms' address byte again, the low byte.
template <Mode M>
uint16_t read16_on_current(uint16_t e) {
  const uint8_t high = memread(e);
  const uint16_t second = M == Mode::DIR ? static_cast<uint16_t>(operand(current, 1) + 1) : static_cast<uint16_t>(e + 1);
  const uint8_t low = memread(second);
  return word(high, low);
}
template <Mode M>
void write16_on_current(uint16_t e, uint16_t v) {
  memwrite(e, static_cast<uint8_t>(v >> 8));
  const uint16_t second = M == Mode::DIR ? static_cast<uint16_t>(operand(current, 1) + 1) : static_cast<uint16_t>(e + 1);
  memwrite(second, static_cast<uint8_t>(v));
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
[[gnu::always_inline]] inline void advance_pc(auto& c) {
  c.PC = static_cast<uint16_t>(c.PC + I.bytes);
}
template <const OPCODE_INFO& I>
[[gnu::always_inline]] inline void add_cycles(auto& c) {
  c.CYCLES += I.cycles;
}

// Execution is tested first, as it is by far the more frequent mode.
// A stretch's copy only ever executes.
[[gnu::always_inline]] inline bool executing(const auto& c) {
  if constexpr (IS_CURRENT(c)) return dispatch.instruct_flag == EXECUTE;
  else return true;
}
[[gnu::always_inline]] inline bool disassembling(const auto& c) {
  if constexpr (IS_CURRENT(c)) return dispatch.instruct_flag == DISASSEMBLE;
  else return false;
}

// Forms with an immediate or memory operand. `body(pre)` runs after PC has
// moved past the instruction, so a jump or call can replace it.
template <const OPCODE_INFO& I, class Body>
[[gnu::always_inline]] inline void operand_form(auto& c, Body body) {
  const uint16_t pre = read_before_mode<I.mode>(c);
  if (executing(c)) [[likely]] {
    advance_pc<I>(c);
    body(pre);
    add_cycles<I>(c);
  } else if (disassembling(c)) {
    constexpr bool decimal = (I.op == Op::ADC || I.op == Op::ADD || I.op == Op::SUB || I.op == Op::SBC) &&
                             (I.mode == Mode::IMM8 || I.mode == Mode::IMM16);
    disassemble_operand<I, I.mode, decimal>(pre);
  }
}

// Forms without an operand: the text is the mnemonic.
template <const OPCODE_INFO& I, class Body>
[[gnu::always_inline]] inline void inherent_form(auto& c, Body body) {
  if (executing(c)) [[likely]] {
    advance_pc<I>(c);
    body();
    add_cycles<I>(c);
  } else if (disassembling(c)) {
    disassemble_operand<I, Mode::INH, false>(0);
  }
}

// ---- families -------------------------------------------------------------

template <const OPCODE_INFO& I>
[[gnu::always_inline]] inline void alu8(auto& c) {
  operand_form<I>(c, [&](uint16_t pre) __attribute__((always_inline)) {
    uint8_t& acc = accumulator<I.reg>(c);
    const uint8_t a = acc;
    const uint8_t m = read8<I.mode>(c, pre);
    constexpr Op op = I.op;
    if constexpr (op == Op::ADD) {
      const uint8_t r = static_cast<uint8_t>(a + m);
      alu::adc_set_flags(c, r, m, a);
      acc = r;
    } else if constexpr (op == Op::ADC) {
      const uint8_t r = static_cast<uint8_t>(a + m + alu::flag(c.CCR, alu::C_FLAG));
      alu::adc_set_flags(c, r, m, a);
      acc = r;
    } else if constexpr (op == Op::SUB) {
      const uint8_t r = static_cast<uint8_t>(a - m);
      alu::sub_set_flags(c, r, m, a);
      acc = r;
    } else if constexpr (op == Op::SBC) {
      const uint8_t r = static_cast<uint8_t>(a - m - alu::flag(c.CCR, alu::C_FLAG));
      alu::sbc_set_flags(c, r, m, a);
      acc = r;
    } else if constexpr (op == Op::AND) {
      acc = alu::and_perform(c, a, m);
    } else if constexpr (op == Op::ORA) {
      acc = alu::ora_perform(c, a, m);
    } else if constexpr (op == Op::EOR) {
      acc = alu::eor_perform(c, a, m);
    } else if constexpr (op == Op::BIT) {
      alu::bit_perform(c, a, m);
    } else if constexpr (op == Op::CP) {
      alu::cmp_perform(c, a, m);
    } else {
      static_assert(op == Op::LD);
      acc = m;
      alu::lda_set_flags(c, m);
    }
  });
}

template <const OPCODE_INFO& I>
[[gnu::always_inline]] inline void alu16(auto& c) {
  operand_form<I>(c, [&](uint16_t pre) __attribute__((always_inline)) {
    const uint16_t m = read16<I.mode>(c, pre);
    constexpr Op op = I.op;
    constexpr Reg reg = I.reg;
    if constexpr (op == Op::ADD) {
      const uint8_t a = c.ACCA.all;
      const uint16_t r = static_cast<uint16_t>(get_d(c) + m);
      alu::addd_set_flags(c, r, m, a);
      set_d(c, r);
    } else if constexpr (op == Op::SUB) {
      const uint8_t a = c.ACCA.all;
      const uint16_t r = static_cast<uint16_t>(get_d(c) - m);
      alu::subd_set_flags(c, r, m, a);
      set_d(c, r);
    } else if constexpr (op == Op::CP) {
      if constexpr (reg == Reg::D) alu::cpd_perform(c, m);
      else if constexpr (reg == Reg::X) alu::cpx_perform(c, m);
      else alu::cpy_perform(c, m);
    } else {
      static_assert(op == Op::LD);
      if constexpr (reg == Reg::D) set_d(c, m);
      else register16<reg>(c) = m;
      alu::ldd_set_flags(c, m);
    }
  });
}

template <const OPCODE_INFO& I>
[[gnu::always_inline]] inline void store(auto& c) {
  operand_form<I>(c, [&](uint16_t pre) __attribute__((always_inline)) {
    constexpr Reg reg = I.reg;
    if constexpr (reg == Reg::A || reg == Reg::B) {
      const uint8_t v = accumulator<reg>(c);
      wr(c, address<I.mode>(c, pre), v);
      alu::sta_set_flags(c, v);
    } else {
      const uint16_t v = get16<reg>(c);
      write16<I.mode>(c, pre, v);
      if constexpr (reg == Reg::D) alu::std_set_flags(c, v);
      else alu::sts_set_flags(c, v);
    }
  });
}

template <Op O>
[[gnu::always_inline]] inline uint8_t unary_perform(auto& c, uint8_t v) {
  if constexpr (O == Op::NEG) return alu::neg_perform(c, v);
  else if constexpr (O == Op::COM) return alu::com_perform(c, v);
  else if constexpr (O == Op::LSR) return alu::lsr_perform(c, v);
  else if constexpr (O == Op::ROR) return alu::ror_perform(c, v);
  else if constexpr (O == Op::ASR) return alu::asr_perform(c, v);
  else if constexpr (O == Op::ASL) return alu::asl_perform(c, v);
  else if constexpr (O == Op::ROL) return alu::rol_perform(c, v);
  else if constexpr (O == Op::DEC) return alu::dec_perform(c, v);
  else if constexpr (O == Op::INC) return alu::inc_perform(c, v);
  else if constexpr (O == Op::TST) return alu::tst_perform(c, v);
  else return alu::clr_perform(c, v);
}

template <const OPCODE_INFO& I>
[[gnu::always_inline]] inline void unary(auto& c) {
  constexpr Op op = I.op;
  if constexpr (I.mode == Mode::INH) {
    inherent_form<I>(c, [&]() __attribute__((always_inline)) {
      uint8_t& acc = accumulator<I.reg>(c);
      const uint8_t r = unary_perform<op>(c, acc);
      if constexpr (op != Op::TST) acc = r;
    });
  } else {
    operand_form<I>(c, [&](uint16_t pre) __attribute__((always_inline)) {
      const uint16_t e = address<I.mode>(c, pre);
      if constexpr (op == Op::CLR) {
        wr(c, e, alu::clr_perform(c, 0));  // no read
      } else if constexpr (op == Op::TST) {
        alu::tst_perform(c, rd(c, e));  // no write
      } else {
        wr(c, e, unary_perform<op>(c, rd(c, e)));
      }
    });
  }
}

template <Op O>
[[gnu::always_inline]] inline bool condition(auto& regs) {
  const unsigned f = regs.CCR.all;  // (the flags from the byte, as alu::flag reads them)
  const unsigned C = f & 1, V = f >> 1 & 1, Z = f >> 2 & 1, N = f >> 3 & 1;
  if constexpr (O == Op::BRA) return true;
  else if constexpr (O == Op::BRN) return false;
  else if constexpr (O == Op::BHI) return (C | Z) == 0;
  else if constexpr (O == Op::BLS) return (C | Z) == 1;
  else if constexpr (O == Op::BCC) return C == 0;
  else if constexpr (O == Op::BCS) return C == 1;
  else if constexpr (O == Op::BNE) return Z == 0;
  else if constexpr (O == Op::BEQ) return Z == 1;
  else if constexpr (O == Op::BVC) return V == 0;
  else if constexpr (O == Op::BVS) return V == 1;
  else if constexpr (O == Op::BPL) return N == 0;
  else if constexpr (O == Op::BMI) return N == 1;
  else if constexpr (O == Op::BGE) return (N ^ V) == 0;
  else if constexpr (O == Op::BLT) return (N ^ V) == 1;
  else if constexpr (O == Op::BGT) return (Z | (N ^ V)) == 0;
  else return (Z | (N ^ V)) == 1;  // BLE
}

// The offset is the operand byte of the instruction at instruct_mem, in both
// modes, as for every other instruction.
template <const OPCODE_INFO& I>
[[gnu::always_inline]] inline void branch(auto& c) {
  const uint8_t offset = operand(c, 1);
  if (executing(c)) [[likely]] {
    advance_pc<I>(c);
    if (condition<I.op>(c)) branch_by(c, offset);
    add_cycles<I>(c);
  } else if (disassembling(c)) {
    disassemble_branch<I>(offset);
  }
}

template <const OPCODE_INFO& I>
[[gnu::always_inline]] inline void bsr(auto& c) {
  const uint8_t offset = operand(c, 1);
  if (!executing(c)) {
    if (disassembling(c)) disassemble_bsr<I>(offset);
    return;
  }
  advance_pc<I>(c);
  push16(c, c.PC);
  branch_by(c, offset);
  add_cycles<I>(c);
}

template <const OPCODE_INFO& I>
[[gnu::always_inline]] inline void jump(auto& c) {
  operand_form<I>(c, [&](uint16_t pre) __attribute__((always_inline)) {
    const uint16_t target = address<I.mode>(c, pre);
    if constexpr (I.op == Op::JSR) push16(c, c.PC);  // the return address
    c.PC = target;
  });
}

template <Mode M>
[[gnu::always_inline]] inline uint16_t bit_address(auto& c, uint8_t where) {
  if constexpr (M == Mode::DIR) return where;
  else if constexpr (M == Mode::IDX) return static_cast<uint16_t>(where + c.INX);
  else return static_cast<uint16_t>(where + c.INY);
}

// BSET, BCLR: mask (+2), then the address or offset (+1), both before the
// mode test; the direct forms read the address byte again for the write.
template <const OPCODE_INFO& I>
[[gnu::always_inline]] inline void bit_change(auto& c) {
  const uint8_t mask = operand(c, 2);
  const uint8_t where = operand(c, 1);
  if (!executing(c)) {
    if (disassembling(c)) disassemble_bits<I, false>(where, mask);
    return;
  }
  advance_pc<I>(c);
  uint16_t e = bit_address<I.mode>(c, where);
  const uint8_t byte = rd(c, e);
  const uint8_t r = I.op == Op::BSET ? alu::bset_perform(c, byte, mask) : alu::bclr_perform(c, byte, mask);
  if constexpr (I.mode == Mode::DIR) e = operand(c, 1);
  wr(c, e, r);
  add_cycles<I>(c);
}

// BRSET, BRCLR: PC is past the instruction before the offset (+3) and the
// byte are read.
template <const OPCODE_INFO& I>
[[gnu::always_inline]] inline void bit_branch(auto& c) {
  const uint8_t mask = operand(c, 2);
  const uint8_t where = operand(c, 1);
  if (!executing(c)) {
    if (disassembling(c)) disassemble_bits<I, true>(where, mask);
    return;
  }
  advance_pc<I>(c);
  const uint8_t offset = operand(c, 3);
  const uint8_t byte = rd(c, bit_address<I.mode>(c, where));
  if constexpr (I.op == Op::BRSET) alu::brset_perform(c, byte, mask, offset);
  else alu::brclr_perform(c, byte, mask, offset);
  add_cycles<I>(c);
}

[[gnu::always_inline]] inline void idiv_perform(auto& c) {
  const uint16_t d = get_d(c), x = c.INX;
  alu::set_flag(c.CCR, alu::V_FLAG, false);
  if (x == 0) {
    alu::set_flag(c.CCR, alu::C_FLAG, true);
    c.INX = 0xFFFF;
    return;
  }
  alu::set_flag(c.CCR, alu::C_FLAG, false);
  const uint16_t q = static_cast<uint16_t>(d / x);
  c.INX = q;
  set_d(c, static_cast<uint16_t>(d % x));
  alu::set_flag(c.CCR, alu::Z_FLAG, q == 0);
}

[[gnu::always_inline]] inline void fdiv_perform(auto& c) {
  const uint16_t d = get_d(c), x = c.INX;
  alu::set_flag(c.CCR, alu::V_FLAG, x <= d);
  if (x == 0) {
    alu::set_flag(c.CCR, alu::C_FLAG, true);
    c.INX = 0xFFFF;
    return;
  }
  alu::set_flag(c.CCR, alu::C_FLAG, false);
  if (x <= d) {
    c.INX = 0xFFFF;
    alu::set_flag(c.CCR, alu::Z_FLAG, false);
    return;
  }
  const uint32_t n = static_cast<uint32_t>(d) << 16;
  const uint16_t q = static_cast<uint16_t>(n / x);
  c.INX = q;
  set_d(c, static_cast<uint16_t>(n % x));
  alu::set_flag(c.CCR, alu::Z_FLAG, q == 0);
}

template <const OPCODE_INFO& I>
[[gnu::always_inline]] inline void inherent(auto& c) {
  inherent_form<I>(c, [&]() __attribute__((always_inline)) {
    constexpr Op op = I.op;
    constexpr Reg reg = I.reg;
    CCR_REG& ccr = c.CCR;
    if constexpr (op == Op::NOP) {
    } else if constexpr (op == Op::IDIV) {
      idiv_perform(c);
    } else if constexpr (op == Op::FDIV) {
      fdiv_perform(c);
    } else if constexpr (op == Op::LSRD) {
      const uint16_t d = get_d(c);
      set_d(c, d >> 1);
      alu::set_flag(ccr, alu::C_FLAG, d & 1);
      alu::set_flag(ccr, alu::N_FLAG, false);
      alu::set_flag(ccr, alu::Z_FLAG, (d >> 1) == 0);
      alu::set_flag(ccr, alu::V_FLAG, alu::flag(ccr, alu::N_FLAG) ^ alu::flag(ccr, alu::C_FLAG));
    } else if constexpr (op == Op::ASLD) {
      const uint16_t d = get_d(c);
      const uint16_t r = static_cast<uint16_t>(d << 1);
      set_d(c, r);
      alu::set_flag(ccr, alu::C_FLAG, (d & 0x8000) != 0);
      alu::set_flag(ccr, alu::N_FLAG, (r & 0x8000) != 0);
      alu::set_flag(ccr, alu::Z_FLAG, r == 0);
      alu::set_flag(ccr, alu::V_FLAG, alu::flag(ccr, alu::N_FLAG) ^ alu::flag(ccr, alu::C_FLAG));
    } else if constexpr (op == Op::TAP) {
      ask_attention(ATTENTION_STEP);  // I may be cleared
      // X can be cleared by TAP, never set.
      const uint8_t a = c.ACCA.all;
      const uint8_t keep_x = alu::flag(ccr, alu::X_FLAG) ? 0x40 : 0x00;
      ccr.all = static_cast<uint8_t>((a & 0xBF) | (a & keep_x));
    } else if constexpr (op == Op::TPA) {
      c.ACCA.all = ccr.all;
    } else if constexpr (op == Op::CLV) {
      alu::set_flag(ccr, alu::V_FLAG, false);
    } else if constexpr (op == Op::SEV) {
      alu::set_flag(ccr, alu::V_FLAG, true);
    } else if constexpr (op == Op::CLC) {
      alu::set_flag(ccr, alu::C_FLAG, false);
    } else if constexpr (op == Op::SEC) {
      alu::set_flag(ccr, alu::C_FLAG, true);
    } else if constexpr (op == Op::CLI) {
      alu::set_flag(ccr, alu::I_FLAG, false);
      ask_attention(ATTENTION_STEP);
    } else if constexpr (op == Op::SEI) {
      alu::set_flag(ccr, alu::I_FLAG, true);
    } else if constexpr (op == Op::SBA) {
      const uint8_t a = c.ACCA.all, b = c.ACCB.all;
      const uint8_t r = static_cast<uint8_t>(a - b);
      alu::sub_set_flags(c, r, b, a);
      c.ACCA.all = r;
    } else if constexpr (op == Op::CBA) {
      alu::cmp_perform(c, c.ACCA.all, c.ACCB.all);
    } else if constexpr (op == Op::TAB) {
      c.ACCB.all = c.ACCA.all;
      alu::lda_set_flags(c, c.ACCB.all);
    } else if constexpr (op == Op::TBA) {
      c.ACCA.all = c.ACCB.all;
      alu::lda_set_flags(c, c.ACCA.all);
    } else if constexpr (op == Op::DAA) {
      alu::daa_perform(c);
    } else if constexpr (op == Op::ABA) {
      const uint8_t a = c.ACCA.all, b = c.ACCB.all;
      const uint8_t r = static_cast<uint8_t>(a + b);
      alu::adc_set_flags(c, r, b, a);
      c.ACCA.all = r;
    } else if constexpr (op == Op::INS) {
      ++c.SP;
    } else if constexpr (op == Op::DES) {
      --c.SP;
    } else if constexpr (op == Op::INR) {
      alu::set_flag(ccr, alu::Z_FLAG, ++register16<reg>(c) == 0);
    } else if constexpr (op == Op::DER) {
      alu::set_flag(ccr, alu::Z_FLAG, --register16<reg>(c) == 0);
    } else if constexpr (op == Op::TSR) {
      register16<reg>(c) = static_cast<uint16_t>(c.SP + 1);
    } else if constexpr (op == Op::TRS) {
      c.SP = static_cast<uint16_t>(register16<reg>(c) - 1);
    } else if constexpr (op == Op::PUL) {
      if constexpr (reg == Reg::A || reg == Reg::B) accumulator<reg>(c) = pull8(c);
      else register16<reg>(c) = pull16(c);
    } else if constexpr (op == Op::PSH) {
      if constexpr (reg == Reg::A || reg == Reg::B) push8(c, accumulator<reg>(c));
      else push16(c, register16<reg>(c));
    } else if constexpr (op == Op::ABR) {
      register16<reg>(c) = static_cast<uint16_t>(register16<reg>(c) + c.ACCB.all);
    } else if constexpr (op == Op::XGD) {
      const uint16_t d = get_d(c);
      set_d(c, register16<reg>(c));
      register16<reg>(c) = d;
    } else if constexpr (op == Op::MUL) {
      const uint16_t p = static_cast<uint16_t>(c.ACCA.all * c.ACCB.all);
      set_d(c, p);
      alu::set_flag(ccr, alu::C_FLAG, (p >> 7) & 1);
    } else if constexpr (op == Op::RTS) {
      c.PC = pull16(c);
    } else if constexpr (op == Op::RTI) {
      // The reverse of the interrupt frame; X can be cleared, never set.
      ask_attention(ATTENTION_STEP);  // I may be cleared
      const bool x_was_clear = !alu::flag(ccr, alu::X_FLAG);
      const uint16_t sp = c.SP;
      if (plain_memory(static_cast<uint16_t>(sp + 1), 9)) {
        // Nine bytes whose reads have no side effect: taken straight away.
        auto at = [&](int i) { return image_of(c)[static_cast<uint16_t>(sp + i)]; };
        ccr.all = at(1);
        c.ACCB.all = at(2);
        c.ACCA.all = at(3);
        c.INX = word(at(4), at(5));
        c.INY = word(at(6), at(7));
        c.PC = word(at(8), at(9));
        c.SP = static_cast<uint16_t>(sp + 9);
      } else {
        ccr.all = pull8(c);
        c.ACCB.all = pull8(c);
        c.ACCA.all = pull8(c);
        c.INX = pull16(c);
        c.INY = pull16(c);
        c.PC = pull16(c);
      }
      if (x_was_clear) alu::set_flag(ccr, alu::X_FLAG, false);
    } else if constexpr (op == Op::WAI) {
      halt.waiting_for_interrupt = 1;  // the interrupt system stacks and vectors
      ask_attention(ATTENTION_STEP);
    } else if constexpr (op == Op::SWI) {
      interrupt_flags.software_interrupt = 1;  // stacked at the end of the step
      ask_attention(ATTENTION_STEP);
    } else {
      static_assert(op == Op::STOP);
      if (!alu::flag(ccr, alu::S_FLAG)) {
        ask_attention(ATTENTION_STEP);
        halt.stop_processing_flag = 1;  // with S set: a no-operation
        if constexpr (!IS_CURRENT(c)) put_back(c);
        peripherals_due_now();  // the peripheral clock halts with this step
      }
    }
  });
}

template <const OPCODE_INFO& I>
[[gnu::always_inline]] inline void handle(auto& c) {
  constexpr Op op = I.op;
  constexpr Reg reg = I.reg;
  if constexpr (op <= Op::CP || op == Op::LD) {
    if constexpr (reg == Reg::A || reg == Reg::B) alu8<I>(c);
    else alu16<I>(c);
  } else if constexpr (op == Op::ST) {
    store<I>(c);
  } else if constexpr (op >= Op::NEG && op <= Op::CLR) {
    unary<I>(c);
  } else if constexpr (op >= Op::BRA && op <= Op::BLE) {
    branch<I>(c);
  } else if constexpr (op == Op::BSR) {
    bsr<I>(c);
  } else if constexpr (op == Op::JMP || op == Op::JSR) {
    jump<I>(c);
  } else if constexpr (op == Op::BSET || op == Op::BCLR) {
    bit_change<I>(c);
  } else if constexpr (op == Op::BRSET || op == Op::BRCLR) {
    bit_branch<I>(c);
  } else {
    inherent<I>(c);
  }
}

}  // namespace

// The named handlers, one line each.
#define OP(page, code, name, mnem, mode, bytes, cycles, op, reg) \
  void name() { handle<info_##name>(current); }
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

StepStart step_start;
uint8_t run_stops[0x10000];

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

// Whether the interrupt test after a step would return at once: nothing
// unmaskable pending, and I set or no maskable source flagged and enabled
// (interrupts_after_step). Only a step that asks for the run's attention
// can change that (CLI, TAP, RTI, SWI, WAI, STOP, a trap, a register write,
// an update of the peripherals).
[[maybe_unused]] inline bool interrupts_quiet() {
  const uint16_t f = std::bit_cast<uint16_t>(interrupt_flags);
  if (f & UNMASKABLE_INTERRUPTS) return false;
  return current.CCR.I || (!(f & FLAGGED_MASKABLE_INTERRUPTS) && timer_interrupts == 0);
}

// The cycles from `start` on before which a step that asks for no attention
// needs none of the checks after it: the cycle budget, the peripherals'
// next update; none while an interrupt may be taken or, with EventsEnd,
// one of the run's end events is raised.
template <bool EventsEnd>
inline uint32_t quiet_cycles(uint32_t start, uint32_t max_cycles, const EVENT_FLAGS& end_events) {
  if (!interrupts_quiet()) return 0;
  if (EventsEnd && event_raised_of(end_events)) return 0;
  const uint32_t now = static_cast<uint32_t>(current.CYCLES - start);
  const uint32_t since = static_cast<uint32_t>(current.CYCLES - peripheral_clock.from);
  if (since >= peripheral_clock.span) return now;
  const uint64_t due = uint64_t{now} + (peripheral_clock.span - since);
  return static_cast<uint32_t>(std::min<uint64_t>(due, max_cycles));
}


// The steps of a stretch as threaded code: every opcode of the four pages
// has a label of its own, whose standard handler runs inline, and every
// label ends with the checks after its step and a jump of its own to the
// label of the next opcode. The processor predicts an indirect jump from its
// address and its history; with one jump per opcode, the jump after DEX
// learns that BNE follows, and the loops of a program become as predictable
// to it as they are. A table entry replaced (as the tests do) is called
// instead, and asks for the run's attention, since such a handler may have
// done anything a step can do (changed the dispatcher's mode, raised a
// trap); so are the opcodes without an instruction. Only a handler called
// through its table can change the dispatcher's mode, so a standard handler
// here always executes.
//
// What its steps look at lies at fixed places (run_stops, step_start,
// quiet_until), and whatever calls out does so from a label
// shared by all the opcodes (checks, stops_here), never from each label: a
// call site in every label makes the compiler keep the loop's values where
// calls leave them, in memory, and every step then takes half as long again
// (measured). EventsEnd and Listed (the code window's runs) change only
// what those shared labels do; without a listing a stop goes straight out.
template <bool EventsEnd, bool Listed>
StretchDone stretch(const Stretch& s) {
  StretchDone done;
  if (step_halted() | sci_active | (dispatch.instruct_flag != EXECUTE)) return done;

  // The labels of each page, by opcode: a standard handler's own, or the
  // call through its table when the table holds another. Filled again
  // whenever the tables have been stored into since.
  static const void* page1[256];
  static const void* page18[256];
  static const void* page1A[256];
  static const void* pageCD[256];
  static bool labels_filled = false;
  static uint32_t labels_stamp = 0;
  if (!labels_filled || labels_stamp != handler_tables_stamp) [[unlikely]] {
    for (int i = 0; i < 256; ++i) {
      page1[i] = &&other_1;
      page18[i] = &&other_18;
      page1A[i] = &&other_1A;
      pageCD[i] = &&other_CD;
    }
    page1[0x18] = &&prefix_18;
    page1[0x1A] = &&prefix_1A;
    page1[0xCD] = &&prefix_CD;
#define OP(page, code, name, mnem, mode, bytes, cycles, op, reg) OP_##page(code, name)
#define STANDARD(labels, table, code, name) \
  if (table.entry[code] == static_cast<HANDLER>(::name)) labels[code] = &&op_##name;
#define OP_P1(code, name) STANDARD(page1, instructions, code, name)
#define OP_P18(code, name) STANDARD(page18, instructions_18, code, name)
#define OP_P1A(code, name) STANDARD(page1A, instructions_1A, code, name)
#define OP_PCD(code, name) STANDARD(pageCD, instructions_CD, code, name)
#include "core/opcodes.def"
#undef OP
#undef STANDARD
#undef OP_P1
#undef OP_P18
#undef OP_P1A
#undef OP_PCD
    labels_filled = true;
    labels_stamp = handler_tables_stamp;
  }

  run_attention = 0;
  const uint32_t start = current.CYCLES;
  const uint64_t max_steps = s.max_steps;
  const uint32_t max_cycles = s.max_cycles;
  bool (*const listed)(uint16_t) = s.listed;
  const EVENT_FLAGS end_events = s.end_events;
  uint64_t n = 0;
  // The cycle count at which the quiet cycles end (at most 2^31 on), for
  // quiet_until. Every step a stretch runs inline takes at least two cycles,
  // so a quiet end no further on than twice the steps left also ends the
  // steps in time: the steps within it need no count of their own. Never
  // past 2^32 - 64, so that a step that reaches it cannot wrap; from there
  // on every step is checked (0), the one across the wrap of CYCLES too.
  auto quiet_end_at = [&](uint32_t now) -> uint32_t {
    constexpr uint64_t LAST_QUIET_END = (uint64_t{1} << 32) - 64;
    if (now >= LAST_QUIET_END) return 0;
    const uint32_t elapsed = now - start;
    const uint32_t quiet_from_start = quiet_cycles<EventsEnd>(start, max_cycles, end_events);
    const uint32_t quiet = quiet_from_start > elapsed ? quiet_from_start - elapsed : 0;
    const uint64_t steps_left = max_steps - n;
    const uint64_t end = uint64_t{now} + std::min<uint64_t>(quiet, 2 * steps_left);
    return static_cast<uint32_t>(std::min(end, LAST_QUIET_END));
  };
  quiet_until = quiet_end_at(start);
  uint8_t op;
  // The registers, in the loop's own copy; `current` gets them back
  // before anything else runs.
  Registers c;
  c.image = emul_ptr;
  take(c);

#define OP(page, code, name, mnem, mode, bytes, cycles, op, reg) \
  static_assert(cycles >= 2, "the quiet end counts two cycles a step at least");
#include "core/opcodes.def"
#undef OP

// The start of a step at the PC: where the run keeps it, then the jump to
// its opcode's label. `site` names the jump, so that no two are merged.
#define BEGIN_STEP(site)                                  \
  c.start_pc = c.at = c.PC;                               \
  c.start_cycles = c.CYCLES;                              \
  asm volatile("# step after " #site);                    \
  goto* page1[c.image[c.PC]];

// The run's own stops before the next step (the count of steps is the
// quiet end's, but after the checks).
#define BEFORE_NEXT_STEP()                   \
  if (run_stops[c.PC]) [[unlikely]] {         \
    if constexpr (Listed) goto stops_here;    \
    goto out;                                 \
  }

// After a step: one test for a step that asked for nothing within the quiet
// cycles, then the run's own stops, then the next step.
#define END_STEP(site)                                                                              \
  ++n;                                                                                              \
  if (c.CYCLES >= quiet_until) [[unlikely]] goto checks;                                             \
  BEFORE_NEXT_STEP()                                                                                \
  BEGIN_STEP(site)

// A call through a table, on `current`.
#define CALL_OUT(call) \
  put_back(c);         \
  call;                \
  take(c);            \
  ask_attention(ATTENTION_RUN);

  BEGIN_STEP(entry)

// Every opcode's label, on whichever page.
#define OP(page, code, name, mnem, mode, bytes, cycles, op, reg) \
  op_##name:                                                    \
  handle<info_##name>(c);                                       \
  END_STEP(name)
#include "core/opcodes.def"
#undef OP

// A prefix: the opcode after it, on its page.
#define PREFIX(prefix, labels)            \
  prefix_##prefix:                        \
  op = c.image[++c.at];                  \
  asm volatile("# page " #prefix);        \
  goto* labels[op];
  PREFIX(18, page18)
  PREFIX(1A, page1A)
  PREFIX(CD, pageCD)
#undef PREFIX

// An opcode without a standard handler: whatever its table holds (the
// tables of pages $1A and $CD end at $EF).
other_1:
  CALL_OUT(instructions[c.image[c.PC]]())
  END_STEP(other_1)
other_18:
  CALL_OUT(instructions_18[c.image[c.at]]())
  END_STEP(other_18)
other_1A:
  op = c.image[c.at];
  CALL_OUT((op < 0xF0 ? instructions_1A[op] : unknown)())
  END_STEP(other_1A)
other_CD:
  op = c.image[c.at];
  CALL_OUT((op < 0xF0 ? instructions_CD[op] : unknown)())
  END_STEP(other_CD)

// A stop before the next step, unless the run's listing lets it go on
// (one call site for all the labels: a call in each would cost every step).
stops_here: __attribute__((unused));  // (reached with Listed only)
  put_back(c);
  if (!listed(c.PC)) goto finished;
  take(c);
  BEGIN_STEP(stops_here)

// The checks after the step, on `current`; the stretch goes on unless the
// run has something to look at or the next step is no plain one.
checks:
  put_back(c);
  if (!finish_step(c.start_cycles)) goto finished;
  if ((run_attention & ATTENTION_RUN) | step_halted() | sci_active) goto finished;
  if (EventsEnd && event_raised_of(end_events)) goto finished;
  if (static_cast<uint32_t>(current.CYCLES - start) >= max_cycles) goto finished;
  run_attention = 0;
  quiet_until = quiet_end_at(current.CYCLES);
  take(c);
  if (n >= max_steps) [[unlikely]] goto out;
  BEFORE_NEXT_STEP()
  BEGIN_STEP(checks)

out:
  put_back(c);
finished:
  done.steps = n;
  done.cycles = static_cast<uint32_t>(current.CYCLES - start);
  return done;
#undef BEGIN_STEP
#undef BEFORE_NEXT_STEP
#undef END_STEP
#undef CALL_OUT
}

}  // namespace

StretchDone execute_stretch(const Stretch& s) {
#ifdef ZORBU_NO_STRETCHES
  // The fuzzing build runs no stretch: none of its targets runs one, and the
  // threaded loop, instrumented for coverage and the sanitizers, keeps the
  // compiler busy for many minutes. A stretch of no steps leaves a run to
  // step as ever.
  (void)s;
  return {};
#else
  // (The first step is the caller's to check: its stop address was looked
  // at after the step before, its cycles before the call.)
  if (s.listed) return stretch<true, true>(s);  // (the code window's listing ends on events too)
  return any_event_flag(s.end_events) ? stretch<true, false>(s) : stretch<false, false>(s);
#endif
}
