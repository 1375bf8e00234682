#include "sim/runner_trace.h"

#include <algorithm>
#include <cstdio>

#include "core/cpu.h"
#include "memory/warnings.h"
#include "sim/runner_warnings.h"

void decode_for_trace() {
  const BOOLEAN error_before = error_occurred;
  warning_state.muted = true;
  instruct_flag = DISASSEMBLE;
  instruct_mem = current.PC;
  instruct_loc = TRACE_CODE_LINE;
  call_instruction();
  warning_state.muted = false;
  error_occurred = error_before;
}

int format_trace_line(char* out, uint32_t cycles_before, uint16_t pc, const char* text) {
  const int n = std::snprintf(out, TRACE_LINE_SIZE, "%10u  $%4.4X %-29s  A=%02X B=%02X X=%04X Y=%04X SP=%04X CCR=%02X",
                              cycles_before, pc, text, current.ACCA.all, current.ACCB.all, current.INX, current.INY,
                              current.SP, current.CCR.all);
  return std::clamp(n, 0, static_cast<int>(TRACE_LINE_SIZE) - 2);
}
