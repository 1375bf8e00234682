// The S-record reader and the reset that starts every load.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/cpu.h"
#include "memory/memory.h"
#include "sim/code_buffer.h"
#include "sim/loader.h"
#include "sim/run.h"
#include "sim/state.h"
#include "tests/support/machine.h"

namespace {

// Each test gets a fresh machine from MachineTest and a new directory under /tmp. Tests write
// S-record text with write_file, which remembers the path for TearDown, and check memory through
// expect_loads.
class LoaderTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    char pattern[] = "/tmp/zorbu_loader_XXXXXX";
    // mkdtemp puts the real name in place of the X characters, so pattern has to be a writable
    // array and is copied to dir_ only after the call.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // rmdir takes only an empty directory, so the files go first.
    for (const auto& f : files_) std::remove(f.c_str());
    rmdir(dir_.c_str());
  }
  std::string write_file(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    // Binary mode keeps the text byte for byte, which the cases with a CR LF end or no newline at
    // all depend on.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    files_.push_back(path);
    return path;
  }
  // Loads `text` and checks that exactly the bytes of `expected` changed.
  void expect_loads(const std::string& text, const std::map<uint16_t, uint8_t>& expected) {
    // The copy covers all 64 KB, so a stray write shows up as well as a missing one. A listed byte
    // that already held its value proves nothing about the load. A failed ASSERT below leaves only
    // this helper; the calling test goes on.
    std::vector<uint8_t> before(emul_ptr, emul_ptr + 0x10000);
    ASSERT_TRUE(read_s19_file(write_file("prog.s19", text).c_str()));
    for (const auto& [address, byte] : expected) before[address] = byte;
    // The counter is wider than an address: a 16-bit one would wrap from $FFFF to 0 and the loop
    // would never end.
    for (uint32_t a = 0; a < 0x10000; ++a)
      if (emul_ptr[a] != before[a]) ADD_FAILURE() << std::hex << "$" << a << " holds $" << int(emul_ptr[a])
                                                  << ", expected $" << int(before[a]);
  }
  std::string dir_;
  std::vector<std::string> files_;
};

struct LoadCase {
  const char* name;
  std::string text;
  std::map<uint16_t, uint8_t> bytes;
};

