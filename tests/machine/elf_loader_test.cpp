// ELF executables as programs: the segments into memory as S1 records go,
// the entry point as the start, and every damaged header refused before a
// byte of memory changes.
#include "machine/elf_loader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "machine/program_start.h"
#include "machine/status_notes.h"
#include "memory/memory.h"
#include "tests/support/elf_builder.h"
#include "tests/support/elf_programs.h"
#include "tests/support/machine.h"
#include "tests/support/symbols.h"
#include "tests/support/temp_dir.h"

namespace {

using Ranges = std::vector<std::pair<uint16_t, uint16_t>>;

// Code at $E000 (entry $E001), and a RAM block at $0040 that runs where it
// loads: two bytes, then two zeros.
std::string sample_elf(ElfLayout* layout = nullptr) {
  // Each segment gives its run address, load address, bytes and size in memory. The second has two
  // bytes and a size of 4, so $42 and $43 are to be zeroed. The entry lies one past the segment's
  // start, so a loader that took $E000 as the start would be noticed. The one symbol brings the
  // section headers that the damage cases edit.
  return build_elf(0xE001, {{0xE000, 0xE000, std::string("\x86\x07\x20\xFE", 4), 4}, {0x40, 0x40, "\xAA\xBB", 4}},
                   {{"start", 0xE001, elf_info(1, 2), 1}}, layout);
}

// Every address holds a byte of its own, so a write anywhere shows.
std::vector<uint8_t> fill_memory() {
  // As 7 is odd, any 256 neighbouring addresses get different values. At $42 the pattern gives 66
  // * 7 + 3 = 465, which is $D1 in a byte, so a zero written there can be told from memory left
  // alone.
  for (uint32_t a = 0; a < 0x10000; ++a) emul_ptr[a] = static_cast<uint8_t>(a * 7 + 3);
  return std::vector<uint8_t>(emul_ptr, emul_ptr + 0x10000);
}
// Compares as many bytes as the image holds, so it needs the full 64K copy that fill_memory
// returns to cover all of memory.
bool memory_is(const std::vector<uint8_t>& image) { return std::equal(image.begin(), image.end(), emul_ptr); }

class ElfLoad : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // The tests that load bytes directly pass no reset function, unlike those going through
    // load_s19_noted, so the reset is done here for them.
    reset_for_load();
  }
};

TEST_F(ElfLoad, SegmentsGoToTheirAddressesWithTheirZerosAndTheEntryIsTheStart) {
  const std::vector<uint8_t> before = fill_memory();
  const std::string elf = sample_elf();
  ASSERT_TRUE(is_elf(elf.data(), elf.size()));
  const S19Load load = load_program_bytes(elf.data(), elf.size());
  ASSERT_TRUE(load.ok) << load.error;
  EXPECT_TRUE(load.elf);
  EXPECT_TRUE(load.read);
  EXPECT_EQ(load.segments, 2u);
  EXPECT_EQ(load.s1_records, 0u);
  // The ranges include both ends and come in address order, although the ELF lists $E000 first.
  // The zeros count as written: $40-$43, not $40-$41.
  EXPECT_EQ(load.written, (Ranges{{0x40, 0x43}, {0xE000, 0xE003}}));
  EXPECT_TRUE(load.unmapped.empty()) << "RAM and ROM of the default chip";
  const uint8_t expected[][2] = {{0x40, 0xAA}, {0x41, 0xBB}, {0x42, 0}, {0x43, 0}};
  for (const auto& [address, value] : expected) EXPECT_EQ(emul_ptr[address], value) << address;
  EXPECT_EQ(peek_word(0xE000), 0x8607);
  EXPECT_EQ(peek_word(0xE002), 0x20FE);
  // The counter is 32 bits wide because a 16-bit one would wrap to 0 before reaching $10000.
  // ASSERT stops at the first wrong byte instead of reporting thousands.
  for (uint32_t a = 0; a < 0x10000; ++a)
    if (!s19_wrote(load, static_cast<uint16_t>(a))) {
      ASSERT_EQ(emul_ptr[a], before[a]) << "$" << std::hex << a;
    }

  // Neither segment covers $FFFE, so no reset vector was loaded and the ELF entry decides.
  const ProgramStart start = program_start(load);
  EXPECT_EQ(start.source, ProgramStart::ELF_ENTRY);
  EXPECT_EQ(start.pc, 0xE001);
}

