// A handful of stand-in instructions for the run and buffer tests: each does
// one thing a run must react to, so a stop can be traced to its cause
// whatever the real instruction set does. They replace opcodes $01 to $05 of
// page 1 after the fixture's reset.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "core/cpu.h"
#include "memory/access.h"
#include "memory/memory.h"
#include "memory/warnings.h"
#include "periph/interrupts.h"
#include "machine/code_buffer.h"
#include "machine/sim_flags.h"
#include "term/console.h"

namespace test_ops {

enum : uint8_t {
  OP_NOP = 0x01,    // 1 byte, 2 cycles
  OP_STORE = 0x02,  // 2 bytes: writes ACCA through memwrite to the address in the next byte
  OP_WARN = 0x03,   // 1 byte: raises warning 2
  OP_IRQ = 0x04,    // 1 byte: marks an interrupt as taken
  OP_SELF = 0x05,   // 1 byte: branches to itself
};

// What the run looked like while each instruction executed.
struct Seen {
  std::string status;  // columns 60..70 of row 24
  std::string pc;      // the registers window's PC field, columns 5..9 of row 16
  bool in_run;
};
inline std::vector<Seen> seen;

inline void record() {
  auto cells = [](int col, int row, int n) {
    std::string s;
    for (int c = col; c < col + n; ++c) s += static_cast<char>(get_cell(c, row).ch);
    return s;
  };
  seen.push_back(Seen{cells(60, 24, 11), cells(5, 16, 5), sim_flags.fast_run_in_progress != 0});
}

inline void text(const char* t) {
  if (dispatch.instruct_text) std::snprintf(dispatch.instruct_text, CODE_LINE_SIZE, "%s", t);
}

inline void finish(int length, int cycles) {
  current.PC = static_cast<uint16_t>(current.PC + length);
  current.CYCLES += static_cast<uint32_t>(cycles);
}

inline void op_nop() {
  if (dispatch.instruct_flag == DISASSEMBLE) return text("NOP");
  if (dispatch.instruct_flag != EXECUTE) return;
  record();
  finish(1, 2);
}
inline void op_store() {
  if (dispatch.instruct_flag == DISASSEMBLE) return text("STORE");
  if (dispatch.instruct_flag != EXECUTE) return;
  record();
  memwrite(emul_ptr[static_cast<uint16_t>(dispatch.instruct_mem + 1)], current.ACCA.all);
  finish(2, 3);
}
inline void op_warn() {
  if (dispatch.instruct_flag == DISASSEMBLE) return text("WARN");
  if (dispatch.instruct_flag != EXECUTE) return;
  record();
  raise_warning(2);
  finish(1, 2);
}
inline void op_irq() {
  if (dispatch.instruct_flag == DISASSEMBLE) return text("IRQ");
  if (dispatch.instruct_flag != EXECUTE) return;
  record();
  events.interrupt_occurred = TRUE;
  finish(1, 2);
}
inline void op_self() {
  if (dispatch.instruct_flag == DISASSEMBLE) return text("SELF");
  if (dispatch.instruct_flag != EXECUTE) return;
  record();
  finish(0, 3);
}

inline void install() {
  instructions[OP_NOP] = op_nop;
  instructions[OP_STORE] = op_store;
  instructions[OP_WARN] = op_warn;
  instructions[OP_IRQ] = op_irq;
  instructions[OP_SELF] = op_self;
  seen.clear();
}

// Bytes into the image from `address` on.
inline void put(uint16_t address, std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) emul_ptr[address++] = b;
}

}  // namespace test_ops