TEST_F(LoaderTest, RecordRules) {
  // The count byte covers two address bytes, the data and the checksum: in S1050100AABB00 it is 5,
  // which leaves AA and BB as data for $0100 and $0101. With a count of 3 no data is left, so the
  // AA after E000 sits in the checksum's place.
  const LoadCase cases[] = {
      {"upper and lower case S, either case digits",
       "S1050100AABB00\ns1050110ccdd00\n", {{0x0100, 0xAA}, {0x0101, 0xBB}, {0x0110, 0xCC}, {0x0111, 0xDD}}},
      {"header, 24- and 32-bit records and end records skipped",
       "S00600004844521B\nS2060001001122FF\nS307000001003344FF\nS5030001FB\nS9030000FC\n"
       "S8040000FFFC\nS70500000000FA\n",
       {}},
      {"lines not starting with S skipped", "  S1050100AABB00\n:1050100AABB00\n", {}},
      {"data past $FFFF continues at $0000", "S106FFFE11223300\n", {{0xFFFE, 0x11}, {0xFFFF, 0x22}, {0x0000, 0x33}}},
      {"count 3 stores nothing", "S103E000AA\n", {}},
      {"count below 3 takes data up to the end of the line",
       "S102E000AABBCC\n", {{0xE000, 0xAA}, {0xE001, 0xBB}, {0xE002, 0xCC}}},
      {"count 0 as well, up to a CR LF end", "S100E000AABB\r\n", {{0xE000, 0xAA}, {0xE001, 0xBB}}},
      {"a half byte at the end is not taken", "S100E000AABBC\n", {{0xE000, 0xAA}, {0xE001, 0xBB}}},
      {"count larger than the data stops at the end", "S110E000AABB\n", {{0xE000, 0xAA}, {0xE001, 0xBB}}},
      {"other characters count as the digit 0", "S1050100G1Z200\n", {{0x0100, 0x01}, {0x0101, 0x02}}},
      {"the checksum is not checked", "S1050100AABB99\n", {{0x0100, 0xAA}, {0x0101, 0xBB}}},
      {"no newline at the end of the file", "S1050100AABB00", {{0x0100, 0xAA}, {0x0101, 0xBB}}},
      {"ROM and the register block are written like RAM",
       "S104FFFE1200\nS1041000FF00\n", {{0xFFFE, 0x12}, {0x1000, 0xFF}}},
      {"short S1 lines after a long one take nothing from it",
       "S00F0000AABBCCDDEEFF11223344556677\nS1\nS105\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Several cases expect AA at $E000; without the clearing, one could pass on what an earlier
    // one had stored.
    std::memset(emul_ptr, 0, 0x10000);
    expect_loads(c.text, c.bytes);
  }
}

TEST_F(LoaderTest, LongLineIsReadInPieces) {
  // 60 data bytes: the first read takes 99 characters, so 45 data bytes
  // (columns 8 to 97); the rest of the line does not start with S1.
  std::string line = "S13F2000";
  for (int i = 0; i < 60; ++i) {
    char b[3];
    std::snprintf(b, sizeof b, "%02X", i + 1);
    line += b;
  }
  line += "00\n";
  ASSERT_EQ(line.size(), 131u);
  std::map<uint16_t, uint8_t> expected;
  // The 99th character is the first digit of the 46th byte, 2E. A half byte is not taken, and the
  // next piece then begins with E.
  for (int i = 0; i < 45; ++i) expected[static_cast<uint16_t>(0x2000 + i)] = static_cast<uint8_t>(i + 1);
  expect_loads(line, expected);

  // A piece that itself starts with S1 is loaded, though it is no line.
  std::memset(emul_ptr, 0, 0x10000);
  const std::string header = "S0" + std::string(97, '0');  // 99 characters
  expect_loads(header + "S1050300ABCD00\n", {{0x0300, 0xAB}, {0x0301, 0xCD}});
}

TEST_F(LoaderTest, MissingEmptyOrUnreadableFileIsAFailure) {
  EXPECT_FALSE(read_s19_file((dir_ + "/absent.s19").c_str()));
  EXPECT_FALSE(read_s19_file(""));
  EXPECT_FALSE(read_s19_file(dir_.c_str()));  // opens on some systems, but cannot be read
}

TEST_F(LoaderTest, SecondLoadKeepsBytesItDoesNotOverwrite) {
  expect_loads("S1060100010203F0\n", {{0x0100, 1}, {0x0101, 2}, {0x0102, 3}});
  // The copy taken in this second call already holds 1, 2 and 3, so a load that cleared memory
  // first would fail here.
  expect_loads("S1040101AA00\n", {{0x0101, 0xAA}});
  EXPECT_EQ(emul_ptr[0x0100], 1);
  EXPECT_EQ(emul_ptr[0x0102], 3);
}

TEST_F(LoaderTest, ResetClearsMarksRegistersAndTheCodeBuffer) {
  emul_ptr[0x0100] = 0x77;
  map_ptr[0x0100].breakpoint = 1;
  map_ptr[0xE000].watchpoint = 1;
  current.PC = 0xE000;
  current.ACCA.all = 0x12;
  current.CYCLES = 99;
  decode_line(0xE000);
  code_top = 5;
  // Like the marks, registers and code_top above, these flags get values other than those checked
  // below, so the checks cannot pass unless the reset changes them.
  refresh_code_window = refresh_mem_window = FALSE;
  simulation.mode = MODE_EXPANDED;  // the map follows the configured mode

  reset_for_load();

  EXPECT_EQ(map_ptr[0x0100].breakpoint, 0);
  EXPECT_EQ(map_ptr[0xE000].watchpoint, 0);
  EXPECT_EQ(map_ptr[0x4000].ram1, 1);  // external RAM in expanded mode
  EXPECT_EQ(current.PC, 0);
  EXPECT_EQ(current.ACCA.all, 0);
  EXPECT_EQ(current.CYCLES, 0u);
  EXPECT_EQ(code_position, -1);
  EXPECT_EQ(code_top, 0);
  for (int i = 0; i < CODE_LINES; ++i) {
    ASSERT_EQ(code_map[i], 0xFFFF) << "line " << i;
    ASSERT_STREQ(code_array[i], "") << "line " << i;
  }
  EXPECT_TRUE(refresh_code_window && refresh_mem_window);
  EXPECT_EQ(emul_ptr[0x0100], 0x77);  // memory keeps its contents
}

}  // namespace