TEST_F(ElfLoad, ASegmentLoadedAwayFromWhereItRunsGetsNoZerosAndTheResetVectorStillWins) {
  // Initialised data for $0000 kept in ROM at $E100 (memsz 8: a .bss after
  // it), and the reset vector; entry $0000 counts as an address.
  const std::string elf = build_elf(0x0000, {{0x0000, 0xE100, "\x01\x02", 8}, {0xFFFE, 0xFFFE, "\xE1\x00", 2}});
  fill_memory();
  const S19Load load = load_elf_bytes(elf.data(), elf.size());
  ASSERT_TRUE(load.ok) << load.error;
  // The size of 8 leaves six zeros, but they belong after the run address $0000, not in ROM after
  // $E101, so only the two bytes from the file are written.
  EXPECT_EQ(load.written, (Ranges{{0xE100, 0xE101}, {0xFFFE, 0xFFFF}}));
  EXPECT_EQ(program_start(load).source, ProgramStart::RESET_VECTOR);
  // The vector bytes $E1 $00 at $FFFE give $E100, not the ELF's entry $0000.
  EXPECT_EQ(program_start(load).pc, 0xE100);
  // Memory is not refilled between the two loads. The choice therefore has to rest on what this
  // load wrote, not on whatever $FFFE holds from the one before.
  const std::string no_vector = build_elf(0x0000, {{0x0000, 0xE100, "\x01\x02", 8}});
  const S19Load entry_zero = load_elf_bytes(no_vector.data(), no_vector.size());
  EXPECT_EQ(program_start(entry_zero).source, ProgramStart::ELF_ENTRY);
  EXPECT_EQ(program_start(entry_zero).pc, 0x0000);
}

TEST_F(ElfLoad, BytesWhereTheChipHasNoMemoryAreSaidAsForRecords) {
  const std::string elf = build_elf(0xE000, {{0x2000, 0x2000, "\x01\x02\x03", 3}});
  const S19Load load = load_elf_bytes(elf.data(), elf.size());
  // Bytes outside the chip's memory do not fail the load; they are only listed in unmapped, from
  // which both messages are made.
  ASSERT_TRUE(load.ok);
  EXPECT_EQ(load.unmapped, (Ranges{{0x2000, 0x2002}}));
  EXPECT_EQ(unmapped_message(load),
            "segments at $2000-$2002 fall outside the memory of the MC68HC711E9 in single-chip mode; expanded mode "
            "maps them");
  EXPECT_EQ(load_status_text(load, 58), "No memory at $2000-$2002 (expanded mode maps it)");
}

// One way to spoil a good ELF file. The change edits a copy in place, and the error is the whole
// text expected, so rewording a message in the loader means changing it here too.
struct Damage {
  const char* what;
  // The layout is passed along because the place of the section headers depends on the built file,
  // while the program headers start at 52.
  std::function<void(std::string&, const ElfLayout&)> change;
  const char* error;
};

