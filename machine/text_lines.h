// Reading the simulator's own text files line by line: the memory load file
// and the breakpoint and watch lists.
#pragma once
#include <cstdint>
#include <cstdio>

constexpr int TEXT_LINE_BUFFER = 100;  // a line's first 99 characters and the terminator

// Reads the next line's first 99 characters into `line` (terminated, the
// line break kept when it fits). The rest of a longer line is passed over,
// so that it is not taken for a line of its own. False at the end of the
// file or on a read error (see std::ferror).
bool read_text_line(std::FILE* f, char (&line)[TEXT_LINE_BUFFER]);

// A hexadecimal number at `p` after any blanks, digits in either case, an
// optional "0x" before them; its value modulo 2^32 goes to `value`. Returns
// the first character after the digits, or nullptr when there is no digit.
const char* read_hex_number(const char* p, uint32_t* value);
