/*
 * Makes the trace's text in two halves around a step. decode_for_trace works at the current PC, so
 * it comes before the instruction runs; format_trace_line reads the registers as they are when
 * called, so it comes after, and is handed the earlier cycle count and PC.
 */
#include "runner/runner_trace.h"

#include <algorithm>
#include <cstring>

#include "core/cpu.h"
#include "core/format.h"
#include "core/step.h"
#include "memory/memory.h"
#include "memory/warnings.h"
#include "machine/code_buffer.h"
#include "machine/kept_texts.h"
#include "runner/runner_warnings.h"

namespace {

// Muting is not enough to hide these reads: runner_warning sets error_occurred before it looks at
// `muted`, so the flag is saved and put back.
void disassemble_at_pc() {
  const BOOLEAN error_before = events.error_occurred;
  warning_state.muted = true;
  disassemble_into(current.PC, TRACE_CODE_LINE);
  warning_state.muted = false;
  events.error_occurred = error_before;
}

// "%10u"
inline char* right_aligned_decimal(char* p, uint32_t v) {
  // Ten digits hold the largest 32-bit value, 4294967295. They are collected lowest first and
  // copied out backwards: 42 is stored as '2', '4' and written as eight spaces and "42".
  char digits[10];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  for (int i = n; i < 10; ++i) *p++ = ' ';
  while (n > 0) *p++ = digits[--n];
  return p;
}

}  // namespace

void decode_for_trace() {
  const uint16_t pc = current.PC;
  if (write_kept_text(pc, code_buffer.code_array[TRACE_CODE_LINE])) {
    // What the disassembly would leave besides the text: the line's address
    // and the dispatcher's mode and position (past a prefix).
    code_buffer.code_map[TRACE_CODE_LINE] = pc;
    dispatch.instruct_flag = DISASSEMBLE;
    dispatch.instruct_mem = opcode_address(pc);
    code_buffer.instruct_loc = TRACE_CODE_LINE;
    return;
  }
  disassemble_at_pc();
  keep_text(pc, code_buffer.code_array[TRACE_CODE_LINE]);
}

int format_trace_line(char* out, uint32_t cycles_before, uint16_t pc, const char* text) {
  const size_t length = strnlen(text, CODE_LINE_SIZE);
  if (length >= CODE_LINE_SIZE) {
    // Not a text of the code buffer: the C library's formatting, cut to the line.
    const int n = std::snprintf(out, TRACE_LINE_SIZE,
                                "%10u  $%4.4X %-29s  A=%02X B=%02X X=%04X Y=%04X SP=%04X CCR=%02X", cycles_before, pc,
                                text, current.ACCA.all, current.ACCB.all, current.INX, current.INY, current.SP,
                                current.CCR.all);
    // snprintf returns the length it wanted, which may exceed the buffer, or a negative value on
    // error. The cap of 126 leaves TraceWriter::line room for its newline.
    return std::clamp(n, 0, static_cast<int>(TRACE_LINE_SIZE) - 2);
  }
  LineText t(right_aligned_decimal(out, cycles_before));
  t.lit("  $").hex4(pc).ch(' ');
  char* q = t.end();
  std::memcpy(q, text, length);
  // The length is below CODE_LINE_SIZE here, so the padding count cannot wrap below zero.
  std::memset(q + length, ' ', CODE_LINE_SIZE - 1 - length);  // "%-29s"
  LineText u(q + CODE_LINE_SIZE - 1);
  u.lit("  A=").hex2(current.ACCA.all).lit(" B=").hex2(current.ACCB.all);
  u.lit(" X=").hex4(current.INX).lit(" Y=").hex4(current.INY);
  u.lit(" SP=").hex4(current.SP).lit(" CCR=").hex2(current.CCR.all);
  return static_cast<int>(u.end() - out);
}
