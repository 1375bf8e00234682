// zorbu-run's trace: one line per executed instruction, with the code
// window's text of the instruction.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// The code buffer line that receives the trace's disassembly.
constexpr uint16_t TRACE_CODE_LINE = 0;

// Disassembles the instruction at the PC into the trace's code line, as the
// code window's decode after a step does. Reads made for the text are not the
// program's: they neither warn nor count as errors. An instruction met again
// with the same bytes, all in memory whose reading has no side effect, takes
// the text made the first time instead of being disassembled again (the
// texts kept by machine/kept_texts.h, which a run forgets when it starts).
void decode_for_trace();

// One trace line, without its newline: cycles before, PC, the code window's
// text of the instruction, and A, B, X, Y, SP, CCR after it, as
// "%10u  $%4.4X %-29s  A=%02X B=%02X X=%04X Y=%04X SP=%04X CCR=%02X" writes
// them. Returns the length written into `out` (TRACE_LINE_SIZE bytes).
constexpr size_t TRACE_LINE_SIZE = 128;
int format_trace_line(char* out, uint32_t cycles_before, uint16_t pc, const char* text);

// The trace's lines, each handed to the stream as it is made (so that the
// stream's own buffering decides when they show, as for any other output:
// line by line on a terminal, between the warnings of their steps). The
// stream is used by this thread alone, so its lock is not taken per line.
class TraceWriter {
 public:
  explicit TraceWriter(FILE* out) : out_(out) {}
  // false when the line could not be written (errno says why).
  bool line(uint32_t cycles_before, uint16_t pc, const char* text) {
    char buffer[TRACE_LINE_SIZE];
    const int n = format_trace_line(buffer, cycles_before, pc, text);
    buffer[n] = '\n';
    const size_t length = static_cast<size_t>(n) + 1;
    return fwrite_unlocked(buffer, 1, length, out_) == length;
  }

 private:
  FILE* out_;
};
