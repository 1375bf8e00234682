// The simulated MC68HC11 register set, the four opcode dispatch tables and
// the dispatcher that handles one instruction per call.
#pragma once
#include <cstdint>

#include "core/types.h"

// Condition code register: C is bit 0 ... S is bit 7. The instruction
// handlers read and set it through `all` only (alu::flag, alu::set_flag):
// a bit-field stored into a run loop's copy keeps that copy out of the
// processor's registers.
union CCR_REG {
  uint8_t all;
  struct {
    uint8_t C : 1, V : 1, Z : 1, N : 1, I : 1, H : 1, X : 1, S : 1;
  };
};

struct CURRENT {
  uint16_t inithi;  // internal RAM base; read by nothing
  uint16_t initlo;  // register block base, always $1000
  uint16_t PC;
  uint16_t SP;
  CCR_REG CCR;
  BYTE_SPLIT ACCA;
  BYTE_SPLIT ACCB;
  uint16_t INX;
  uint16_t INY;
  uint32_t CYCLES;  // E-clock cycles, wraps modulo 2^32
  uint32_t us;      // elapsed microseconds, recomputed after every step
};

extern CURRENT current;

// Mode and position of the next dispatcher call.
struct DISPATCH {
  uint8_t instruct_flag = 0;       // 0 disassemble, 1 execute, other: handlers do nothing
  uint16_t instruct_mem = 0;       // address of the instruction (advanced past a prefix)
  char* instruct_text = nullptr;   // line receiving the text (DISASSEMBLY_SIZE bytes), or nullptr
};
extern DISPATCH dispatch;

// A disassembly's text: at most 29 characters and the terminator.
constexpr int DISASSEMBLY_SIZE = 30;

enum : uint8_t { DISASSEMBLE = 0, EXECUTE = 1 };

typedef void (*HANDLER)();

// Counts every store into the four tables, so that a run loop that runs
// the standard handlers inline knows when to look at the tables again.
extern uint32_t handler_tables_stamp;

// A dispatch table: a HANDLER by opcode, read, called and stored as an
// array of them.
template <unsigned N>
struct HANDLER_TABLE {
  HANDLER entry[N];
  struct Slot {
    HANDLER& handler;
    operator HANDLER() const { return handler; }
    Slot& operator=(HANDLER h) {
      handler = h;
      ++handler_tables_stamp;
      return *this;
    }
    void operator()() const { handler(); }
  };
  Slot operator[](unsigned opcode) { return Slot{entry[opcode]}; }
  HANDLER operator[](unsigned opcode) const { return entry[opcode]; }
  // Read only, so that every store goes through a Slot.
  const HANDLER* begin() const { return entry; }
  const HANDLER* end() const { return entry + N; }
};

extern HANDLER_TABLE<256> instructions;
extern HANDLER_TABLE<256> instructions_18;
extern HANDLER_TABLE<240> instructions_1A;
extern HANDLER_TABLE<240> instructions_CD;

// Fills the four tables: unknown everywhere, then every defined opcode.
void insetup();
// Handles the instruction at instruct_mem in the mode of instruct_flag; in
// execute mode also advances time, the peripherals and the interrupts.
void call_instruction();
// Handler of every opcode without an instruction.
void unknown();

// Stores the handlers of every defined opcode into the four tables.
// Provided by the instruction set (core/instructions.cpp).
void install_instruction_handlers();

// us from CYCLES for the given crystal code (1 = 4 MHz, 2 = 8 MHz, 3 = 0.477 us
// per cycle); any other code keeps `previous`.
uint32_t cycles_to_us(uint32_t cycles, uint8_t crystal_freq, uint32_t previous);