const std::vector<Damage>& damages() {
  // Offset of a field in a program header: 32 bytes each, after the 52-byte ELF header. ph(1, 4) =
  // 52 + 32 + 4 = 88 is the file offset of the second segment. Segments count from 0 here but from
  // 1 in the messages, so ph(1, ...) goes with "segment 2".
  const auto ph = [](size_t segment, size_t field) { return 52 + 32 * segment + field; };
  // The same for the 40-byte section headers. Sections count from 0 in the messages too: section 1
  // is the symbol table and section 2 its strings.
  const auto sh = [](const ElfLayout& l, size_t section, size_t field) { return l.shoff + 40 * section + field; };
  // Several values are chosen to wrap in 32 bits: program headers at $FFFFFFF0 plus 2 * 32 bytes
  // would end at $30, and $40 plus a size of $FFFFFFFF at $3F, both looking valid if summed too
  // narrowly. Where a case changes two fields, the second keeps another check from answering
  // first: "segment size" raises the memory size as well, so that the file size does not exceed it
  // and the end of the file is what fails.
  static const std::vector<Damage> cases = {
      {"cut in its header", [](std::string& b, const ElfLayout&) { b.resize(30); },
       "damaged ELF file: cut short in its header (30 of 52 bytes)"},
      {"64-bit", [](std::string& b, const ElfLayout&) { b[4] = 2; }, "a 64-bit ELF file; the 68HC11's are 32-bit"},
      {"no class", [](std::string& b, const ElfLayout&) { b[4] = 0; }, "ELF file of unknown class 0 (not 32-bit)"},
      {"little-endian", [](std::string& b, const ElfLayout&) { b[5] = 1; },
       "a little-endian ELF file; the 68HC11's are big-endian"},
      {"byte order 3", [](std::string& b, const ElfLayout&) { b[5] = 3; },
       "ELF file of unknown byte order 3 (not big-endian)"},
      {"identification version", [](std::string& b, const ElfLayout&) { b[6] = 0; },
       "damaged ELF file: ELF version 0 in its identification, not 1"},
      {"another machine", [](std::string& b, const ElfLayout&) { put16(b, 18, 4); },
       "ELF file for machine 4, not the 68HC11 (70)"},
      {"object file", [](std::string& b, const ElfLayout&) { put16(b, 16, 1); },
       "an ELF object file, not an executable (link it with m68hc11-ld first)"},
      {"shared object", [](std::string& b, const ElfLayout&) { put16(b, 16, 3); },
       "an ELF shared object, not an executable"},
      {"type 9", [](std::string& b, const ElfLayout&) { put16(b, 16, 9); }, "ELF file of type 9, not an executable"},
      {"version", [](std::string& b, const ElfLayout&) { put32(b, 20, 2); }, "damaged ELF file: ELF version 2, not 1"},
      {"header size", [](std::string& b, const ElfLayout&) { put16(b, 40, 64); },
       "damaged ELF file: header size 64, not 52"},
      {"entry past $FFFF", [](std::string& b, const ElfLayout&) { put32(b, 24, 0x10000); },
       "damaged ELF file: entry point $10000 beyond $FFFF"},
      {"no program headers", [](std::string& b, const ElfLayout&) { put16(b, 44, 0); },
       "ELF file without a loadable segment"},
      {"no PT_LOAD", [ph](std::string& b, const ElfLayout&) { put32(b, ph(0, 0), 6), put32(b, ph(1, 0), 4); },
       "ELF file without a loadable segment"},
      {"program header size", [](std::string& b, const ElfLayout&) { put16(b, 42, 56); },
       "damaged ELF file: program header size 56, not 32"},
      {"program headers past the end", [](std::string& b, const ElfLayout&) { put32(b, 28, static_cast<uint32_t>(b.size() - 40)); },
       "damaged ELF file: its 2 program headers run past the end of the file"},
      {"program header offset wrapping", [](std::string& b, const ElfLayout&) { put32(b, 28, 0xFFFFFFF0); },
       "damaged ELF file: its 2 program headers run past the end of the file"},
      {"65535 program headers", [](std::string& b, const ElfLayout&) { put16(b, 44, 0xFFFF); },
       "damaged ELF file: its 65535 program headers run past the end of the file"},
      {"segment offset", [ph](std::string& b, const ElfLayout&) { put32(b, ph(1, 4), 0xFFFFFFFF); },
       "damaged ELF file: segment 2 runs past the end of the file"},
      {"segment size", [ph](std::string& b, const ElfLayout&) { put32(b, ph(0, 16), 0x7FFFFFFF), put32(b, ph(0, 20), 0xFFFFFFFF); },
       "damaged ELF file: segment 1 runs past the end of the file"},
      {"file size over memory size", [ph](std::string& b, const ElfLayout&) { put32(b, ph(0, 16), 5); },
       "damaged ELF file: segment 1 holds more bytes in the file than in memory"},
      {"segment past $FFFF", [ph](std::string& b, const ElfLayout&) { put32(b, ph(0, 8), 0xFFFE), put32(b, ph(0, 12), 0xFFFE); },
       "damaged ELF file: segment 1 at $FFFE (4 bytes) does not fit below $10000"},
      {"load address past $FFFF", [ph](std::string& b, const ElfLayout&) { put32(b, ph(1, 12), 0x12340); },
       "damaged ELF file: segment 2 at $12340 (2 bytes) does not fit below $10000"},
      {"memory size wrapping", [ph](std::string& b, const ElfLayout&) { put32(b, ph(1, 20), 0xFFFFFFFF); },
       "damaged ELF file: segment 2 at $0040 (4294967295 bytes) does not fit below $10000"},
      {"section header size", [](std::string& b, const ElfLayout&) { put16(b, 46, 0); },
       "damaged ELF file: section header size 0, not 40"},
      {"section headers past the end", [](std::string& b, const ElfLayout& l) { put32(b, 32, l.shoff + 1); },
       "damaged ELF file: its 3 section headers run past the end of the file"},
      {"symbol size", [sh](std::string& b, const ElfLayout& l) { put32(b, sh(l, 1, 36), 12); },
       "damaged ELF file: its symbol table (section 1) has entries of 12 bytes, not 16"},
      {"symbol table past the end", [sh](std::string& b, const ElfLayout& l) { put32(b, sh(l, 1, 20), 0xFFFFFFF0); },
       "damaged ELF file: its symbol table (section 1) runs past the end of the file"},
      {"strings in no section", [sh](std::string& b, const ElfLayout& l) { put32(b, sh(l, 1, 24), 7); },
       "damaged ELF file: its symbol table (section 1) names section 7 as its strings, which is no string table"},
      {"strings in the null section", [sh](std::string& b, const ElfLayout& l) { put32(b, sh(l, 1, 24), 0); },
       "damaged ELF file: its symbol table (section 1) names section 0 as its strings, which is no string table"},
      {"strings past the end", [sh](std::string& b, const ElfLayout& l) { put32(b, sh(l, 2, 16), l.shoff + 200); },
       "damaged ELF file: the string table of its symbols (section 2) runs past the end of the file"},
  };
  // The vector is static, so the reference outlives the call. The cases outlive it too, which is
  // why they capture ph and sh by copy.
  return cases;
}

