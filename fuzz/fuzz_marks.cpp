// The breakpoint and watch list files: any bytes as the file, over a memory
// map with marks of both kinds here and there. Invariants: afterwards an
// address carries the loaded kind of mark exactly when a line of the file
// names it (a hexadecimal number at the line's start, blanks and "0x"
// allowed, its low 16 bits), and every other bit of the map is as it was.
#include <cctype>

#include "core/format.h"
#include "fuzz/fuzz_support.h"
#include "memory/memory.h"
#include "tui/options_menu.h"
#include "machine/mark_lists.h"
#include "machine/startup.h"

extern "C" FUZZ_UNTRACED int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (reset_machine_records(), true);
  (void)started;
  FuzzBytes in(data, size);
  const uint8_t mark = in.byte() & 1 ? MAP_WATCHPOINT : MAP_BREAKPOINT;
  uint32_t seed = in.u32() | 1;
  const std::string text = in.rest();
  uint8_t* map = reinterpret_cast<uint8_t*>(map_ptr);
  for (uint32_t a = 0; a < 0x10000; ++a) {
    seed = seed * 1103515245u + 12345u;
    map[a] = static_cast<uint8_t>((map[a] & ~(MAP_BREAKPOINT | MAP_WATCHPOINT)) | (seed >> 31 ? MAP_BREAKPOINT : 0) |
                                  ((seed >> 30) & 1 ? MAP_WATCHPOINT : 0));
  }
  const std::vector<uint8_t> before(map, map + 0x10000);

  std::vector<uint8_t> named(0x10000, 0);
  for (const std::string& line : text_lines_of(text)) {
    size_t at = 0;
    while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at]))) ++at;
    if (at + 2 < line.size() && line[at] == '0' && (line[at + 1] == 'x' || line[at + 1] == 'X') &&
        hex_digit(line[at + 2]) >= 0)
      at += 2;
    if (at >= line.size() || hex_digit(line[at]) < 0) continue;
    uint32_t v = 0;
    while (at < line.size() && hex_digit(line[at]) >= 0) v = v << 4 | static_cast<uint32_t>(hex_digit(line[at++]));
    named[v & 0xFFFF] = 1;
  }

  ByteStream stream(text);
  FUZZ_CHECK(load_mark_stream(stream.file(), mark), "a stream of bytes reads without error");
  for (uint32_t a = 0; a < 0x10000; ++a) {
    FUZZ_CHECK(((map[a] & mark) != 0) == (named[a] != 0), "$%04X: mark %d, named %d", a, (map[a] & mark) != 0,
               named[a]);
    FUZZ_CHECK((map[a] & ~mark) == (before[a] & ~mark), "$%04X: other bits $%02X, were $%02X", a, map[a] & ~mark,
               before[a] & ~mark);
  }
  return 0;
}
