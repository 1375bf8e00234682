/*
 * Saves and loads one kind of mark, held as a bit in the map's byte for each address. Saving
 * builds the whole text before it hands it to the output routine. Loading collects the addresses
 * in a set of bits and changes the map only once the stream has been read without an error.
 */
#include "machine/mark_lists.h"

#include <bitset>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "base/session_files.h"
#include "machine/session_output.h"
#include "machine/text_lines.h"
#include "memory/memory.h"

namespace {

// Views the map as plain bytes, so that a mark can be tested and changed as a bit mask.
uint8_t* raw_map() { return reinterpret_cast<uint8_t*>(map_ptr); }

}  // namespace

BOOLEAN save_mark_file(const char* path, uint8_t mark, std::string* error) {
  const uint8_t* m = raw_map();
  std::string text;
  char line[8];
  for (uint32_t a = 0; a < 0x10000; ++a)
    if (m[a] & mark) text.append(line, static_cast<size_t>(std::snprintf(line, sizeof line, "%x\n", a)));
  return write_session_output(path, mark == MAP_BREAKPOINT ? "the breakpoint list" : "the watch list", text.data(),
                              text.size(), error)
             ? TRUE
             : FALSE;
}

BOOLEAN load_mark_file(const char* path, uint8_t mark, std::string* error) {
  std::string reason;
  std::FILE* f = open_regular_stream(path, "r", reason);
  if (!f) {
    if (error) *error = reason;
    return FALSE;
  }
  const BOOLEAN loaded = load_mark_stream(f, mark);
  // Read before fclose, which may change errno; EIO stands in when errno holds no reason.
  if (!loaded && error) *error = std::string("cannot read: ") + std::strerror(errno ? errno : EIO);
  std::fclose(f);
  return loaded;
}

BOOLEAN load_mark_stream(std::FILE* f, uint8_t mark) {
  // The whole file first: one that cannot be read (a directory) changes no mark.
  auto marked = std::make_unique<std::bitset<0x10000>>();
  char line[TEXT_LINE_BUFFER];
  while (read_text_line(f, line)) {
    uint32_t a;
    // Larger numbers keep their low 16 bits, so 12345 marks $2345. Duplicates set the same bit
    // again.
    if (read_hex_number(line, &a)) marked->set(a & 0xFFFF);
  }
  // The loop also ends on a read error; only this test tells that from the end of the file.
  if (std::ferror(f)) return FALSE;
  uint8_t* m = raw_map();
  for (uint32_t a = 0; a < 0x10000; ++a) {
    // Clears just this kind's bit, so the other flags of the address survive.
    m[a] = static_cast<uint8_t>(m[a] & ~mark);
    if (marked->test(a)) m[a] |= mark;
  }
  return TRUE;
}