TEST_F(ElfLoad, EveryDamagedHeaderIsRefusedWithItsReasonAndWritesNothing) {
  ElfLayout layout;
  const std::string good = sample_elf(&layout);
  for (const Damage& d : damages()) {
    // Each case starts from the undamaged file, so the offsets in layout fit and no damage adds to
    // another.
    std::string elf = good;
    d.change(elf, layout);
    // Refilled for each case, so that a write by one cannot be blamed on the next.
    const std::vector<uint8_t> before = fill_memory();
    ElfProgram program;
    std::string error;
    // The parser is asked first on its own, then the whole load, and both must give the same
    // reason. EXPECT lets the remaining cases run after a failure.
    EXPECT_FALSE(read_elf_program(elf.data(), elf.size(), program, error)) << d.what;
    EXPECT_EQ(error, d.error) << d.what;
    const S19Load load = load_program_bytes(elf.data(), elf.size());
    EXPECT_FALSE(load.ok) << d.what;
    // Set on refusal as well: even the file cut to 30 bytes still counts as a damaged ELF and is
    // not tried as S-records.
    EXPECT_TRUE(load.elf) << d.what;
    EXPECT_EQ(load.error, d.error) << d.what;
    // The reported ranges and memory itself are checked separately, since a load could write bytes
    // without listing them.
    EXPECT_TRUE(load.written.empty()) << d.what;
    EXPECT_TRUE(memory_is(before)) << d.what << ": memory changed";
  }
}

