/*
 * Walks the instructions in memory that follow a line of the code buffer, and reads branch and
 * call targets back out of disassembled text. A CodeAhead keeps one 32-bit cursor; next() and
 * skip() both go through step(), which moves it on by each instruction's length until it passes
 * $FFFF or meets bytes that cannot be read. branch_target() and call_target() parse text without
 * touching memory, and write *target only when they return true.
 */
#include "tui/code_ahead.h"

#include <cstring>
#include <iterator>

#include "core/format.h"
#include "machine/code_buffer.h"
#include "machine/colors.h"
#include "memory/access.h"

int last_line_in_use() {
  for (int line = CODE_LINES - 1; line >= 0; --line)
    if (code_buffer.code_array[line][0] != '\0') return line;
  return -1;
}

CodeAhead::CodeAhead(int line) {
  // A line out of range, such as the -1 last_line_in_use() gives for an empty buffer, leaves next_
  // at 0x10000, so the first step returns false.
  if (line < 0 || line >= CODE_LINES) return;
  const uint16_t at = code_buffer.code_map[line];
  // The sum needs more than 16 bits: two bytes at $FFFF give 0x10001, which ends the walk, where a
  // uint16_t would wrap to $0001.
  next_ = at + static_cast<uint32_t>(instruction_length(at));
}

bool CodeAhead::step(uint16_t* address, char* text) {
  if (next_ > 0xFFFF) return false;
  const uint16_t at = static_cast<uint16_t>(next_);
  const int length = instruction_length(at);
  const bool readable = text ? disassemble_aside(at, text) : plain_memory(at, length);
  if (!readable) {
    // Makes the end final: later calls fail at the first test and do not try this address again.
    next_ = 0x10000;
    return false;
  }
  if (address) *address = at;
  next_ = at + static_cast<uint32_t>(length);
  return true;
}

bool CodeAhead::next(uint16_t* address, char* text) { return step(address, text); }
bool CodeAhead::skip() { return step(nullptr, nullptr); }

namespace {

bool is_one_of(const char* word, size_t n, const char* const* names, size_t count) {
  // The lengths are compared first because the word ends at a space, not a terminator; "BR"
  // therefore does not match "BRA".
  for (size_t i = 0; i < count; ++i)
    if (std::strlen(names[i]) == n && std::memcmp(word, names[i], n) == 0) return true;
  return false;
}

// A signed decimal number filling [p, end) exactly.
bool decimal(const char* p, const char* end, int* value) {
  bool negative = false;
  if (p < end && *p == '-') {
    negative = true;
    ++p;
  }
  // Three digits at most keep v below 1000; the caller checks the signed byte range.
  if (p == end || end - p > 3) return false;
  int v = 0;
  for (; p < end; ++p) {
    if (*p < '0' || *p > '9') return false;
    v = v * 10 + (*p - '0');
  }
  *value = negative ? -v : v;
  return true;
}

}  // namespace

bool branch_target(uint16_t address, const char* text, uint16_t* target) {
  static const char* const relative[] = {"BRA", "BRN", "BHI", "BLS", "BCC", "BCS", "BNE", "BEQ",
                                         "BVC", "BVS", "BPL", "BMI", "BGE", "BLT", "BGT", "BLE"};
  static const char* const bit_branches[] = {"BRSET", "BRCLR"};
  const char* space = std::strchr(text, ' ');
  if (!space) return false;
  const size_t n = static_cast<size_t>(space - text);
  const char* end = text + std::strlen(text);
  int offset;
  int length;
  if (is_one_of(text, n, relative, std::size(relative))) {
    // "BNE $FC (-4)": the offset in decimal closes the text.
    const char* open = std::strrchr(text, '(');
    if (!open || end[-1] != ')' || !decimal(open + 1, end - 1, &offset)) return false;
    if (offset < -128 || offset > 127) return false;
    // Offsets count from the following instruction: "BNE $FC (-4)" at $E010 goes to $E010 + 2 - 4
    // = $E00E.
    length = 2;
  } else if (is_one_of(text, n, bit_branches, std::size(bit_branches))) {
    // "BRSET $12,Y %00110100 $56": the offset is the last operand; the
    // indexed-Y form has a prefix.
    const char* last = std::strrchr(text, ' ');
    if (end - last != 4 || last[1] != '$') return false;
    const int high = hex_digit(last[2]), low = hex_digit(last[3]);
    if (high < 0 || low < 0) return false;
    offset = static_cast<int8_t>(high << 4 | low);
    length = std::strstr(text, ",Y") ? 5 : 4;
  } else {
    return false;
  }
  *target = static_cast<uint16_t>(address + length + offset);
  return true;
}

namespace {

// "$" and 2 or 4 hexadecimal digits filling [p, end) exactly.
bool hex_address(const char* p, const char* end, uint16_t* value) {
  if (p == end || *p != '$' || (end - p != 3 && end - p != 5)) return false;
  uint16_t v = 0;
  for (++p; p < end; ++p) {
    const int digit = hex_digit(*p);
    // "$10,X" also has five characters, so it passes the length test and is turned down here, at
    // the comma.
    if (digit < 0) return false;
    v = static_cast<uint16_t>(v << 4 | digit);
  }
  *value = v;
  return true;
}

}  // namespace

bool call_target(const char* text, uint16_t* target) {
  static const char* const jumps[] = {"JSR", "JMP"};
  const char* space = std::strchr(text, ' ');
  if (!space) return false;
  const size_t n = static_cast<size_t>(space - text);
  const char* end = text + std::strlen(text);
  if (is_one_of(text, n, jumps, std::size(jumps))) return hex_address(space + 1, end, target);
  if (n != 3 || std::memcmp(text, "BSR", 3) != 0) return false;
  // "BSR $FFFC ($E000)": the target in parentheses closes the text.
  const char* open = std::strrchr(text, '(');
  // Seven characters are the two parentheses, "$" and four digits.
  if (!open || end[-1] != ')' || end - open != 7) return false;
  return hex_address(open + 1, end - 1, target);
}

int code_ahead_color() {
  const int text = s_colors.code_text & 15, background = s_colors.editor_background & 15;
  // With text 7 on background 1, 7 is passed over and 7 ^ 8 = 15 is returned.
  for (const int c : {7, text ^ 8, 8, 15, 0})
    if (c != text && c != background) return c;
  return 7;  // not reached: five colours, two excluded
}
