#include "machine/mark_lists.h"

#include <bitset>
#include <memory>

#include "machine/text_lines.h"
#include "memory/memory.h"

namespace {

uint8_t* raw_map() { return reinterpret_cast<uint8_t*>(map_ptr); }

}  // namespace

BOOLEAN save_mark_file(const char* path, uint8_t mark) {
  std::FILE* f = std::fopen(path, "w");
  if (!f) return FALSE;
  const uint8_t* m = raw_map();
  bool written = true;
  for (uint32_t a = 0; a < 0x10000 && written; ++a)
    if (m[a] & mark) written = std::fprintf(f, "%x\n", static_cast<unsigned>(a)) > 0;
  const bool closed = std::fclose(f) == 0;
  return written && closed ? TRUE : FALSE;
}

BOOLEAN load_mark_file(const char* path, uint8_t mark) {
  std::FILE* f = std::fopen(path, "r");
  if (!f) return FALSE;
  const BOOLEAN loaded = load_mark_stream(f, mark);
  std::fclose(f);
  return loaded;
}

BOOLEAN load_mark_stream(std::FILE* f, uint8_t mark) {
  // The whole file first: one that cannot be read (a directory) changes no mark.
  auto marked = std::make_unique<std::bitset<0x10000>>();
  char line[TEXT_LINE_BUFFER];
  while (read_text_line(f, line)) {
    uint32_t a;
    if (read_hex_number(line, &a)) marked->set(a & 0xFFFF);
  }
  if (std::ferror(f)) return FALSE;
  uint8_t* m = raw_map();
  for (uint32_t a = 0; a < 0x10000; ++a) {
    m[a] = static_cast<uint8_t>(m[a] & ~mark);
    if (marked->test(a)) m[a] |= mark;
  }
  return TRUE;
}
