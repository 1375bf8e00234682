// Every defined opcode of the four pages against Motorola's map
// (tests/core/data/hc11_opcode_map.txt) and against m68hc11-objdump's
// lengths (tests/core/data/objdump_lengths.txt, made by
// tools/objdump_lengths.py).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "core/instructions.h"
#include "tests/core/core_machine.h"

namespace {

using core_test::CoreTest;

struct MapRow {
  unsigned page, opcode, bytes, cycles;
  int next_pc;  // -1: the address after the instruction
  std::string text;
};

// Each row gives page and opcode in hex, bytes and cycles in decimal, the next PC, then the text.
// A file that cannot be opened yields an empty vector: the per-page counts catch that, while the
// execution test would only loop over nothing.
std::vector<MapRow> read_map() {
  std::ifstream in(core_test::source_path("tests/core/data/hc11_opcode_map.txt"));
  std::vector<MapRow> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    MapRow r;
    std::string next;
    // The next PC is read as a string because the column holds either a hex address or "----".
    s >> std::hex >> r.page >> r.opcode >> std::dec >> r.bytes >> r.cycles >> next;
    r.next_pc = next == "----" ? -1 : std::stoi(next, nullptr, 16);
    std::getline(s >> std::ws, r.text);
    rows.push_back(r);
  }
  return rows;
}

// Pages $1A and $CD answer unknown from opcode 240 up without indexing their tables, so the
// callers can ask for all 256 opcodes. Any page but the first three lands on the $CD table.
HANDLER table_entry(unsigned page, unsigned opcode) {
  switch (page) {
    case 0x00: return instructions[opcode];
    case 0x18: return instructions_18[opcode];
    case 0x1A: return opcode < 240 ? instructions_1A[opcode] : unknown;
    default: return opcode < 240 ? instructions_CD[opcode] : unknown;
  }
}

std::string name(unsigned page, unsigned opcode) {
  char buf[16];
  if (page == 0) std::snprintf(buf, sizeof buf, "$%02X", opcode);
  else std::snprintf(buf, sizeof buf, "$%02X $%02X", page, opcode);
  return buf;
}

class OpcodeMapTest : public CoreTest {};

TEST_F(OpcodeMapTest, MapListsTheWholePublishedSet) {
  const auto rows = read_map();
  std::map<unsigned, int> per_page;
  for (const auto& r : rows) ++per_page[r.page];
  // 232 + 64 + 7 + 4 = 307, the total that LengthsAgreeWithObjdump has to reach as well.
  EXPECT_EQ(per_page[0x00], 232);
  EXPECT_EQ(per_page[0x18], 64);
  EXPECT_EQ(per_page[0x1A], 7);
  EXPECT_EQ(per_page[0xCD], 4);
}

TEST_F(OpcodeMapTest, EveryListedOpcodeHasItsHandlerAndNoOtherOpcodeHasOne) {
  std::set<std::pair<unsigned, unsigned>> listed;
  for (const auto& r : read_map()) listed.insert({r.page, r.opcode});
  const unsigned pages[] = {0x00, 0x18, 0x1A, 0xCD};
  for (unsigned page : pages) {
    for (unsigned op = 0; op < 256; ++op) {
      // On page 0 these three bytes select another page and are no instructions of their own, so
      // they stay out of the comparison.
      if (page == 0 && (op == 0x18 || op == 0x1A || op == 0xCD)) continue;
      const bool defined = listed.count({page, op}) != 0;
      // Comparing two truth values makes a missing handler and a surplus one fail alike.
      EXPECT_EQ(table_entry(page, op) != unknown, defined) << name(page, op);
      const OPCODE_INFO* info = find_opcode(static_cast<uint8_t>(page), static_cast<uint8_t>(op));
      EXPECT_EQ(info != nullptr, defined) << name(page, op);
      if (info) {
        EXPECT_EQ(table_entry(page, op), info->handler) << name(page, op) << " " << info->handler_name;
      }
    }
  }
}

