// Every one of the 64 register offsets, read and written once in the same
// surroundings: what the read returns and which input it takes, what the
// write stores and which output it makes, and the warnings of both.
#include <cstring>

#include "tests/memory/access_fixture.h"

namespace memtest {
namespace {

// Marks a row whose access must call no hook; the expected call list then stays empty.
constexpr int NO_PORT = -1;
// Chosen together with the next two values: within each half byte, BEFORE and WRITTEN pair up as
// 1/0, 0/0, 1/1 and 0/1, and so do BEFORE and INPUT in another order. A result therefore shows
// whether bits were kept, replaced, set or cleared. Changing one constant means working out the
// table's literal results again.
constexpr uint8_t BEFORE = 0xA5;  // 1010 0101, the register's byte before each access
constexpr uint8_t WRITTEN = 0x3C; // 0011 1100, the value written
constexpr uint8_t INPUT = 0xC3;   // 1100 0011, the value every input file gives
// Surroundings: single-chip mode, no port replacement unit, the register
// block zero except DDRC = $F0 and DDRD = $0F (PACTL and OC1M are 0).

struct Row {
  // Equals the row's index in the table, which runs from 0x00 to 0x3F without gaps.
  uint8_t offset;
  const char* name;
  int read_warning;   // 0 = none
  int input_port;     // port whose input the read takes, or NO_PORT
  // Both the value returned and the byte left in the register. For PORTA the input supplies bits 7
  // and 2-0 (0xC3 & 0x87 = 0x83) and the old byte the rest (0xA5 & 0x78 = 0x20), giving 0xA3.
  uint8_t read_result;
  // Differs from WRITTEN where a write reaches only some bits. HPRIO keeps its upper half, so 0xA0
  // | 0x0C = 0xAC. In TFLG1 the ones written clear bits, so 0xA5 & ~0x3C = 0x81.
  uint8_t stored;     // the register after the write
  int write_warning;
  int output_port;    // port whose output the write makes (with `stored`), or NO_PORT
};

// One row for each offset, in order. The rows hold literal results rather than masks, so the test
// does not repeat the logic it checks.
const Row rows[REGISTER_COUNT] = {
    // PORTA: PA7 and PA2-PA0 from the input; the write reaches PA6-PA3.
    {0x00, "PORTA", 0, PORT_A, 0xA3, 0xBD, 0, PORT_A},
    {0x01, "reserved", 0, NO_PORT, BEFORE, BEFORE, 2, NO_PORT},
    {0x02, "PIOC", 15, NO_PORT, BEFORE, BEFORE, 15, NO_PORT},
    // PORTC: inputs are bits 3-0, outputs bits 7-4.
    {0x03, "PORTC", 0, PORT_C, 0xA3, 0x35, 0, PORT_C},
    {0x04, "PORTB", 0, NO_PORT, BEFORE, WRITTEN, 0, PORT_B},
    {0x05, "PORTCL", 0, NO_PORT, BEFORE, BEFORE, 2, NO_PORT},
    {0x06, "reserved", 0, NO_PORT, BEFORE, BEFORE, 2, NO_PORT},
    {0x07, "DDRC", 0, NO_PORT, BEFORE, WRITTEN, 0, NO_PORT},
    // PORTD: inputs are bits 5 and 4, outputs bits 3-0, bits 7 and 6 kept.
    {0x08, "PORTD", 0, PORT_D, 0x85, 0xAC, 0, PORT_D},
    {0x09, "DDRD", 0, NO_PORT, BEFORE, WRITTEN, 0, NO_PORT},
    {0x0A, "PORTE", 0, PORT_E, INPUT, BEFORE, 2, NO_PORT},
    {0x0B, "CFORC", 0, NO_PORT, BEFORE, 0x38, 0, NO_PORT},
    {0x0C, "OC1M", 0, NO_PORT, BEFORE, 0x38, 0, NO_PORT},
    {0x0D, "OC1D", 0, NO_PORT, BEFORE, 0x38, 0, NO_PORT},
    {0x0E, "TCNT high", 0, NO_PORT, BEFORE, BEFORE, 2, NO_PORT},
    {0x0F, "TCNT low", 0, NO_PORT, BEFORE, BEFORE, 2, NO_PORT},
    {0x10, "TIC1 high", 0, NO_PORT, BEFORE, WRITTEN, 0, NO_PORT},
    {0x11, "TIC1 low", 0, NO_PORT, BEFORE, WRITTEN, 0, NO_PORT},
    {0x12, "TIC2 high", 0, NO_PORT, BEFORE, WRITTEN, 0, NO_PORT},
    {0x13, "TIC2 low", 0, NO_PORT, BEFORE, WRITTEN, 0, NO_PORT},
    {0x14, "TIC3 high", 0, NO_PORT, BEFORE, WRITTEN, 0, NO_PORT},
    {0x15, "TIC3 low", 0, NO_PORT, BEFORE, WRITTEN, 0, NO_PORT},
    {0x16, "TOC1 high", 0, NO_PORT, BEFORE, WRITTEN, 0, NO_PORT},
    {0x17, "TOC1 low", 0, NO_PORT, BEFORE, WRITTEN, 0, NO_PORT},
    {0x18, "TOC2 high", 0, NO_PORT, BEFORE, WRITTEN, 0, NO_PORT},
    {0x19, "TOC2 low", 0, NO_PORT, BEFORE, WRITTEN, 0, NO_PORT},
    {0x1A, "TOC3 high", 0, NO_PORT, BEFORE, WRITTEN, 0, NO_PORT},
    {0x1B, "TOC3 low", 0, NO_PORT, BEFORE, WRITTEN, 0, NO_PORT},
    {0x1C, "TOC4 high", 0, NO_PORT, BEFORE, WRITTEN, 0, NO_PORT},
    {0x1D, "TOC4 low", 0, NO_PORT, BEFORE, WRITTEN, 0, NO_PORT},
    {0x1E, "TI4/O5 high", 0, NO_PORT, BEFORE, WRITTEN, 0, NO_PORT},
    {0x1F, "TI4/O5 low", 0, NO_PORT, BEFORE, WRITTEN, 0, NO_PORT},
    {0x20, "TCTL1", 0, NO_PORT, BEFORE, WRITTEN, 0, NO_PORT},
    {0x21, "TCTL2", 0, NO_PORT, BEFORE, WRITTEN, 0, NO_PORT},
    {0x22, "TMSK1", 0, NO_PORT, BEFORE, WRITTEN, 0, NO_PORT},
    {0x23, "TFLG1", 0, NO_PORT, BEFORE, 0x81, 0, NO_PORT},
    {0x24, "TMSK2", 0, NO_PORT, BEFORE, 0x30, 0, NO_PORT},
    {0x25, "TFLG2", 0, NO_PORT, BEFORE, 0x81, 0, NO_PORT},
    {0x26, "PACTL", 0, NO_PORT, BEFORE, WRITTEN, 0, NO_PORT},
    {0x27, "PACNT", 0, NO_PORT, BEFORE, WRITTEN, 0, NO_PORT},
    {0x28, "SPCR", 6, NO_PORT, BEFORE, WRITTEN, 6, NO_PORT},
    {0x29, "SPSR", 5, NO_PORT, BEFORE, WRITTEN, 5, NO_PORT},
    {0x2A, "SPDR", 5, NO_PORT, BEFORE, WRITTEN, 5, NO_PORT},
    {0x2B, "BAUD", 5, NO_PORT, BEFORE, WRITTEN, 5, NO_PORT},
    {0x2C, "SCCR1", 5, NO_PORT, BEFORE, WRITTEN, 5, NO_PORT},
    {0x2D, "SCCR2", 5, NO_PORT, BEFORE, WRITTEN, 5, NO_PORT},
    {0x2E, "SCSR", 5, NO_PORT, BEFORE, WRITTEN, 5, NO_PORT},
    {0x2F, "SCDR", 5, NO_PORT, BEFORE, WRITTEN, 5, NO_PORT},
    {0x30, "ADCTL", 4, NO_PORT, BEFORE, WRITTEN, 4, NO_PORT},
    {0x31, "ADR1", 4, NO_PORT, BEFORE, WRITTEN, 4, NO_PORT},
    {0x32, "ADR2", 4, NO_PORT, BEFORE, WRITTEN, 4, NO_PORT},
    {0x33, "ADR3", 4, NO_PORT, BEFORE, WRITTEN, 4, NO_PORT},
    {0x34, "ADR4", 4, NO_PORT, BEFORE, WRITTEN, 4, NO_PORT},
    {0x35, "BPROT", 8, NO_PORT, BEFORE, WRITTEN, 8, NO_PORT},
    {0x36, "EPROG", 9, NO_PORT, BEFORE, WRITTEN, 9, NO_PORT},
    {0x37, "reserved", 0, NO_PORT, BEFORE, BEFORE, 2, NO_PORT},
    {0x38, "reserved", 0, NO_PORT, BEFORE, BEFORE, 2, NO_PORT},
    {0x39, "OPTION", 10, NO_PORT, BEFORE, WRITTEN, 10, NO_PORT},
    {0x3A, "COPRST", 11, NO_PORT, BEFORE, WRITTEN, 11, NO_PORT},
    {0x3B, "PPROG", 7, NO_PORT, BEFORE, WRITTEN, 7, NO_PORT},
    {0x3C, "HPRIO", 13, NO_PORT, BEFORE, 0xAC, 13, NO_PORT},
    {0x3D, "INIT", 14, NO_PORT, BEFORE, WRITTEN, 14, NO_PORT},
    {0x3E, "TEST1", 0, NO_PORT, BEFORE, BEFORE, 2, NO_PORT},
    {0x3F, "CONFIG", 12, NO_PORT, BEFORE, WRITTEN, 12, NO_PORT},
};

// Runs single accesses against fake hooks. prepare sets up and copies the register block, the test
// makes one access, and expect_others_unchanged compares the block with that copy.
class RegisterTableTest : public AccessTest {
 protected:
  // The base SetUp has to be called by hand, since this override replaces it. One fake input value
  // serves every port, so the table needs no input column.
  void SetUp() override {
    AccessTest::SetUp();
    link_fakes();
    fake_input_value = INPUT;
  }

