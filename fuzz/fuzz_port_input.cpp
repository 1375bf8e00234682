// Port input files: any bytes read number by number, and files written from
// numbers and separators drawn from the fuzz bytes read back. Invariants:
// once a read fails every later one fails too (a bad token stops the file);
// no more numbers come than runs of hexadecimal digits; and a file of
// well-formed numbers gives exactly their low bytes, in order.
#include <cctype>

#include "core/format.h"
#include "fuzz/fuzz_support.h"
#include "memory/port_hooks.h"

extern "C" FUZZ_UNTRACED int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzBytes in(data, size);
  const bool structured = in.byte() & 1;
  if (!structured) {
    const std::string text = in.rest();
    size_t runs = 0;
    for (size_t i = 0; i < text.size(); ++i) runs += hex_digit(static_cast<unsigned char>(text[i])) >= 0 && (i == 0 || hex_digit(static_cast<unsigned char>(text[i - 1])) < 0);
    ByteStream stream(text);
    size_t got = 0;
    uint8_t v = 0x5A;
    while (read_port_value(stream.file(), &v)) {
      ++got;
      FUZZ_CHECK(got <= runs, "%zu numbers from %zu runs of digits", got, runs);
    }
    const uint8_t left = v;
    for (int i = 0; i < 3; ++i) {
      FUZZ_CHECK(!read_port_value(stream.file(), &v), "a read after the stop succeeded");
      FUZZ_CHECK(v == left, "a failed read changed the value");
    }
    return 0;
  }
  // Numbers in any case, with or without 0x, a sign, leading zeros, many
  // digits; blanks, tabs and line ends between them.
  static const char* const separators[] = {" ", "\n", "\t", "\r\n", "  \n\t", "\v", "\f"};
  std::string text;
  std::vector<uint8_t> expected;
  while (!in.empty()) {
    const uint8_t form = in.byte();
    const uint32_t value = in.u32();
    const int digits = 1 + form % 12;
    std::string number;
    uint64_t v = value;
    for (int i = 0; i < digits; ++i) {
      const int d = static_cast<int>(v & 15);
      v >>= 4;
      number.insert(number.begin(), static_cast<char>((form & 0x10 ? "0123456789abcdef" : "0123456789ABCDEF")[d]));
    }
    uint32_t low = 0;
    for (char c : number) low = (low << 4 | static_cast<uint32_t>(hex_digit(static_cast<unsigned char>(c)))) & 0xFF;
    const int sign = (form >> 5) % 3;  // none, +, -
    if (form & 0x80) number = (form & 0x08 ? "0X" : "0x") + number;
    if (sign == 1) number = "+" + number;
    if (sign == 2) {
      number = "-" + number;
      low = (0x100 - low) & 0xFF;
    }
    text += number + separators[in.byte() % 7];
    expected.push_back(static_cast<uint8_t>(low));
  }
  ByteStream stream(text);
  for (size_t i = 0; i < expected.size(); ++i) {
    uint8_t v = 0;
    FUZZ_CHECK(read_port_value(stream.file(), &v), "number %zu of %zu not read", i + 1, expected.size());
    FUZZ_CHECK(v == expected[i], "number %zu read as $%02X, written $%02X", i + 1, v, expected[i]);
  }
  uint8_t v;
  FUZZ_CHECK(!read_port_value(stream.file(), &v), "a number after the last");
  return 0;
}