// Keeps the messages and drops the notes and clearings, so the test can count exactly what the
// user would be told.
class Notes final : public StatusNotes {
 public:
  void note(const char*) override {}
  void message(const char* text) override { said.push_back(text); }
  void clear_message() override {}
  std::vector<std::string> said;
};

// The count lives outside the test because the reset is handed over as a plain function. The test
// sets it to 0 before the first load.
int resets = 0;
void count_reset() { ++resets; }

TEST_F(ElfLoad, TheLoaderOfBothProgramsRefusesADamagedFileBeforeItsReset) {
  TempDir dir;
  Notes notes;
  set_status_notes(&notes);
  std::string elf = sample_elf();
  // Offset 18 holds the machine number, 70 in a good file; the rest of the header stays valid, so
  // this is the reason given.
  put16(elf, 18, 4);  // another machine
  TempDir::write("other.elf", elf);
  const std::vector<uint8_t> before = fill_memory();
  resets = 0;
  S19Load load;
  EXPECT_FALSE(load_s19_noted("other.elf", load, count_reset));
  // The file has to be judged before the reset, so that a refused one leaves the machine as it
  // was.
  EXPECT_EQ(resets, 0);
  EXPECT_TRUE(memory_is(before));
  EXPECT_FALSE(load.ok);
  ASSERT_EQ(notes.said.size(), 1u);
  // The parser's reason is wrapped between the file name and "; nothing loaded".
  EXPECT_EQ(notes.said[0], "other.elf: ELF file for machine 4, not the 68HC11 (70); nothing loaded");

  // Whatever its name, an ELF file is read as one; a good one is reset for.
  TempDir::write("prog.s19", sample_elf());
  // The same load object is used again, so its earlier refusal must not carry over. The content,
  // not the .s19 ending, decides how the file is read.
  EXPECT_TRUE(load_s19_noted("prog.s19", load, count_reset));
  EXPECT_EQ(resets, 1);
  EXPECT_TRUE(load.ok && load.elf);
  EXPECT_EQ(emul_ptr[0x40], 0xAA);
  // Still the one message from the refused file.
  EXPECT_EQ(notes.said.size(), 1u) << "a clean load says nothing";
  set_status_notes(nullptr);
}

