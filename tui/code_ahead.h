// What the code window shows besides the lines of the code buffer: below the
// last line in use, the instructions that follow it in memory (the code
// ahead), and beside a branch the address it jumps to. Both are drawn and
// never stored: the buffer, its current and top lines and the dispatcher
// stay as they are.
#pragma once
#include <cstdint>

// The last line of the code buffer with a text, or -1 when no line has one.
// In a listing that is the highest address listed, in a trace the last
// instruction traced; lines without a text before it are no end.
int last_line_in_use();

// The instructions in memory after the one on a line of the buffer, one
// after another. The walk ends at the end of memory (an instruction that
// would start past $FFFF) and before an instruction whose bytes cannot be
// read without a side effect (the register block, missing memory).
class CodeAhead {
 public:
  // From the instruction after `line`'s.
  explicit CodeAhead(int line);
  // The next instruction: its address, and its text into `text`
  // (CODE_LINE_SIZE bytes). False once the walk has ended.
  bool next(uint16_t* address, char* text);
  // Passes over the next instruction without disassembling it.
  bool skip();

 private:
  bool step(uint16_t* address, char* text);
  uint32_t next_ = 0x10000;  // past the end: nothing ahead
};

// The address a branch goes to when taken, from the text and address of its
// line: the relative branches ("BNE $FC (-4)") and BRSET/BRCLR (whose offset
// is their last operand). False for any other text. BSR's text names its
// target itself.
bool branch_target(uint16_t address, const char* text, uint16_t* target);

// The address a call or jump goes to, from its line's text, where the text
// names it: JSR and JMP direct or extended ("JSR $E00C", "JSR $10") and BSR
// ("BSR $08 ($E00C)"). False for any other text, the indexed forms among
// them (their target depends on X or Y).
bool call_target(const char* text, uint16_t* target);

// The colour of the code ahead: light grey, or when that is the code text's
// or the background's colour, the code text's colour in the other intensity
// (yellow 14 and brown 6), dark grey, white or black, the first that differs
// from both.
int code_ahead_color();