// Executes and disassembles each opcode with the operand bytes $12 $34 $56
// at $2000: text, cycles and the PC that follows.
TEST_F(OpcodeMapTest, EachOpcodeExecutesAndDisassemblesAsPublished) {
  for (const auto& r : read_map()) {
    fresh_machine();
    std::vector<uint8_t> bytes;
    // Page 0 has no prefix byte, so there the opcode itself sits at $2000.
    if (r.page) bytes.push_back(static_cast<uint8_t>(r.page));
    bytes.push_back(static_cast<uint8_t>(r.opcode));
    for (uint8_t b : {uint8_t{0x12}, uint8_t{0x34}, uint8_t{0x56}}) bytes.push_back(b);
    for (size_t i = 0; i < bytes.size(); ++i) emul_ptr[0x2000 + i] = bytes[i];

    EXPECT_EQ(text_at(0x2000), r.text) << name(r.page, r.opcode);
    // Disassembly comes before the step, so cycles or a PC change it caused would show here and
    // not be blamed on execution.
    EXPECT_EQ(current.CYCLES, 0u) << "disassembly counted cycles: " << name(r.page, r.opcode);
    EXPECT_EQ(current.PC, 0x2000) << "disassembly moved PC: " << name(r.page, r.opcode);

    // Known flags and registers fix where each jump goes. With Z clear, BNE ($26 $12) reaches
    // $2002 + $12 = $2014 and BEQ falls through to $2002; JMP $12,X ends at $3012.
    current.CCR.all = 0x00;
    current.INX = 0x3000;
    current.INY = 0x3100;
    current.SP = 0x4000;
    set_d(0x4020);
    current.PC = 0x2000;
    step();
    const int expected_pc = r.next_pc >= 0 ? r.next_pc : 0x2000 + static_cast<int>(r.bytes);
    EXPECT_EQ(current.PC, expected_pc) << name(r.page, r.opcode) << " " << r.text;
    EXPECT_EQ(current.CYCLES, r.cycles) << name(r.page, r.opcode) << " " << r.text;

    const OPCODE_INFO* info = find_opcode(static_cast<uint8_t>(r.page), static_cast<uint8_t>(r.opcode));
    ASSERT_NE(info, nullptr) << name(r.page, r.opcode);
    EXPECT_EQ(info->bytes, r.bytes) << name(r.page, r.opcode);
    EXPECT_EQ(info->cycles, r.cycles) << name(r.page, r.opcode);
  }
}

TEST_F(OpcodeMapTest, LengthsAgreeWithObjdump) {
  std::ifstream in(core_test::source_path("tests/core/data/objdump_lengths.txt"));
  ASSERT_TRUE(in) << "objdump length table missing";
  std::string line;
  int compared = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    unsigned page, op, length;
    s >> std::hex >> page >> op >> std::dec >> length;
    const OPCODE_INFO* info = find_opcode(static_cast<uint8_t>(page), static_cast<uint8_t>(op));
    // Handled before the length test and not counted in compared.
    if (page == 0 && op == 0) {
      // TEST: objdump decodes it, the simulator leaves it unknown on purpose.
      EXPECT_EQ(info, nullptr);
      continue;
    }
    // Length 0 marks an opcode objdump does not decode; the simulator must not define it either.
    if (length == 0) {
      EXPECT_EQ(info, nullptr) << name(page, op) << " is defined here but not by objdump";
      continue;
    }
    ASSERT_NE(info, nullptr) << name(page, op) << " is decoded by objdump (" << line << ") but not defined here";
    EXPECT_EQ(info->bytes, length) << name(page, op) << " " << info->mnemonic << ": objdump says " << line;
    ++compared;
  }
  // The exact count keeps a shortened length file from passing unnoticed.
  EXPECT_EQ(compared, 307);
}

}  // namespace
