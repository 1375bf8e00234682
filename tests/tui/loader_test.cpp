// The S-record reader and the reset that starts every load.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/cpu.h"
#include "memory/memory.h"
#include "machine/code_buffer.h"
#include "machine/s19_loader.h"
#include "tui/load_dialog.h"
#include "tui/interactive_run.h"
#include "tui/screen_state.h"
#include "tests/support/s_record.h"
#include "tests/tui/screen_test.h"
#include "tests/support/temp_dir.h"

namespace {

// Feeds S-record text to the loader and checks three results: the bytes in emul_ptr, the fields of
// the returned S19Load, and the messages built from it. Tests of stored bytes go through
// expect_loads, which writes a file, loads it and compares all 64 KiB with a copy taken before the
// load. Others hand a buffer to load_s19_bytes, or a path to load_s19_file, and read the result
// directly. Emulated memory and the simulation settings are globals that outlast a single load, so
// table loops prepare them again for each case where the outcome depends on them.
class LoaderTest : public ScreenTest {
 protected:
  // Loads `text` from a file and checks that exactly the bytes of `expected`
  // changed.
  S19Load expect_loads(const std::string& text, const std::map<uint16_t, uint8_t>& expected) {
    // The expected bytes are laid over this copy, so an address not named must keep its old value.
    // A write of the value already there goes unnoticed, which is why the callers use data that
    // differs from what memory holds.
    std::vector<uint8_t> before(emul_ptr, emul_ptr + 0x10000);
    TempDir::write("prog.s19", text);
    const S19Load load = load_s19_file("prog.s19");
    // Checks read and not ok, because a text without any S1 record is read but not ok, and several
    // cases here expect exactly that.
    EXPECT_TRUE(load.read) << load.error;
    for (const auto& [address, byte] : expected) before[address] = byte;
    // The counter is wider than an address: a uint16_t would wrap from $FFFF to $0000 and the loop
    // would not end.
    for (uint32_t a = 0; a < 0x10000; ++a)
      if (emul_ptr[a] != before[a]) ADD_FAILURE() << std::hex << "$" << a << " holds $" << int(emul_ptr[a])
                                                  << ", expected $" << int(before[a]);
    return load;
  }
  // The bare file names used in the tests resolve inside this directory. GoogleTest builds a new
  // fixture for each test, so no file carries over from one test to the next.
  TempDir dir_;
};

// Returns the record without a line end; callers append LF themselves, which lets a test choose
// how its lines are joined.
std::string record(char type, uint16_t address, const std::vector<uint8_t>& data) {
  return s_record(type, address, data);
}

// Yields 1, 2, 3 and so on. Up to n = 255 no byte is zero, so every stored byte shows against
// zeroed memory, and a shifted or missing byte gives a mismatch.
std::vector<uint8_t> counting_bytes(int n) {
  std::vector<uint8_t> data;
  for (int i = 0; i < n; ++i) data.push_back(static_cast<uint8_t>(i + 1));
  return data;
}

struct LoadCase {
  const char* name;
  std::string text;
  // The only addresses that may change, over memory zeroed beforehand; an empty map demands that
  // the text stores nothing.
  std::map<uint16_t, uint8_t> bytes;
};

TEST_F(LoaderTest, RecordRules) {
  // The count covers two address bytes, the data and one checksum byte, so count - 3 bytes are
  // stored: S105 at $0100 stores AA and BB, and in S103 the AA is already the checksum. Counts 0
  // and 2 would give a negative length, and there the line end is the limit instead. Many
  // checksums below are plain 00 and wrong, which does not affect what is stored.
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
      {"a bad checksum loads all the same", "S1050100AABB99\n", {{0x0100, 0xAA}, {0x0101, 0xBB}}},
      {"no newline at the end of the file", "S1050100AABB00", {{0x0100, 0xAA}, {0x0101, 0xBB}}},
      {"ROM and the register block are written like RAM",
       "S104FFFE1200\nS1041000FF00\n", {{0xFFFE, 0x12}, {0x1000, 0xFF}}},
      {"short S1 lines after a long one take nothing from it",
       "S00F0000AABBCCDDEEFF11223344556677\nS1\nS105\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case stored. Without this, the case with no final newline would
    // pass even if it loaded nothing, since the case before it leaves the same AA BB at $0100.
    std::memset(emul_ptr, 0, 0x10000);
    expect_loads(c.text, c.bytes);
  }
}

TEST_F(LoaderTest, LongRecordsAreLoadedWhole) {
  // 64 data bytes at $E000 (a 137-character line) and the longest record the
  // count allows, 252 data bytes.
  for (int n : {64, 252}) {
    SCOPED_TRACE(n);
    std::memset(emul_ptr, 0, 0x10000);
    // With n = 252 the count byte is 252 + 2 + 1 = 255, the largest value two hex digits can hold.
    const std::vector<uint8_t> data = counting_bytes(n);
    std::map<uint16_t, uint8_t> expected;
    for (size_t i = 0; i < data.size(); ++i) expected[static_cast<uint16_t>(0xE000 + i)] = data[i];
    const S19Load load = expect_loads("S00600004844521B\n" + record('1', 0xE000, data) + "\n" + record('9', 0xE000, {}) + "\n",
                                      expected);
    EXPECT_TRUE(load.ok);
    EXPECT_EQ(load.s1_records, 1u);
    EXPECT_TRUE(load.bad_checksum_lines.empty());
    ASSERT_EQ(load.written.size(), 1u);
    // Both ends of a written range are inclusive: 64 bytes at $E000 give $E000-$E03F. The S0 and
    // S9 lines add no range.
    EXPECT_EQ(load.written[0], std::make_pair(uint16_t{0xE000}, static_cast<uint16_t>(0xE000 + n - 1)));
  }
  // A long line of another type holds no record, whatever it carries later.
  std::memset(emul_ptr, 0, 0x10000);
  // The embedded S1 begins after 99 characters. A reader that cut lines at that length would take
  // the rest for a new line and store AB CD at $0300.
  expect_loads("S0" + std::string(97, '0') + "S1050300ABCD00\n", {});
}

TEST_F(LoaderTest, BadChecksumsAreReportedByLineAndLoadedAsTheyRead) {
  struct Case {
    const char* name;
    std::string text;
    // Line numbers counted from 1, in file order; blank lines and lines of other types count too.
    std::vector<unsigned> bad;
  };
  // A good checksum is the ones' complement of the low byte of the sum of count, address and data.
  // For S1050100AABB the sum is $05 + $01 + $00 + $AA + $BB = $16B, and inverting $6B gives $94.
  // For S903E000 it is $E3, giving $1C.
  const Case cases[] = {
      {"good records", record('1', 0x0100, {0xAA, 0xBB}) + "\n" + record('9', 0xE000, {}) + "\n", {}},
      {"hand-checked records", "S1050100AABB94\r\nS903E0001C\r\n", {}},
      {"a wrong checksum, counted past blank and other lines",
       "S00600004844521B\n\nS1050100AABB93\n" + record('1', 0x0200, {1}) + "\nS1050100AABB00\n", {3, 5}},
      {"the count asks for more bytes than the line holds", "S1060100AABB94\n", {1}},
      {"a character that is not a digit", "S1050100AXBB94\n", {1}},
      {"a count that leaves no room for the address", "S102E000AABBCC\n", {1}},
      {"a damaged end record", "S903E0001D\n", {1}},
      {"header and other types are not checked", "S0030000FF\nS2060001001122FF\nS5030001FF\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir::write("prog.s19", c.text);
    const S19Load load = load_s19_file("prog.s19");
    EXPECT_TRUE(load.read) << load.error;
    EXPECT_EQ(load.bad_checksum_lines, c.bad);
  }
  // Loaded all the same.
  std::memset(emul_ptr, 0, 0x10000);
  expect_loads("S1050100AABB00\n", {{0x0100, 0xAA}, {0x0101, 0xBB}});
  // The length 15 is the 14 characters of the record plus its newline, without the terminating
  // null.
  EXPECT_EQ(checksum_messages(load_s19_bytes("S1050100AABB00\n", 15), 20),
            std::vector<std::string>{"line 1: bad checksum; the record is loaded as it reads"});
  std::string many;
  for (int i = 0; i < 5; ++i) many += "S1050100AABB00\n";
  // The second argument limits how many bad lines get a message of their own; the rest share one
  // closing line, here 5 - 2 = 3.
  EXPECT_EQ(checksum_messages(load_s19_bytes(many.data(), many.size()), 2),
            (std::vector<std::string>{"line 1: bad checksum; the record is loaded as it reads",
                                      "line 2: bad checksum; the record is loaded as it reads",
                                      "and 3 more lines with bad checksums"}));
}

TEST_F(LoaderTest, TheEndRecordAndTheWrittenRanges) {
  // Three bytes from $FFFE run past the top of memory, so the third lands at $0000. The records at
  // $0100 and $0101 are separate but touch.
  const std::string text = record('1', 0xFFFE, {1, 2, 3}) + "\n" + record('1', 0x0100, {4}) + "\n" +
                           record('1', 0x0101, {5}) + "\n" + record('9', 0xE010, {}) + "\n" + record('9', 0x1234, {}) + "\n";
  const S19Load load = load_s19_bytes(text.data(), text.size());
  EXPECT_TRUE(load.ok);
  EXPECT_EQ(load.s1_records, 3u);
  EXPECT_TRUE(load.has_s9);
  EXPECT_EQ(load.s9_address, 0xE010) << "the first end record";
  // Ranges come out in ascending address order, not file order. The wrapped record is split in two
  // and the touching records are joined, so s1_records and the number of ranges need not agree.
  const std::vector<std::pair<uint16_t, uint16_t>> written = {{0x0000, 0x0000}, {0x0100, 0x0101}, {0xFFFE, 0xFFFF}};
  EXPECT_EQ(load.written, written);
  EXPECT_TRUE(s19_wrote(load, 0x0000));
  EXPECT_TRUE(s19_wrote(load, 0x0101));
  EXPECT_TRUE(s19_wrote(load, 0xFFFF));
  // $0102 and $0001 lie one past the end of a range, which catches a test that treats the last
  // address as exclusive or off by one.
  EXPECT_FALSE(s19_wrote(load, 0x0102));
  EXPECT_FALSE(s19_wrote(load, 0x0001));
  EXPECT_FALSE(load_s19_bytes("", 0).has_s9);
}

TEST_F(LoaderTest, ChecksumsOfTheCheckedInProgramsAreGood) {
  // Every S19 file of the repository was made by m68hc11-objcopy.
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(ZORBU_SOURCE_DIR)) {
    // The directory test looks for "/build" anywhere in the path, so files below any directory
    // whose name starts with build are skipped.
    if (entry.path().extension() != ".s19" || entry.path().string().find("/build") != std::string::npos) continue;
    if (entry.path().filename() == "nos1.s19") continue;  // no records to check
    SCOPED_TRACE(entry.path().string());
    const S19Load load = load_s19_file(entry.path().c_str());
    EXPECT_TRUE(load.ok) << load.error;
    // The message is evaluated only when the expectation fails, so element 0 is read only from a
    // list that is not empty.
    EXPECT_TRUE(load.bad_checksum_lines.empty()) << "first bad line " << load.bad_checksum_lines[0];
    ++files;
  }
  // A walk that found no files would pass every check in the loop; this minimum makes that fail.
  EXPECT_GE(files, 10);
}

TEST_F(LoaderTest, WhatCannotBeLoadedIsRefusedWithTheReason) {
  // A nonzero fill lets the check after the loop notice even a stray zero written by a refused
  // load.
  std::memset(emul_ptr, 0x5A, 0x10000);
  ASSERT_EQ(mkfifo("fifo.s19", 0600), 0);
  ASSERT_EQ(mkdir("dir.s19", 0700), 0);
  {
    // Larger than the limit, without writing all of it.
    std::FILE* f = std::fopen("huge.s19", "wb");
    ASSERT_NE(f, nullptr);
    // One byte over the limit, so the size check is tried right at its edge.
    ASSERT_EQ(ftruncate(fileno(f), static_cast<off_t>(S19_MAX_FILE_SIZE + 1)), 0);
    std::fclose(f);
  }
  TempDir::write("empty.s19", "");
  TempDir::write("text.s19", "hello\nS0030000FC\nS2060001001122FF\nS9030000FC\n");
  struct Case {
    const char* path;
    // Tells a file refused before reading from one that was read but held no S1 record; ok is
    // false for both. The S0, S2 and S9 lines of text.s19 do not make it loadable.
    bool read;
    const char* error;
  };
  const Case cases[] = {
      {"absent.s19", false, "cannot open: No such file or directory"},
      {"", false, "cannot open: No such file or directory"},
      {"dir.s19", false, "not a regular file (it is a directory)"},
      {"fifo.s19", false, "not a regular file (it is a FIFO)"},  // no writer: must not wait for one
      {"/dev/zero", false, "not a regular file (it is a device)"},
      {"huge.s19", false, "too large (over 16 MiB)"},
      {"empty.s19", true, "not an S-record file"},
      {"text.s19", true, "not an S-record file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const S19Load load = load_s19_file(c.path);
    EXPECT_FALSE(load.ok);
    EXPECT_EQ(load.read, c.read);
    EXPECT_EQ(load.error, c.error);
    // read_s19_file reports read rather than ok, so it returns true for the empty file and the
    // plain text as well.
    EXPECT_EQ(read_s19_file(c.path) != FALSE, c.read);
  }
  for (uint32_t a = 0; a < 0x10000; ++a) ASSERT_EQ(emul_ptr[a], 0x5A) << std::hex << a;
  const std::string big(S19_MAX_FILE_SIZE + 1, '\n');
  EXPECT_EQ(load_s19_bytes(big.data(), big.size()).error, "too large (over 16 MiB)");
}

TEST_F(LoaderTest, RecordsWhereTheChipAndModeHaveNoMemoryAreNamed) {
  // The memory of each chip and mode from the MC68HC11E data: the E9 parts
  // have RAM at $0000-$01FF, the registers at $1000, EEPROM at $B600-$B7FF
  // and ROM/EPROM at $D000-$FFFF; expanded mode adds external memory
  // wherever the chip has none, bootstrap mode the boot ROM at $BF00-$BFFF.
  // The E0 has no ROM at all.
  struct Case {
    const char* name;
    uint8_t chip, mode;
    std::vector<std::pair<uint16_t, uint16_t>> records;  // first, length
    // First and last address, both inclusive, unlike the lengths in records. $20 bytes at $01F0
    // reach $020F; RAM ends at $01FF, which leaves $0200-$020F unmapped.
    std::vector<std::pair<uint16_t, uint16_t>> unmapped;
    const char* message;
  };
  const Case cases[] = {
      {"all in memory", 5, MODE_SINGLE_CHIP, {{0xE000, 16}, {0x0000, 0x200}, {0xB600, 4}}, {}, ""},
      {"lab program at $2000", 5, MODE_SINGLE_CHIP, {{0x2000, 0x20}, {0x2020, 0x26}}, {{0x2000, 0x2045}},
       "records at $2000-$2045 fall outside the memory of the MC68HC711E9 in single-chip mode; expanded mode maps "
       "them"},
      {"part in RAM, part past it", 4, MODE_SINGLE_CHIP, {{0x01F0, 0x20}}, {{0x0200, 0x020F}},
       "records at $0200-$020F fall outside the memory of the MC68HC11E9 in single-chip mode; expanded mode maps "
       "them"},
      {"boot ROM addresses", 5, MODE_SINGLE_CHIP, {{0xBF00, 1}}, {{0xBF00, 0xBF00}},
       "records at $BF00 fall outside the memory of the MC68HC711E9 in single-chip mode; bootstrap and expanded "
       "modes map them"},
      {"an E0 has no ROM", 1, MODE_BOOTSTRAP, {{0xE000, 2}}, {{0xE000, 0xE001}},
       "records at $E000-$E001 fall outside the memory of the MC68HC11E0 in bootstrap mode; expanded mode maps "
       "them"},
      {"more ranges than are named", 5, MODE_SINGLE_CHIP,
       {{0x2000, 1}, {0x3000, 1}, {0x4000, 1}, {0x5000, 1}, {0x6000, 1}, {0x7000, 1}},
       {{0x2000, 0x2000}, {0x3000, 0x3000}, {0x4000, 0x4000}, {0x5000, 0x5000}, {0x6000, 0x6000}, {0x7000, 0x7000}},
       "records at $2000, $3000, $4000, $5000 and 2 more ranges fall outside the memory of the MC68HC711E9 in "
       "single-chip mode; expanded mode maps them"},
      {"a chip code without memory: no mode maps it", 0, MODE_EXPANDED, {{0x2000, 1}}, {{0x2000, 0x2000}},
       "records at $2000 fall outside the memory of chip code 0 in expanded mode"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    simulation.chip = c.chip;
    simulation.mode = c.mode;
    // Must follow the two assignments: the reset builds the memory map from the configured chip
    // and mode, and the load is judged against that map.
    reset_for_load();
    std::string text;
    for (const auto& [first, length] : c.records) {
      std::vector<uint8_t> data(length, 0x11);
      // A single S1 record cannot hold the $200 bytes of the RAM case, so data goes out in pieces
      // of 32 with a shorter last one: $26 bytes become 32 and 6. The unmapped ranges must
      // therefore be joined across records.
      for (size_t at = 0; at < data.size(); at += 32) {
        const std::vector<uint8_t> piece(data.data() + at, data.data() + std::min(data.size(), at + 32));
        text += record('1', static_cast<uint16_t>(first + at), piece) + "\n";
      }
    }
    const S19Load load = load_s19_bytes(text.data(), text.size());
    EXPECT_TRUE(load.ok);
    EXPECT_EQ(load.unmapped, c.unmapped);
    EXPECT_EQ(unmapped_message(load), c.message);
  }
}

TEST_F(LoaderTest, TheStatusLineNoteFitsItsWidth) {
  reset_for_load();  // MC68HC711E9, single chip
  struct Case {
    const char* name;
    std::string text;
    const char* note;
  };
  const std::string bad = "S1050100AABB00\n";
  // The note changes form with the number of bad lines: one, two, or a total with the first line.
  // In the last case the text takes 48 characters, and the 24 of the mode hint would make 72, over
  // the 58 available, so the hint is dropped.
  const Case cases[] = {
      {"nothing to say", record('1', 0xE000, {1}) + "\n", ""},
      {"one bad checksum", "S0030000FC\n" + bad, "Bad checksum on line 2"},
      {"two", bad + bad, "Bad checksums on lines 1 and 2"},
      {"many", "\n" + bad + bad + bad + bad, "Bad checksums on 4 lines from line 2"},
      {"unmapped, with the mode that maps it", record('1', 0x2000, {1, 2}) + "\n",
       "No memory at $2000-$2001 (expanded mode maps it)"},
      {"unmapped in two ranges", record('1', 0x2000, {1}) + "\n" + record('1', 0xBF00, {1}) + "\n",
       "No memory at $2000 and 1 more (expanded mode maps them)"},
      {"both: the hint gives way", bad + record('1', 0x2000, {1, 2}) + "\n",
       "Bad checksum on line 1; no memory at $2000-$2001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const S19Load load = load_s19_bytes(c.text.data(), c.text.size());
    EXPECT_EQ(load_status_text(load, 58), c.note);
  }
  const std::string text = bad + record('1', 0x2000, {1, 2}) + "\n";
  const S19Load both = load_s19_bytes(text.data(), text.size());
  // The three dots count towards the width: 17 characters of text and 3 dots make 20.
  EXPECT_EQ(load_status_text(both, 20), "Bad checksum on l...");
}

TEST_F(LoaderTest, SecondLoadKeepsBytesItDoesNotOverwrite) {
  expect_loads("S1060100010203F0\n", {{0x0100, 1}, {0x0101, 2}, {0x0102, 3}});
  // No reset stands between the two loads. The loader itself clears nothing, so the neighbours of
  // $0101 keep the first load's bytes.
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
  // Puts a line into the listing, so the code buffer checks below have something to see cleared.
  decode_line(0xE000);
  code_buffer.code_top = 5;
  // Lowered first, so that finding them set afterwards proves the reset raised them.
  screen_view.refresh_code_window = screen_view.refresh_mem_window = screen_view.refresh_reg_window = FALSE;
  simulation.mode = MODE_EXPANDED;  // the map follows the configured mode

  reset_view_for_load();

  EXPECT_EQ(map_ptr[0x0100].breakpoint, 0);
  EXPECT_EQ(map_ptr[0xE000].watchpoint, 0);
  EXPECT_EQ(map_ptr[0x4000].ram1, 1);  // external RAM in expanded mode
  EXPECT_EQ(current.PC, 0);
  EXPECT_EQ(current.ACCA.all, 0);
  EXPECT_EQ(current.CYCLES, 0u);
  EXPECT_EQ(code_buffer.code_position, -1);
  EXPECT_EQ(code_buffer.code_top, 0);
  for (int i = 0; i < CODE_LINES; ++i) {
    // $FFFF marks a line without an instruction. The listing is searched in ascending address
    // order, so this value keeps unused lines behind the used ones.
    ASSERT_EQ(code_buffer.code_map[i], 0xFFFF) << "line " << i;
    ASSERT_STREQ(code_buffer.code_array[i], "") << "line " << i;
  }
  EXPECT_TRUE(screen_view.refresh_code_window && screen_view.refresh_mem_window);
  EXPECT_TRUE(screen_view.refresh_reg_window) << "the registers were reset too";
  EXPECT_EQ(emul_ptr[0x0100], 0x77);  // memory keeps its contents
}

}  // namespace
