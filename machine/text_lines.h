// Reading the simulator's own text files line by line: the memory load file
// and the breakpoint and watch lists.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr int TEXT_LINE_BUFFER = 100;  // a line's first 99 characters and the terminator

// At most this much of one line is passed over after its first 99
// characters: a line never holds the reader longer.
constexpr size_t TEXT_LINE_MAX_PASSED = size_t{1} << 20;

// Reads the next line's first 99 characters into `line` (terminated, the
// line break kept when it fits). The rest of a longer line is passed over,
// so that it is not taken for a line of its own, up to TEXT_LINE_MAX_PASSED
// characters. False at the end of the file or on a read error (see
// std::ferror).
bool read_text_line(std::FILE* f, char (&line)[TEXT_LINE_BUFFER]);

// A hexadecimal number at `p` after any blanks, digits in either case, an
// optional "0x" before them; its value modulo 2^32 goes to `value`. Returns
// the first character after the digits, or nullptr when there is no digit.
const char* read_hex_number(const char* p, uint32_t* value);