  // The block in its surroundings, with `offset` holding BEFORE.
  void prepare(uint8_t offset) {
    // Wipes what earlier rows left behind. The write to DDRC, for example, leaves 0x3C there,
    // which would change the pin directions for the later PORTD and PORTC accesses if it stayed.
    std::memset(&emul_ptr[current.initlo], 0, REGISTER_COUNT);
    register_byte(DDRC) = 0xF0;
    register_byte(DDRD) = 0x0F;
    // Must follow the two direction registers: in the rows for DDRC and DDRD this line replaces
    // 0xF0 or 0x0F, so that they too start from BEFORE.
    register_byte(offset) = BEFORE;
    // Taken last, so the copy includes the whole setup and any later difference comes from the
    // access.
    std::memcpy(block_before_, &emul_ptr[current.initlo], REGISTER_COUNT);
    // 0x5A is the complement of BEFORE, so a copy of the old port byte into porta_saved cannot go
    // unnoticed.
    timer_state.porta_saved.all = 0x5A;
    timer_state.write_to_cforc = 0;
    // Both records are emptied so that the lists compared afterwards hold the results of one
    // access only.
    warnings.clear();
    calls.clear();
  }

  // No byte of the block but `offset` has changed.
  void expect_others_unchanged(uint8_t offset) {
    for (int i = 0; i < REGISTER_COUNT; ++i) {
      if (i != offset) {
        EXPECT_EQ(emul_ptr[current.initlo + i], block_before_[i]) << "offset $" << std::hex << i;
      }
    }
  }

