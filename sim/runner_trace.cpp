#include "sim/runner_trace.h"

#include <algorithm>
#include <cstring>

#include "core/cpu.h"
#include "core/format.h"
#include "core/step.h"
#include "memory/access.h"
#include "memory/memory.h"
#include "memory/warnings.h"
#include "periph/interrupts.h"
#include "sim/code_buffer.h"
#include "sim/runner_warnings.h"

namespace {

// The longest instruction: a prefix, the opcode and three operand bytes.
constexpr int LONGEST_INSTRUCTION = 5;

// Texts by address, one slot per address modulo the table's size. A slot
// holds the instruction's bytes as they were when its text was made; it is
// filled only for an instruction whose bytes all lie in RAM, ROM or EEPROM
// outside the register block, where the reads of the disassembly have no
// side effect (no warning, no register action), so that the same bytes at
// the same address always give the same text.
constexpr unsigned TRACE_TEXT_SLOTS = 4096;
struct TraceText {
  uint64_t bytes;  // the five bytes from the address; bit 63 set while the slot is empty
  uint16_t address;
  char text[CODE_LINE_SIZE];
};
TraceText trace_texts[TRACE_TEXT_SLOTS];
constexpr uint64_t EMPTY_SLOT = uint64_t{1} << 63;

// The five bytes from `address`, read straight from the image; only for an
// address whose eight bytes lie inside it.
inline uint64_t bytes_at(uint16_t address) {
  uint64_t v;
  std::memcpy(&v, emul_ptr + address, sizeof v);
  return v & ((uint64_t{1} << (8 * LONGEST_INSTRUCTION)) - 1);
}
constexpr uint16_t LAST_KEPT_ADDRESS = 0x10000 - sizeof(uint64_t);

void disassemble_at_pc() {
  const BOOLEAN error_before = error_occurred;
  warning_state.muted = true;
  instruct_flag = DISASSEMBLE;
  instruct_mem = current.PC;
  instruct_loc = TRACE_CODE_LINE;
  call_instruction();
  warning_state.muted = false;
  error_occurred = error_before;
}

// "%10u"
inline char* right_aligned_decimal(char* p, uint32_t v) {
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

void forget_trace_texts() {
  for (TraceText& t : trace_texts) t.bytes = EMPTY_SLOT;
}

void decode_for_trace() {
  const uint16_t pc = current.PC;
  // A stopped or waiting processor's disassembly leaves the text alone; the
  // dispatcher does that.
  if ((stop_processing_flag | waiting_for_interrupt) != 0 || pc > LAST_KEPT_ADDRESS) {
    disassemble_at_pc();
    return;
  }
  TraceText& slot = trace_texts[pc % TRACE_TEXT_SLOTS];
  const uint64_t bytes = bytes_at(pc);
  if (slot.bytes == bytes && slot.address == pc) {
    // What the disassembly would leave: the text, the line's address and
    // the dispatcher's mode and position (past a prefix).
    std::memcpy(code_array[TRACE_CODE_LINE], slot.text, CODE_LINE_SIZE);
    code_map[TRACE_CODE_LINE] = pc;
    instruct_flag = DISASSEMBLE;
    instruct_mem = opcode_address(pc);
    instruct_loc = TRACE_CODE_LINE;
    return;
  }
  disassemble_at_pc();
  if (plain_memory(pc, LONGEST_INSTRUCTION)) {
    slot.bytes = bytes;
    slot.address = pc;
    std::memcpy(slot.text, code_array[TRACE_CODE_LINE], CODE_LINE_SIZE);
  }
}

int format_trace_line(char* out, uint32_t cycles_before, uint16_t pc, const char* text) {
  const size_t length = strnlen(text, CODE_LINE_SIZE);
  if (length >= CODE_LINE_SIZE) {
    // Not a text of the code buffer: the C library's formatting, cut to the line.
    const int n = std::snprintf(out, TRACE_LINE_SIZE,
                                "%10u  $%4.4X %-29s  A=%02X B=%02X X=%04X Y=%04X SP=%04X CCR=%02X", cycles_before, pc,
                                text, current.ACCA.all, current.ACCB.all, current.INX, current.INY, current.SP,
                                current.CCR.all);
    return std::clamp(n, 0, static_cast<int>(TRACE_LINE_SIZE) - 2);
  }
  LineText t(right_aligned_decimal(out, cycles_before));
  t.lit("  $").hex4(pc).ch(' ');
  char* q = t.end();
  std::memcpy(q, text, length);
  std::memset(q + length, ' ', CODE_LINE_SIZE - 1 - length);  // "%-29s"
  LineText u(q + CODE_LINE_SIZE - 1);
  u.lit("  A=").hex2(current.ACCA.all).lit(" B=").hex2(current.ACCB.all);
  u.lit(" X=").hex4(current.INX).lit(" Y=").hex4(current.INY);
  u.lit(" SP=").hex4(current.SP).lit(" CCR=").hex2(current.CCR.all);
  return static_cast<int>(u.end() - out);
}
