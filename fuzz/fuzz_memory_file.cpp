// The memory load file: any bytes as the file. Invariants: each line of two
// hexadecimal numbers stores the low byte of the second at the low 16 bits of
// the first, nothing else in memory changes, and exactly the other lines are
// reported invalid, by their numbers.
#include <cctype>

#include "core/format.h"
#include "fuzz/fuzz_support.h"
#include "memory/memory.h"
#include "machine/settings_file.h"
#include "machine/startup.h"

namespace {

std::vector<int> invalid_lines;
void note_invalid(int number) { invalid_lines.push_back(number); }

// A number after blanks, "0x" allowed before its digits; false without one.
bool number(const std::string& s, size_t& at, uint32_t& value) {
  while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at]))) ++at;
  if (at + 2 < s.size() && s[at] == '0' && (s[at + 1] == 'x' || s[at + 1] == 'X') && hex_digit(s[at + 2]) >= 0) at += 2;
  if (at >= s.size() || hex_digit(s[at]) < 0) return false;
  value = 0;
  while (at < s.size() && hex_digit(s[at]) >= 0) value = value << 4 | static_cast<uint32_t>(hex_digit(s[at++]));
  return true;
}

}  // namespace

extern "C" FUZZ_UNTRACED int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (reset_machine_records(), true);
  (void)started;
  FuzzBytes in(data, size);
  const uint8_t fill = in.byte();
  const std::string text = in.rest();
  for (uint32_t a = 0; a < 0x10000; ++a) emul_ptr[a] = static_cast<uint8_t>(fill + a * 13);
  std::vector<uint8_t> expected(emul_ptr, emul_ptr + 0x10000);
  std::vector<int> expected_invalid;
  const std::vector<std::string> lines = text_lines_of(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    size_t at = 0;
    uint32_t address, value;
    if (number(lines[i], at, address) && number(lines[i], at, value)) {
      expected[address & 0xFFFF] = static_cast<uint8_t>(value);
    } else {
      expected_invalid.push_back(static_cast<int>(i + 1));
    }
  }

  invalid_lines.clear();
  ByteStream stream(text);
  FUZZ_CHECK(load_memory_stream(stream.file(), note_invalid), "a stream of bytes reads without error");
  FUZZ_CHECK(invalid_lines == expected_invalid, "%zu invalid lines reported, %zu expected", invalid_lines.size(),
             expected_invalid.size());
  for (uint32_t a = 0; a < 0x10000; ++a)
    FUZZ_CHECK(emul_ptr[a] == expected[a], "$%04X holds $%02X, expected $%02X", a, emul_ptr[a], expected[a]);
  return 0;
}