  // Turns a table code into the full list expected, with 0 as the empty list. Comparing whole
  // lists also catches a warning given twice.
  static std::vector<int> warning_list(int code) { return code ? std::vector<int>{code} : std::vector<int>{}; }

  // Holds nothing meaningful until prepare has filled it, so prepare must run before
  // expect_others_unchanged.
  uint8_t block_before_[REGISTER_COUNT];
};

// Each row gets two independent rounds, one read and one write, both starting from the same
// prepared block.
TEST_F(RegisterTableTest, EveryOffsetReadsAndWritesAsItsRowSays) {
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "offset $" << std::hex << int(row.offset) << " " << row.name);
    EXPECT_STREQ(register_name(row.offset), row.name);

    prepare(row.offset);
    EXPECT_EQ(memread(at(row.offset)), row.read_result);
    // The read also stores its merged result, so the register must now hold what was returned.
    EXPECT_EQ(register_byte(row.offset), row.read_result);
    EXPECT_EQ(warnings, warning_list(row.read_warning));
    std::vector<HookCall> expected_in;
    // The hook reports the raw input, before it is merged with the output bits.
    if (row.input_port != NO_PORT) expected_in.push_back({row.input_port, 'i', INPUT});
    EXPECT_EQ(calls, expected_in);
    // Only a read of PORTA touches porta_saved, and it saves the byte from before the read, 0xA5,
    // not the merged 0xA3.
    EXPECT_EQ(timer_state.porta_saved.all, row.offset == PORTA ? BEFORE : 0x5A);
    expect_others_unchanged(row.offset);

