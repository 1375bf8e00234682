// The instruction handlers of the four opcode pages and the description of
// each opcode (core/opcodes.def).
#pragma once
#include <cstdint>

#include "core/cpu.h"

enum class Mode : uint8_t { INH, IMM8, IMM16, DIR, EXT, IDX, IDY, REL };

enum class Op : uint8_t {
  // 8-bit and 16-bit arithmetic, logic, loads and stores
  ADC, ADD, SUB, SBC, AND, ORA, EOR, BIT, CP, LD, ST,
  // unary
  NEG, COM, LSR, ROR, ASR, ASL, ROL, DEC, INC, TST, CLR,
  // branches
  BRA, BRN, BHI, BLS, BCC, BCS, BNE, BEQ, BVC, BVS, BPL, BMI, BGE, BLT, BGT, BLE,
  // jumps and bit operations
  BSR, JMP, JSR, RTS, BSET, BCLR, BRSET, BRCLR,
  // inherent; INR/DER/TSR/TRS/PUL/PSH/ABR/XGD take the register column
  NOP, IDIV, FDIV, LSRD, ASLD, TAP, TPA, CLV, SEV, CLC, SEC, CLI, SEI, SBA, CBA,
  TAB, TBA, DAA, ABA, INS, DES, RTI, MUL, WAI, SWI, STOP,
  INR, DER, TSR, TRS, PUL, PSH, ABR, XGD,
};

enum class Reg : uint8_t { NONE, A, B, D, X, Y, S, M };

enum : uint8_t { P1 = 0x00, P18 = 0x18, P1A = 0x1A, PCD = 0xCD };

struct OPCODE_INFO {
  uint8_t page;  // P1 (no prefix), P18, P1A, PCD
  uint8_t opcode;
  const char* mnemonic;
  Mode mode;
  uint8_t bytes;  // prefix included
  uint8_t cycles;
  Op op;
  Reg reg;
  HANDLER handler;
  const char* handler_name;
};

#define OP(page, code, name, mnem, mode, bytes, cycles, op, reg) void name();
#include "core/opcodes.def"
#undef OP

// Every row of core/opcodes.def, in page and opcode order.
extern const OPCODE_INFO opcode_table[];
extern const int opcode_count;

// The row of an opcode, or nullptr when the page does not define it. A
// search, for tools and tests; the dispatcher never uses it.
const OPCODE_INFO* find_opcode(uint8_t page, uint8_t opcode);
