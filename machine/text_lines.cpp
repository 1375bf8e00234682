#include "machine/text_lines.h"

#include <cctype>
#include <cstring>

#include "core/format.h"

bool read_text_line(std::FILE* f, char (&line)[TEXT_LINE_BUFFER]) {
  // Byte by byte rather than with fgets: a NUL byte in the line would hide
  // its line feed from a search of the buffer, and the next line would be
  // passed over with the rest of this one.
  int c = std::fgetc(f);
  if (c == EOF) return false;
  size_t n = 0, passed = 0;
  for (;;) {
    if (n < TEXT_LINE_BUFFER - 1) {
      line[n++] = static_cast<char>(c);
    } else if (++passed > TEXT_LINE_MAX_PASSED) {
      break;  // a line without end: what follows counts as the next line
    }
    if (c == '\n') break;
    c = std::fgetc(f);
    if (c == EOF) break;
  }
  line[n] = '\0';
  return true;
}

const char* read_hex_number(const char* p, uint32_t* value) {
  while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p))) ++p;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && hex_digit(p[2]) >= 0) p += 2;
  if (hex_digit(*p) < 0) return nullptr;
  uint32_t v = 0;
  for (int d; (d = hex_digit(*p)) >= 0; ++p) v = v << 4 | static_cast<uint32_t>(d);
  *value = v;
  return p;
}
