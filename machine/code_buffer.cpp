/*
 * Owns the global line buffer and turns instructions into text through the shared dispatcher
 * state. Both arrays must exist before any line is cleared or written, so code_buffer_setup comes
 * first. disassemble_aside first measures the instruction from the opcode table, then borrows the
 * dispatcher for one call and puts it back.
 */
#include "machine/code_buffer.h"

#include <cstring>
#include <new>

#include "core/instructions.h"
#include "memory/access.h"
#include "memory/warnings.h"

CODE_BUFFER code_buffer;

void code_buffer_setup() {
  if (!code_buffer.code_array) code_buffer.code_array = new (std::nothrow) char[CODE_LINES][CODE_LINE_SIZE];
  if (!code_buffer.code_map) code_buffer.code_map = new (std::nothrow) uint16_t[CODE_LINES];
  // The nothrow allocations give null on failure, which is caught here before the memsets would
  // write through it. A second call keeps the arrays and only resets their contents.
  if (!code_buffer.code_array || !code_buffer.code_map) fatal_error(1);
  std::memset(code_buffer.code_array, 0, sizeof(char) * CODE_LINES * CODE_LINE_SIZE);
  std::memset(code_buffer.code_map, 0, sizeof(uint16_t) * CODE_LINES);
  code_buffer.code_top = 0;
  code_buffer.code_position = -1;
  code_buffer.instruct_loc = 0;
}

void clear_code_buffer() {
  for (int i = 0; i < CODE_LINES; ++i) {
    // Ending the line at its first character is enough to empty it; the old characters after that
    // stay.
    code_buffer.code_array[i][0] = '\0';
    code_buffer.code_map[i] = 0xFFFF;
  }
  code_buffer.code_top = 0;
  code_buffer.code_position = -1;
}

namespace {

// Lengths by page (P1, P18, P1A, PCD) and opcode; 0 where no row is.
struct Lengths {
  uint8_t bytes[4][256] = {};
  Lengths() {
    for (int i = 0; i < opcode_count; ++i) {
      const OPCODE_INFO& info = opcode_table[i];
      bytes[page_index(info.page)][info.opcode] = info.bytes;
    }
  }
  static int page_index(uint8_t page) {
    switch (page) {
      case P18: return 1;
      case P1A: return 2;
      case PCD: return 3;
      default: return 0;
    }
  }
};

}  // namespace

int instruction_length(uint16_t address) {
  // Built from the opcode table on the first call, then reused.
  static const Lengths lengths;
  const uint8_t first = emul_ptr[address];
  const int page = Lengths::page_index(first);
  if (page == 0) {
    const int n = lengths.bytes[0][first];
    return n ? n : 1;
  }
  // The cast wraps the address, so a prefix at $FFFF takes its opcode from $0000 and not from
  // beyond the image.
  const int n = lengths.bytes[page][emul_ptr[static_cast<uint16_t>(address + 1)]];
  return n ? n : 2;
}

bool disassemble_aside(uint16_t address, char* text) {
  if (!plain_memory(address, instruction_length(address))) return false;
  // call_instruction works on the global dispatcher, so the whole of it is saved and restored.
  const DISPATCH saved = dispatch;
  dispatch.instruct_flag = DISASSEMBLE;
  dispatch.instruct_mem = address;
  dispatch.instruct_text = text;
  call_instruction();
  dispatch = saved;
  return true;
}
