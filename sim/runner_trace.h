// zorbu-run's trace: one line per executed instruction, with the code
// window's text of the instruction.
#pragma once
#include <cstddef>
#include <cstdint>

// The code buffer line that receives the trace's disassembly.
constexpr uint16_t TRACE_CODE_LINE = 0;

// Disassembles the instruction at the PC into the trace's code line, as the
// code window's decode after a step does. Reads made for the text are not the
// program's: they neither warn nor count as errors.
void decode_for_trace();

// One trace line, without its newline: cycles before, PC, the code window's
// text of the instruction, and A, B, X, Y, SP, CCR after it.
// Returns the length written into `out` (TRACE_LINE_SIZE bytes).
constexpr size_t TRACE_LINE_SIZE = 128;
int format_trace_line(char* out, uint32_t cycles_before, uint16_t pc, const char* text);
