// The disassembly texts against the C library's formatted output: the text
// pieces over every value they can take, and every opcode of the four pages
// over its operand bytes, with the printf formats the texts are defined by.
#include <gtest/gtest.h>

#include <bitset>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/format.h"
#include "core/instructions.h"
#include "tests/core/core_machine.h"

namespace {

using core_test::CoreTest;
using core_test::warnings_seen;

template <class Build>
std::string built(Build build) {
  char out[64];
  std::memset(out, '#', sizeof out);
  LineText t(out);
  build(t);
  t.finish();
  return out;
}

std::string printed(const char* format, int value) {
  char out[64];
  std::snprintf(out, sizeof out, format, value);
  return out;
}

TEST(LineTextTest, EveryPieceOverEveryValue) {
  for (int v = 0; v < 256; ++v) {
    ASSERT_EQ(built([&](LineText& t) { t.hex2(static_cast<uint8_t>(v)); }), printed("%2.2X", v)) << v;
    ASSERT_EQ(built([&](LineText& t) { t.bits8(static_cast<uint8_t>(v)); }),
              std::bitset<8>(static_cast<unsigned>(v)).to_string())
        << v;
  }
  for (int v = 0; v < 0x10000; ++v) {
    const auto u = static_cast<uint16_t>(v);
    ASSERT_EQ(built([&](LineText& t) { t.hex4(u); }), printed("%4.4X", v)) << v;
    ASSERT_EQ(built([&](LineText& t) { t.hex_min2(u); }), printed("%2.2X", v)) << v;
    ASSERT_EQ(built([&](LineText& t) { t.dec(static_cast<int16_t>(u)); }), printed("%d", static_cast<int16_t>(u))) << v;
    ASSERT_EQ(built([&](LineText& t) { t.dec(v); }), printed("%d", v)) << v;
  }
  EXPECT_EQ(built([](LineText& t) { t.lit("AB").ch(' ').text<3>("CDEF"); }), "AB CDE");
}

// The text of one opcode with the given bytes after the opcode byte, as the
// printf formats give it; `at` is the address of the first byte (the prefix
// for a prefixed opcode).
std::string reference_text(const OPCODE_INFO& info, uint16_t at, const uint8_t* b) {
  char out[CODE_LINE_SIZE];
  const char* m = info.mnemonic;
  const uint16_t opcode_at = static_cast<uint16_t>(at + (info.page == P1 ? 0 : 1));
  const bool decimal = info.op == Op::ADC || info.op == Op::ADD || info.op == Op::SUB || info.op == Op::SBC;
  const char* index = info.mode == Mode::IDX ? ",X" : info.mode == Mode::IDY ? ",Y" : "";
  const std::string bits = std::bitset<8>(b[1]).to_string();
  const int16_t rel = static_cast<int8_t>(b[0]);
  const uint16_t word = static_cast<uint16_t>(b[0] << 8 | b[1]);
  if (info.op >= Op::BRA && info.op <= Op::BLE) {
    std::snprintf(out, sizeof out, "%s $%2.2X (%d)", m, static_cast<uint16_t>(rel), rel);
  } else if (info.op == Op::BSR) {
    std::snprintf(out, sizeof out, "%s $%2.2X ($%4.4X)", m, static_cast<uint16_t>(rel),
                  static_cast<uint16_t>(opcode_at + 2 + rel));
  } else if (info.op == Op::BSET || info.op == Op::BCLR) {
    std::snprintf(out, sizeof out, "%s $%2.2X%s %%%s", m, b[0], index, bits.c_str());
  } else if (info.op == Op::BRSET || info.op == Op::BRCLR) {
    std::snprintf(out, sizeof out, "%s $%2.2X%s %%%s $%2.2X", m, b[0], index, bits.c_str(), b[2]);
  } else {
    switch (info.mode) {
      case Mode::IMM8:
        if (decimal) std::snprintf(out, sizeof out, "%s #$%2.2X (%d)", m, b[0], b[0]);
        else std::snprintf(out, sizeof out, "%s #$%2.2X", m, b[0]);
        break;
      case Mode::IMM16:
        if (decimal) std::snprintf(out, sizeof out, "%s #$%4.4X (%d)", m, word, static_cast<int16_t>(word));
        else std::snprintf(out, sizeof out, "%s #$%4.4X", m, word);
        break;
      case Mode::DIR: std::snprintf(out, sizeof out, "%s $%2.2X", m, b[0]); break;
      case Mode::EXT: std::snprintf(out, sizeof out, "%s $%4.4X", m, word); break;
      case Mode::IDX: std::snprintf(out, sizeof out, "%s $%2.2X,X", m, b[0]); break;
      case Mode::IDY: std::snprintf(out, sizeof out, "%s $%2.2X,Y", m, b[0]); break;
      default: std::snprintf(out, sizeof out, "%s", m); break;
    }
  }
  return out;
}

class DisassemblyTextTest : public CoreTest {};

TEST_F(DisassemblyTextTest, EveryOpcodeOverItsOperandBytes) {
  // Each operand byte over all 256 values, the others held at a few
  // patterns; at two addresses so that the BSR target wraps once.
  const uint8_t others[] = {0x00, 0xFF, 0x80, 0x7F, 0x35};
  const uint16_t places[] = {0x2000, 0xFFF0};
  constexpr uint16_t LINE = 11;
  for (int r = 0; r < opcode_count; ++r) {
    const OPCODE_INFO& info = opcode_table[r];
    const int prefix = info.page == P1 ? 0 : 1;
    const int operands = info.bytes - prefix - 1;
    for (uint16_t at : places) {
      for (int pos = 0; pos < (operands ? operands : 1); ++pos) {
        for (uint8_t other : others) {
          for (int v = 0; v < (operands ? 256 : 1); ++v) {
            uint8_t b[4] = {other, other, other, other};
            b[pos] = static_cast<uint8_t>(v);
            if (prefix) emul_ptr[at] = info.page;
            emul_ptr[static_cast<uint16_t>(at + prefix)] = info.opcode;
            for (int k = 0; k < 4; ++k) emul_ptr[static_cast<uint16_t>(at + prefix + 1 + k)] = b[k];

            // Nothing past the terminator is written.
            std::memset(code_buffer.code_array[LINE], '#', CODE_LINE_SIZE);
            char expected[CODE_LINE_SIZE];
            std::memset(expected, '#', CODE_LINE_SIZE);
            const std::string want = reference_text(info, at, b);
            std::memcpy(expected, want.c_str(), want.size() + 1);

            text_at(at, LINE);
            if (std::memcmp(code_buffer.code_array[LINE], expected, CODE_LINE_SIZE) != 0) {
              FAIL() << info.handler_name << " at $" << std::hex << at << " byte " << pos << " = $" << v
                     << ": \"" << std::string(code_buffer.code_array[LINE], strnlen(code_buffer.code_array[LINE], CODE_LINE_SIZE))
                     << "\", expected \"" << want << "\"";
            }
          }
        }
      }
    }
  }
  EXPECT_TRUE(warnings_seen().empty());
}

TEST_F(DisassemblyTextTest, ALineOutsideTheBufferGetsNoTextButTheReadsHappen) {
  // BRSET $12,X %00110100 $56 read into a line index beyond the buffer.
  poke(0x2000, {0x1E, 0x12, 0x34, 0x56});
  std::vector<char> before(reinterpret_cast<char*>(code_buffer.code_array), reinterpret_cast<char*>(code_buffer.code_array) +
                                                                    CODE_LINES * CODE_LINE_SIZE);
  // The operand bytes in missing memory: each read raises a warning.
  for (uint32_t a = 0x2001; a <= 0x2003; ++a) map_ptr[a].ram1 = 0, map_ptr[a].ram2 = 0;
  disassemble_into(0x2000, CODE_LINES);
  EXPECT_EQ(warnings_seen().size(), 3u);
  EXPECT_EQ(std::memcmp(before.data(), code_buffer.code_array, before.size()), 0);
}

}  // namespace