    // Prepared again because the read may have changed the register. Writing PORTA on top of 0xA3
    // would store 0xBB instead of 0xBD.
    prepare(row.offset);
    memwrite(at(row.offset), WRITTEN);
    EXPECT_EQ(register_byte(row.offset), row.stored);
    EXPECT_EQ(warnings, warning_list(row.write_warning));
    std::vector<HookCall> expected_out;
    // The output hook receives the whole register after the merge, 0xBD for PORTA, not the value
    // written.
    if (row.output_port != NO_PORT) expected_out.push_back({row.output_port, 'o', row.stored});
    EXPECT_EQ(calls, expected_out);
    // A write to CFORC must leave this flag at 1 besides storing the byte; a write to any other
    // offset must leave it at 0.
    EXPECT_EQ(timer_state.write_to_cforc, row.offset == CFORC ? 1 : 0);
    EXPECT_EQ(timer_state.porta_saved.all, 0x5A);
    expect_others_unchanged(row.offset);
  }
  EXPECT_EQ(current.initlo, 0x1000);  // the INIT write did not move the block
}

// The table uses plain numbers, so this test ties the enum constants to them: a constant with a
// shifted value would find another register's name. For a 16-bit register the constant is the
// offset of the high byte.
TEST_F(RegisterTableTest, EnumOffsetsNameTheirRows) {
  const std::pair<REGISTER_OFFSET, const char*> named[] = {
      {PORTA, "PORTA"}, {PIOC, "PIOC"}, {PORTC, "PORTC"}, {PORTB, "PORTB"}, {PORTCL, "PORTCL"},
      {DDRC, "DDRC"}, {PORTD, "PORTD"}, {DDRD, "DDRD"}, {PORTE, "PORTE"}, {CFORC, "CFORC"},
      {OC1M, "OC1M"}, {OC1D, "OC1D"}, {TCNT, "TCNT high"}, {TIC1, "TIC1 high"}, {TIC2, "TIC2 high"},
      {TIC3, "TIC3 high"}, {TOC1, "TOC1 high"}, {TOC2, "TOC2 high"}, {TOC3, "TOC3 high"},
      {TOC4, "TOC4 high"}, {TI4O5, "TI4/O5 high"}, {TCTL1, "TCTL1"}, {TCTL2, "TCTL2"},
      {TMSK1, "TMSK1"}, {TFLG1, "TFLG1"}, {TMSK2, "TMSK2"}, {TFLG2, "TFLG2"}, {PACTL, "PACTL"},
      {PACNT, "PACNT"}, {SPCR, "SPCR"}, {SPSR, "SPSR"}, {SPDR, "SPDR"}, {BAUD, "BAUD"},
      {SCCR1, "SCCR1"}, {SCCR2, "SCCR2"}, {SCSR, "SCSR"}, {SCDR, "SCDR"}, {ADCTL, "ADCTL"},
      {ADR1, "ADR1"}, {ADR4, "ADR4"}, {BPROT, "BPROT"}, {EPROG, "EPROG"}, {OPTION, "OPTION"},
      {COPRST, "COPRST"}, {PPROG, "PPROG"}, {HPRIO, "HPRIO"}, {INIT, "INIT"}, {TEST1, "TEST1"},
      {CONFIG, "CONFIG"}};
  for (const auto& [offset, name] : named) EXPECT_STREQ(register_name(offset), name);
  // 0x40 is the first offset past the block; its name is an empty string, not a null pointer.
  EXPECT_STREQ(register_name(0x40), "");
}

}  // namespace
}  // namespace memtest
