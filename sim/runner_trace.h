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
// the text made the first time instead of being disassembled again.
void decode_for_trace();
// Forgets the texts kept by decode_for_trace (a new run: the memory map or
// the program may have changed).
void forget_trace_texts();

// One trace line, without its newline: cycles before, PC, the code window's
// text of the instruction, and A, B, X, Y, SP, CCR after it, as
// "%10u  $%4.4X %-29s  A=%02X B=%02X X=%04X Y=%04X SP=%04X CCR=%02X" writes
// them. Returns the length written into `out` (TRACE_LINE_SIZE bytes).
constexpr size_t TRACE_LINE_SIZE = 128;
int format_trace_line(char* out, uint32_t cycles_before, uint16_t pc, const char* text);

// The trace's lines gathered in a buffer of its own and handed to the
// stream a buffer at a time.
class TraceWriter {
 public:
  TraceWriter() = default;
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;

  // The stream the lines go to from now on (nullptr: none); what was
  // gathered for the last one goes to it first.
  void attach(FILE* out) {
    flush();
    out_ = out;
  }

  void line(uint32_t cycles_before, uint16_t pc, const char* text) {
    if (used_ + TRACE_LINE_SIZE > sizeof buffer_) flush();
    char* p = buffer_ + used_;
    const int n = format_trace_line(p, cycles_before, pc, text);
    p[n] = '\n';
    used_ += static_cast<size_t>(n) + 1;
  }
  // Everything gathered so far to the stream (write errors stay on it, for
  // its owner to find).
  void flush() {
    if (used_ != 0 && out_) std::fwrite(buffer_, 1, used_, out_);
    used_ = 0;
  }

 private:
  FILE* out_ = nullptr;
  size_t used_ = 0;
  char buffer_[1 << 16];
};