// The linked test program: its three segments as m68hc11-ld laid them out,
// the same bytes where its objcopy S19 puts them, the zeros of its .bss
// after the RAM block that runs where it loads.
TEST_F(ElfLoad, ALinkedProgramLoadsAsItsS19AndStartsAtItsEntry) {
  NEEDS_ELF_PROGRAMS();
  std::string elf, s19, error;
  ASSERT_TRUE(read_program_file(elf_program("elf_demo.elf").c_str(), elf, error)) << error;
  ASSERT_TRUE(read_program_file(elf_program("elf_demo.s19").c_str(), s19, error)) << error;
  // Expected addresses are taken from the symbol file where the code's length moves them; only
  // $0080 and $E000 are fixed.
  const std::map<std::string, uint16_t> symbols = load_symbols(elf_program("elf_demo.sym"));

  ElfProgram program;
  ASSERT_TRUE(read_elf_program(elf.data(), elf.size(), program, error)) << error;
  EXPECT_EQ(program.entry, symbols.at("start"));
  EXPECT_NE(program.entry, 0xE000) << "the code starts with a subroutine";
  ASSERT_EQ(program.segments.size(), 3u);
  const uint16_t table = symbols.at("table");
  // The code segment runs from $E000 through the three bytes at table: with table at $E050 it
  // would be $53 bytes long. The two bytes of .data follow at table + 3 and have no zeros to add.
  // Only the block at $0080 has any, three after its single byte.
  struct Expected {
    uint16_t address;
    uint32_t file_size, zero_size;
  } expected[] = {{0x0080, 1, 3}, {0xE000, table + 3u - 0xE000u, 0}, {static_cast<uint16_t>(table + 3), 2, 0}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(program.segments[i].address, expected[i].address) << i;
    EXPECT_EQ(program.segments[i].file_size, expected[i].file_size) << i;
    EXPECT_EQ(program.segments[i].zero_size, expected[i].zero_size) << i;
  }
  EXPECT_TRUE(program.has_symbols);

  fill_memory();
  const S19Load from_s19 = load_program_bytes(s19.data(), s19.size());
  ASSERT_TRUE(from_s19.ok && !from_s19.elf);
  // The S19 result is copied out before memory is filled with the same pattern again, so the two
  // loads start alike and differ only in what they write.
  const std::vector<uint8_t> s19_image(emul_ptr, emul_ptr + 0x10000);
  const std::vector<uint8_t> before = fill_memory();
  const S19Load load = load_program_bytes(elf.data(), elf.size());
  ASSERT_TRUE(load.ok) << load.error;
  // The code and the .data image touch, so they are reported as one range ending at table + 3 + 2
  // - 1 = table + 4. The S19 has no bytes for the .bss, hence its first range is $80 alone.
  EXPECT_EQ(load.written, (Ranges{{0x80, 0x83}, {0xE000, static_cast<uint16_t>(table + 4)}}));
  EXPECT_EQ(from_s19.written, (Ranges{{0x80, 0x80}, {0xE000, static_cast<uint16_t>(table + 4)}}));
  // Splits all 64K three ways: what the S19 wrote must match it, $81-$83 must be zero, and the
  // rest must keep the pattern. The pattern has $8A at $81, so a zero there was really written.
  for (uint32_t a = 0; a < 0x10000; ++a) {
    const uint16_t at = static_cast<uint16_t>(a);
    if (s19_wrote(from_s19, at)) {
      ASSERT_EQ(emul_ptr[a], s19_image[a]) << "$" << std::hex << a;
    } else if (a >= 0x81 && a <= 0x83) {
      EXPECT_EQ(emul_ptr[a], 0) << "the .bss at $" << std::hex << a;
    } else {
      ASSERT_EQ(emul_ptr[a], before[a]) << "$" << std::hex << a << " (the .data runs at $0000: not loaded there)";
    }
  }
  // The first .data byte is found in ROM at its load address; copying it to $0000 is not the
  // loader's work.
  EXPECT_EQ(emul_ptr[table + 3], 0x44) << "the .data's image after the table";
  EXPECT_EQ(program_start(load).source, ProgramStart::ELF_ENTRY);
  EXPECT_EQ(program_start(load).pc, symbols.at("start"));

  // Stripped, it loads the same.
  std::string stripped;
  ASSERT_TRUE(read_program_file(elf_program("elf_demo.stripped.elf").c_str(), stripped, error)) << error;
  ASSERT_TRUE(read_elf_program(stripped.data(), stripped.size(), program, error)) << error;
  // The program object still said true from the first read, so the reader has to set this anew for
  // each file.
  EXPECT_FALSE(program.has_symbols);
  // Copied before the next fill wipes out the result of the unstripped load.
  const std::vector<uint8_t> elf_image(emul_ptr, emul_ptr + 0x10000);
  fill_memory();
  const S19Load again = load_program_bytes(stripped.data(), stripped.size());
  ASSERT_TRUE(again.ok) << again.error;
  EXPECT_EQ(again.written, load.written);
  // Only the written ranges are compared. Their ends are inclusive, and the 32-bit counter could
  // also step past a last address of $FFFF, where a 16-bit one would never end.
  for (const auto& [first, last] : load.written)
    for (uint32_t a = first; a <= last; ++a) ASSERT_EQ(emul_ptr[a], elf_image[a]) << a;
}

}  // namespace
