// The code window's buffer: disassembly lines in listing or trace order, and
// the disassembly of an instruction into one of its lines.
#pragma once
#include <cstdint>

#include "core/cpu.h"

constexpr int CODE_LINES = 1771;
constexpr int CODE_LINE_SIZE = DISASSEMBLY_SIZE;  // 29 characters and the terminator

struct CODE_BUFFER {
  char (*code_array)[CODE_LINE_SIZE] = nullptr;  // CODE_LINES lines
  uint16_t* code_map = nullptr;                  // address of each line
  int16_t code_position = -1;                    // current line, -1 = empty
  int16_t code_top = 0;                          // first line shown
  uint16_t instruct_loc = 0;                     // the line the last disassembly went to
};
extern CODE_BUFFER code_buffer;

// Allocates the buffer once, then every line empty ("" at $0000), the first
// line on top and none current.
void code_buffer_setup();
// Every line's text empty and address $FFFF; code_top 0, code_position -1.
void clear_code_buffer();

// The length in bytes (a prefix included) of the instruction at `address`,
// from its opcode's row of the opcode table; an opcode without one counts as
// its own bytes: 1, or 2 with a prefix. Reads the image only.
int instruction_length(uint16_t address);

// The instruction at `address` disassembled into `text` (CODE_LINE_SIZE
// bytes), for a line that is drawn and not kept: true. When reading the
// instruction's bytes would have a side effect (the register block, missing
// memory: memory/access.h plain_memory) nothing is read, `text` stays as it
// was, and the answer is false. The code buffer and the dispatcher's mode,
// position and line are left as they were.
bool disassemble_aside(uint16_t address, char* text);

// The instruction at `address` disassembled into line `line`: the line's
// address and text (a line past the buffer gets neither), and the
// dispatcher's mode and position as the disassembly leaves them.
inline void disassemble_into(uint16_t address, int line) {
  dispatch.instruct_flag = DISASSEMBLE;
  dispatch.instruct_mem = address;
  code_buffer.instruct_loc = static_cast<uint16_t>(line);
  if (line >= 0 && line < CODE_LINES) {
    code_buffer.code_map[line] = address;
    dispatch.instruct_text = code_buffer.code_array[line];
  } else {
    dispatch.instruct_text = nullptr;
  }
  call_instruction();
}
