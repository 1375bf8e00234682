// Interrupt decisions, the stack frame, vectors, reset and the WAI/STOP states.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "memory/warnings.h"
#include "periph_fixture.h"

namespace periph_test {
namespace {

// Drives interrupts() with chosen pending flags, register contents and CCR masks, then checks
// which vector reaches PC, what is stacked and which flags and halt states are left. The fixture
// fills both vector tables with recognizable targets, so a wrong choice of source or table shows
// up as a wrong PC. Most cases set the state and call interrupts() directly; those that need time
// or an executed instruction go through step(). Tests that loop over cases mostly call SetUp()
// again, because the flags, registers, memory and halt states are globals that one case would pass
// on to the next.
enum : uint16_t {
  F_SPI = 1 << 1, F_IRQ = 1 << 2, F_XIRQ = 1 << 3, F_SWI = 1 << 4, F_TRAP = 1 << 5,
  F_COP = 1 << 6, F_CLOCK = 1 << 7, F_RESET = 1 << 8
};
enum : uint8_t { CCR_I = 0x10, CCR_X = 0x40 };

// The record is emptied first, so a source left out of f ends up clear whatever was set before.
// SCI has no F_ value, so it is cleared here and cannot be raised through this helper.
void set_flags(uint16_t f) {
  interrupt_flags = INTERRUPT_FLAGS{};
  interrupt_flags.SPI_serial_transfer_complete = (f & F_SPI) != 0;
  interrupt_flags.irq = (f & F_IRQ) != 0;
  interrupt_flags.xirq = (f & F_XIRQ) != 0;
  interrupt_flags.software_interrupt = (f & F_SWI) != 0;
  interrupt_flags.illegal_opcode_trap = (f & F_TRAP) != 0;
  interrupt_flags.cop_failure = (f & F_COP) != 0;
  interrupt_flags.clock_monitor_fail = (f & F_CLOCK) != 0;
  interrupt_flags.reset = (f & F_RESET) != 0;
}
// Inverse of set_flags: the record is folded back into one word so that a single comparison covers
// eight fields. The SCI field is not part of the result.
uint16_t get_flags() {
  return static_cast<uint16_t>(
      (interrupt_flags.SPI_serial_transfer_complete ? F_SPI : 0) | (interrupt_flags.irq ? F_IRQ : 0) |
      (interrupt_flags.xirq ? F_XIRQ : 0) | (interrupt_flags.software_interrupt ? F_SWI : 0) |
      (interrupt_flags.illegal_opcode_trap ? F_TRAP : 0) | (interrupt_flags.cop_failure ? F_COP : 0) |
      (interrupt_flags.clock_monitor_fail ? F_CLOCK : 0) | (interrupt_flags.reset ? F_RESET : 0));
}

// Lies outside $66xx and $77xx, so an unchanged PC cannot be mistaken for a taken vector.
constexpr uint16_t START_PC = 0x0123;
// A nine-byte frame fills $01FF down to $01F7 and leaves SP at $01F6, well above STEP_AT at $0180,
// where step() puts its opcode.
constexpr uint16_t START_SP = 0x01FF;

// Every vector of the normal table points to $77xx and of the bootstrap
// table to $66xx, xx being the vector's low byte, so PC names the vector.
uint16_t target(uint16_t vector) { return static_cast<uint16_t>(0x7700 | (vector & 0xFF)); }
// The bootstrap entries lie $4000 below the normal ones: the SWI vector $FFF6 is read from $BFF6
// there and leads to $66F6 instead of $77F6.
uint16_t boot_target(uint16_t vector) { return static_cast<uint16_t>(0x6600 | (vector & 0xFF)); }

class InterruptsTest : public PeriphTest {
 protected:
  // gtest runs this once per test, and the tests also call it themselves at the top of a loop
  // pass, so it has to be repeatable.
  void SetUp() override {
    PeriphTest::SetUp();
    // The counter is 32 bits wide because the loop ends at $10000; a 16-bit one would wrap from
    // $FFFE to 0 and the loop would not end. It covers 32 vectors, each stored high byte first:
    // $FFF6 gets $77, $FFF7 gets $F6.
    for (uint32_t v = 0xFFC0; v < 0x10000; v += 2) {
      emul_ptr[v] = 0x77;
      emul_ptr[v + 1] = static_cast<uint8_t>(v);
      emul_ptr[v - 0x4000] = 0x66;
      emul_ptr[v - 0x4000 + 1] = static_cast<uint8_t>(v);
    }
    current.PC = START_PC;
    current.SP = START_SP;
  }

  // Registers whose bytes all differ, for a stacked frame to show.
  static void distinct_registers() {
    // Call this after SetUp(), which would put PC back to START_PC.
    current.PC = 0x1234;
    current.INY = 0x5678;
    current.INX = 0x9ABC;
    current.ACCA.all = 0xDE;
    current.ACCB.all = 0xF0;
    current.CCR.all = 0xC1;
  }
};

// One row holds the complete state before a single call of interrupts() and the state expected
// after it.
struct DecisionCase {
  const char* what;
  uint16_t flags;
  // A timer source counts as pending when the same bit is set in both its flag and its mask
  // register.
  uint8_t tflg1, tmsk1, tflg2, tmsk2;
  uint8_t psel;
  uint8_t ccr;
  uint8_t stopped;
  uint16_t vector;      // 0: nothing taken
  // The source that is taken loses its flag, while those that lost the decision keep theirs for a
  // later step.
  uint16_t flags_after;
  uint8_t ccr_after;
  uint8_t stopped_after;
};

// The word view that the step's quick test uses matches the record: each
// field alone, viewed as a word, is the bit written out for it, and the
// groups hold the right fields.
TEST_F(InterruptsTest, TheFlagWordBitsAreTheRecordsFields) {
  struct Field {
    const char* name;
    // A field one bit wide has no address, so each row carries a small function that sets it. The
    // lambdas capture nothing and therefore convert to plain function pointers.
    void (*set)(INTERRUPT_FLAGS&);
    uint16_t bit;
    bool unmaskable, flagged_maskable;
  };
  const Field fields[] = {
      {"SCI", [](INTERRUPT_FLAGS& f) { f.SCI_serial_system = 1; }, SCI_INTERRUPT_BIT, false, true},
      {"SPI", [](INTERRUPT_FLAGS& f) { f.SPI_serial_transfer_complete = 1; }, SPI_INTERRUPT_BIT, false, true},
      {"IRQ", [](INTERRUPT_FLAGS& f) { f.irq = 1; }, IRQ_INTERRUPT_BIT, false, true},
      {"XIRQ", [](INTERRUPT_FLAGS& f) { f.xirq = 1; }, XIRQ_INTERRUPT_BIT, true, false},
      {"SWI", [](INTERRUPT_FLAGS& f) { f.software_interrupt = 1; }, SWI_INTERRUPT_BIT, true, false},
      {"trap", [](INTERRUPT_FLAGS& f) { f.illegal_opcode_trap = 1; }, ILLEGAL_OPCODE_INTERRUPT_BIT, true, false},
      {"COP", [](INTERRUPT_FLAGS& f) { f.cop_failure = 1; }, COP_INTERRUPT_BIT, false, false},
      {"clock monitor", [](INTERRUPT_FLAGS& f) { f.clock_monitor_fail = 1; }, CLOCK_MONITOR_INTERRUPT_BIT, false,
       false},
      {"reset", [](INTERRUPT_FLAGS& f) { f.reset = 1; }, RESET_INTERRUPT_BIT, true, false},
  };
  uint16_t all = 0;
  for (const auto& field : fields) {
    SCOPED_TRACE(field.name);
    INTERRUPT_FLAGS f{};
    field.set(f);
    uint16_t word;
    // Copying the bytes is the well-defined way to view the record as a word; reading it through a
    // uint16_t pointer would break the aliasing rules.
    std::memcpy(&word, &f, sizeof word);
    EXPECT_EQ(word, field.bit);
    EXPECT_EQ((UNMASKABLE_INTERRUPTS & field.bit) != 0, field.unmaskable);
    EXPECT_EQ((FLAGGED_MASKABLE_INTERRUPTS & field.bit) != 0, field.flagged_maskable);
    all |= field.bit;
  }
  // Ties the F_ values used by these tests to the program's own layout: both must be 1 << 8.
  EXPECT_EQ(RESET_INTERRUPT, F_RESET);
  // Nine fields with one bit each fill bits 0 to 8, so two fields sharing a bit would leave a gap
  // in this sum.
  EXPECT_EQ(all, 0x01FF);
}

TEST_F(InterruptsTest, PriorityAndMaskingDecideOneSourcePerStep) {
  // Examples: with TFLG1 $10, TMSK1 $50 and PSEL 12, the promoted source (bit $40) is enabled but
  // not flagged, so the fixed order picks bit $10 and vector $FFE2. In the row with flags $40 and
  // $F0 against masks $BF and $0F, both ANDs give 0 and nothing is taken. A masked XIRQ keeps its
  // flag while the processor runs, but in STOP it is used up to end the stop, without a vector.
  const DecisionCase cases[] = {
      {"nothing pending", 0, 0, 0, 0, 0, 6, 0x00, 0, 0, 0, 0x00, 0},
      {"trap with both masks set", F_TRAP, 0, 0, 0, 0, 6, CCR_X | CCR_I, 0, 0xFFF8, 0, CCR_X | CCR_I, 0},
      {"trap sets X and I", F_TRAP, 0, 0, 0, 0, 6, 0x00, 0, 0xFFF8, 0, CCR_X | CCR_I, 0},
      {"trap before SWI", F_TRAP | F_SWI, 0, 0, 0, 0, 6, 0x00, 0, 0xFFF8, F_SWI, CCR_X | CCR_I, 0},
      {"SWI with I set", F_SWI, 0, 0, 0, 0, 6, CCR_I, 0, 0xFFF6, 0, CCR_X | CCR_I, 0},
      {"XIRQ ignores I", F_XIRQ, 0, 0, 0, 0, 6, CCR_I | 0x01, 0, 0xFFF4, 0, CCR_X | CCR_I | 0x01, 0},
      {"XIRQ masked by X", F_XIRQ, 0, 0, 0, 0, 6, CCR_X, 0, 0, F_XIRQ, CCR_X, 0},
      {"masked XIRQ lets IRQ through", F_XIRQ | F_IRQ, 0, 0, 0, 0, 6, CCR_X, 0, 0xFFF2, F_XIRQ, CCR_X | CCR_I, 0},
      {"XIRQ before IRQ", F_XIRQ | F_IRQ, 0, 0, 0, 0, 6, 0x00, 0, 0xFFF4, F_IRQ, CCR_X | CCR_I, 0},
      {"IRQ masked by I", F_IRQ, 0, 0, 0, 0, 6, CCR_I, 0, 0, F_IRQ, CCR_I, 0},
      {"IRQ keeps X clear", F_IRQ, 0, 0, 0, 0, 6, 0x00, 0, 0xFFF2, 0, CCR_I, 0},
      {"TOF first with PSEL 0", 0, 0, 0, 0xC0, 0xC0, 0, 0x00, 0, 0xFFDE, 0, CCR_I, 0},
      {"RTI by fixed order with PSEL 6", 0, 0, 0, 0xC0, 0xC0, 6, 0x00, 0, 0xFFF0, 0, CCR_I, 0},
      {"IRQ alone with PSEL 6 and RTI", F_IRQ, 0, 0, 0x40, 0x40, 6, 0x00, 0, 0xFFF2, 0, CCR_I, 0},
      {"flag without its mask bit", 0, 0x40, 0xBF, 0xF0, 0x0F, 6, 0x00, 0, 0, 0, 0x00, 0},
      {"PSEL 4 names SCI: fixed order", 0, 0x81, 0x81, 0, 0, 4, 0x00, 0, 0xFFEA, 0, CCR_I, 0},
      {"PSEL 15 promotes I4/O5", 0, 0x0C, 0x0C, 0, 0, 15, 0x00, 0, 0xFFE0, 0, CCR_I, 0},
      {"PSEL source not pending", 0, 0x10, 0x50, 0x10, 0x10, 12, 0x00, 0, 0xFFE2, 0, CCR_I, 0},
      {"SPI clears its flag", F_SPI, 0, 0, 0x80, 0x80, 3, 0x00, 0, 0xFFD8, 0, CCR_I, 0},
      {"SPI is last in the fixed order", F_SPI, 0, 0, 0x10, 0x10, 6, 0x00, 0, 0xFFDA, F_SPI, CCR_I, 0},
      {"COP and clock monitor are never taken", F_COP | F_CLOCK, 0, 0, 0, 0, 6, 0x00, 0, 0, F_COP | F_CLOCK, 0x00, 0},
      {"masked XIRQ ends STOP", F_XIRQ, 0, 0, 0, 0, 6, CCR_X | CCR_I, 1, 0, 0, CCR_X | CCR_I, 0},
      {"XIRQ ends STOP", F_XIRQ, 0, 0, 0, 0, 6, 0x00, 1, 0xFFF4, 0, CCR_X | CCR_I, 0},
      {"IRQ ends STOP", F_IRQ, 0, 0, 0, 0, 6, 0x00, 1, 0xFFF2, 0, CCR_I, 0},
      {"masked IRQ keeps STOP", F_IRQ, 0, 0, 0, 0, 6, CCR_I, 1, 0, F_IRQ, CCR_I, 1},
      {"a timer source does not end STOP", 0, 0, 0, 0x80, 0x80, 6, 0x00, 1, 0xFFDE, 0, CCR_I, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    set_flags(c.flags);
    reg(TFLG1) = c.tflg1;
    reg(TMSK1) = c.tmsk1;
    reg(TFLG2) = c.tflg2;
    reg(TMSK2) = c.tmsk2;
    reg(HPRIO) = static_cast<uint8_t>(0x00 | c.psel);
    current.CCR.all = c.ccr;
    halt.stop_processing_flag = c.stopped;
    // Set in every row, so a taken interrupt has to clear it; rows that take nothing do not look
    // at it.
    halt.waiting_for_interrupt = 1;
    // Cleared beforehand, so TRUE afterwards can come from this call alone.
    events.interrupt_occurred = FALSE;

    // Called directly rather than through step(), so no time passes and no peripheral update can
    // alter the flags just set.
    interrupts();

    if (c.vector) {
      EXPECT_EQ(current.PC, target(c.vector));
      EXPECT_EQ(current.SP, START_SP - 9);
      // SP - 8 is the last of the nine bytes. It must hold the old masks, since that is the copy a
      // return from the interrupt would restore.
      EXPECT_EQ(emul_ptr[START_SP - 8], c.ccr) << "CCR is stacked before the masks are set";
      EXPECT_EQ(events.interrupt_occurred, TRUE);
      EXPECT_EQ(halt.waiting_for_interrupt, 0);
    } else {
      EXPECT_EQ(current.PC, START_PC);
      EXPECT_EQ(current.SP, START_SP);
      EXPECT_EQ(events.interrupt_occurred, FALSE);
    }
    EXPECT_EQ(get_flags(), c.flags_after);
    EXPECT_EQ(current.CCR.all, c.ccr_after);
    EXPECT_EQ(halt.stop_processing_flag, c.stopped_after);
    // Timer flags are the program's to clear.
    EXPECT_EQ(reg(TFLG1), c.tflg1);
    EXPECT_EQ(reg(TFLG2), c.tflg2);
  }
}

// A source is pending either through a field of the flag record or through a register bit; the
// unused half of the row is 0.
struct MaskableSource {
  uint16_t vector;
  uint16_t flag;  // F_IRQ / F_SPI, or 0 for a register flag
  uint16_t flag_reg;
  uint8_t bit;
};
// The fixed order of the maskable sources.
const MaskableSource fixed_order[] = {
    {0xFFF2, F_IRQ, 0, 0},      {0xFFF0, 0, TFLG2, 0x40}, {0xFFEE, 0, TFLG1, 0x04}, {0xFFEC, 0, TFLG1, 0x02},
    {0xFFEA, 0, TFLG1, 0x01},   {0xFFE8, 0, TFLG1, 0x80}, {0xFFE6, 0, TFLG1, 0x40}, {0xFFE4, 0, TFLG1, 0x20},
    {0xFFE2, 0, TFLG1, 0x10},   {0xFFE0, 0, TFLG1, 0x08}, {0xFFDE, 0, TFLG2, 0x80}, {0xFFDC, 0, TFLG2, 0x20},
    {0xFFDA, 0, TFLG2, 0x10},   {0xFFD8, F_SPI, 0, 0}};

// Sources add up, because bits are ORed in and nothing is cleared; start from a fresh SetUp(). For
// a register source both flag and mask are set: TFLG1 at $1023 and TMSK1 at $1022 get the same
// bit.
void make_pending(const MaskableSource& s) {
  if (s.flag == F_IRQ) interrupt_flags.irq = 1;
  if (s.flag == F_SPI) interrupt_flags.SPI_serial_transfer_complete = 1;
  if (s.flag_reg) {
    emul_ptr[0x1000 + s.flag_reg] |= s.bit;
    emul_ptr[0x1000 + s.flag_reg - 1] |= s.bit;  // TMSK1/TMSK2 precede TFLG1/TFLG2
  }
}

TEST_F(InterruptsTest, FixedOrderTakesTheHighestPendingSource) {
  // PSEL 4 names SCI, which is never pending, so the fixed order alone decides.
  const size_t n = std::size(fixed_order);
  // Pass k leaves out the first k sources, so it shows that source k wins against all that follow
  // it. The first pass has all 14 pending and expects $77F2; the last has SPI alone and expects
  // $77D8.
  for (size_t first = 0; first < n; ++first) {
    SCOPED_TRACE(first);
    SetUp();
    reg(HPRIO) = 0x04;
    current.CCR.all = 0;
    for (size_t s = first; s < n; ++s) make_pending(fixed_order[s]);
    interrupts();
    EXPECT_EQ(current.PC, target(fixed_order[first].vector));
  }
}

TEST_F(InterruptsTest, PselPromotesItsSourceAboveTheFixedOrder) {
  // PSEL value -> the source it names (SCI names nothing: IRQ, first in the fixed order).
  const uint16_t promoted[16] = {0xFFDE, 0xFFDC, 0xFFDA, 0xFFD8, 0xFFF2, 0xFFF2, 0xFFF2, 0xFFF0,
                                 0xFFEE, 0xFFEC, 0xFFEA, 0xFFE8, 0xFFE6, 0xFFE4, 0xFFE2, 0xFFE0};
  for (uint8_t psel = 0; psel < 16; ++psel) {
    SCOPED_TRACE(psel);
    SetUp();
    reg(HPRIO) = static_cast<uint8_t>(0xF0 | psel);  // the upper bits do not matter in single chip mode
    current.CCR.all = 0;
    // Everything is pending in every pass, IRQ included, so any other result shows that PSEL beat
    // the head of the fixed order. PSEL 9, for example, must lead to $77EC.
    for (const auto& s : fixed_order) make_pending(s);
    interrupts();
    EXPECT_EQ(current.PC, target(promoted[psel]));
  }
}

TEST_F(InterruptsTest, StackFrameIsNineBytesThroughTheDataPath) {
  // With a watched byte in the frame, and on plain RAM.
  for (bool watched : {true, false}) {
    SCOPED_TRACE(watched ? "a watched byte" : "plain RAM");
    SetUp();
    distinct_registers();
    // Not zero, so both an added cycle and a cleared counter would be noticed.
    current.CYCLES = 500;
    if (watched) map_ptr[START_SP - 8].watchpoint = 1;  // the CCR byte
    events.watch_modified = FALSE;
    events.interrupt_occurred = FALSE;
    interrupt_flags.software_interrupt = 1;
    interrupts();

    // Listed from SP downwards. The low byte is pushed first, so each word lies in memory high
    // byte first: PC $1234 leaves $34 at $01FF and $12 at $01FE.
    const uint8_t expected[9] = {0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A, 0xDE, 0xF0, 0xC1};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(emul_ptr[START_SP - i], expected[i]) << "byte " << i;
    // Still zero, so no tenth byte was pushed.
    EXPECT_EQ(emul_ptr[START_SP - 9], 0x00);
    EXPECT_EQ(current.SP, START_SP - 9);
    EXPECT_EQ(current.CCR.all, 0xD1);
    EXPECT_EQ(current.PC, target(0xFFF6));
    EXPECT_EQ(current.CYCLES, 500u) << "interrupt entry adds no cycles";
    EXPECT_EQ(events.watch_modified, watched ? TRUE : FALSE);
    EXPECT_EQ(events.interrupt_occurred, TRUE);
  }
}

// The recorder is a plain function without state of its own, so its results are kept here and must
// be cleared before each use.
std::vector<uint16_t> listed_writes;
void record_listed_write(uint16_t address) { listed_writes.push_back(address); }

TEST_F(InterruptsTest, AWatchedOrListedByteAnywhereInTheFrameIsSeen) {
  // A mark on any of the nine bytes (SP - 8 to SP) sends the frame through
  // the data path, which sees it; one on the byte below the frame does not.
  listed_byte_written = record_listed_write;
  for (bool listed : {false, true}) {
    // Distances 0 to 8 cover the whole frame; 9 is the counterexample just below it, which must
    // stay unnoticed.
    for (int below = 0; below <= 9; ++below) {
      SCOPED_TRACE(std::string(listed ? "listed" : "watched") + " at SP - " + std::to_string(below));
      SetUp();
      distinct_registers();
      const uint16_t marked = static_cast<uint16_t>(START_SP - below);
      if (listed) {
        map_ptr[marked].listed = 1;
      } else {
        map_ptr[marked].watchpoint = 1;
      }
      events.watch_modified = FALSE;
      // Without this, the address left by an earlier pass could be taken for a report of the
      // current one.
      event_details.watch_address = 0;
      listed_writes.clear();
      interrupt_flags.software_interrupt = 1;
      interrupts();

      const uint8_t expected[9] = {0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A, 0xDE, 0xF0, 0xC1};
      for (int i = 0; i < 9; ++i) EXPECT_EQ(emul_ptr[START_SP - i], expected[i]) << "byte " << i;
      EXPECT_EQ(current.SP, START_SP - 9);
      const bool in_frame = below < 9;
      EXPECT_EQ(events.watch_modified, !listed && in_frame ? TRUE : FALSE);
      if (!listed && in_frame) {
        EXPECT_EQ(event_details.watch_address, marked);
      }
      // Compares the whole list, so a second report for the same byte fails as much as a missing
      // one.
      EXPECT_EQ(listed_writes, listed && in_frame ? std::vector<uint16_t>{marked} : std::vector<uint16_t>{});
      // Both marks are removed so that the next pass has its own mark and no other.
      map_ptr[marked].listed = 0;
      map_ptr[marked].watchpoint = 0;
    }
  }
  // The hook is global and would otherwise go on recording in the tests that follow.
  listed_byte_written = nullptr;
}

std::vector<int> warnings_seen;
void record_warning(int code) { warnings_seen.push_back(code); }

TEST_F(InterruptsTest, StackInReadOnlyMemoryWarnsPerByteAndStillVectors) {
  warnings_seen.clear();
  set_warning_handler(record_warning);
  current.SP = 0xE004;  // ROM of the default chip
  // The top byte of the frame would receive $23, the low byte of START_PC, if the write got
  // through.
  const uint8_t before = emul_ptr[0xE004];
  interrupt_flags.illegal_opcode_trap = 1;
  interrupts();
  // Taken out before the checks, so the recorder does not stay installed for other tests.
  set_warning_handler(nullptr);
  // Parentheses matter here: nine elements of value 2, one warning per stacked byte. Braces would
  // make a list of the two values 9 and 2.
  EXPECT_EQ(warnings_seen, std::vector<int>(9, 2));
  EXPECT_EQ(emul_ptr[0xE004], before);
  // SP moves down by the full nine bytes, to $DFFB, even though the writes are refused.
  EXPECT_EQ(current.SP, 0xE004 - 9);
  EXPECT_EQ(current.PC, target(0xFFF8));
}

TEST_F(InterruptsTest, StackFrameInTheRegisterBlockGoesThroughItsRegisters) {
  // SP at $100C, the frame from $100C down to $1004: PC low to OC1M (bits
  // 2-0 dropped), PC high to CFORC, IY low to PORTE (input only: warning 2),
  // IY high to DDRD, IX low to PORTD, IX high to DDRC, A to the reserved
  // $1006 and B to PORTCL (warning 2 each), CCR to PORTB.
  warnings_seen.clear();
  set_warning_handler(record_warning);
  current.SP = 0x100C;
  current.PC = 0x1234;
  current.INY = 0x5678;
  current.CCR.all = 0xC4;
  interrupt_flags.software_interrupt = 1;
  interrupts();
  set_warning_handler(nullptr);
  EXPECT_EQ(current.SP, 0x100C - 9);
  EXPECT_EQ(emul_ptr[0x100C], 0x30) << "OC1M keeps bits 7-3 of $34";
  EXPECT_EQ(emul_ptr[0x1009], 0x56) << "DDRD";
  EXPECT_EQ(emul_ptr[0x1004], 0xC4) << "PORTB takes the CCR";
  EXPECT_EQ(warnings_seen, (std::vector<int>{2, 2, 2}));
}

// The lower table needs both bootstrap mode and bit 7 of HPRIO. $C6 has that bit and $46 does not;
// outside bootstrap mode $C6 and $F6 have it too and still lead to the normal table.
TEST_F(InterruptsTest, BootstrapModeUsesTheLowerTableWhileRbootIsSet) {
  struct Case {
    uint8_t mode;
    uint8_t hprio;  // 0: as the reset left it
    uint16_t flags;
    uint16_t pc;
  };
  const Case cases[] = {
      {MODE_BOOTSTRAP, 0, F_RESET, boot_target(0xFFFE)},
      {MODE_BOOTSTRAP, 0, F_SWI, boot_target(0xFFF6)},
      {MODE_BOOTSTRAP, 0x46, F_SWI, target(0xFFF6)},
      // The table is chosen by HPRIO as it was before the reset sets it to $C6.
      {MODE_BOOTSTRAP, 0x46, F_RESET, target(0xFFFE)},
      {MODE_SINGLE_CHIP, 0, F_RESET, target(0xFFFE)},
      {MODE_SINGLE_CHIP, 0xC6, F_RESET, target(0xFFFE)},
      {MODE_EXPANDED, 0xF6, F_SWI, target(0xFFF6)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " HPRIO " << int(c.hprio));
    SetUp();
    simulation.mode = c.mode;
    // Reads the mode, so simulation.mode has to be set first. Any HPRIO value of the case is
    // written afterwards, or the defaults would overwrite it.
    set_register_defaults();
    if (c.mode == MODE_BOOTSTRAP && c.hprio == 0) {
      EXPECT_EQ(reg(HPRIO), 0xC6);
    }
    if (c.hprio) reg(HPRIO) = c.hprio;
    set_flags(c.flags);
    interrupts();
    EXPECT_EQ(current.PC, c.pc);
  }
}

TEST_F(InterruptsTest, ResetKeepsTheWorkingRegistersAndStacksNothing) {
  current.SP = 0x0155;
  current.ACCA.all = 0x11;
  current.ACCB.all = 0x22;
  current.INX = 0x3344;
  current.INY = 0x5566;
  current.CCR.all = 0x0F;
  // Cycles and microseconds are given in the ratio of two to one, and both are non-zero so that
  // clearing them shows.
  current.CYCLES = 123456;
  current.us = 61728;
  halt.stop_processing_flag = 1;
  halt.waiting_for_interrupt = 1;
  set_flags(F_RESET | F_IRQ);
  reg(TCNT) = 0x12;
  interrupts();

  EXPECT_EQ(current.SP, 0x0155);
  EXPECT_EQ(current.ACCA.all, 0x11);
  EXPECT_EQ(current.ACCB.all, 0x22);
  EXPECT_EQ(current.INX, 0x3344);
  EXPECT_EQ(current.INY, 0x5566);
  EXPECT_EQ(current.CCR.all, 0x50);
  EXPECT_EQ(current.PC, target(0xFFFE));
  EXPECT_EQ(current.CYCLES, 0u);
  EXPECT_EQ(current.us, 0u);
  EXPECT_EQ(current.initlo, 0x1000);
  EXPECT_EQ(halt.stop_processing_flag, 0);
  EXPECT_EQ(halt.waiting_for_interrupt, 0);
  EXPECT_EQ(get_flags(), F_IRQ);
  // A reset is not reported as an interrupt, unlike every vector taken in the decision table.
  EXPECT_EQ(events.interrupt_occurred, FALSE);
  EXPECT_EQ(reg(TCNT), 0x00);
}

// A reset raised in the step of an SWI or an illegal opcode is taken first:
// the program starts again at the reset vector, nothing is stacked, and the
// SWI or trap is not taken afterwards either.
inline uint16_t raise_in_step = 0;
// Acts as the instruction of the step: it raises the flags while executing and moves PC and the
// clock on, as a real opcode would. The two cycles make the later check for 0 meaningful.
inline void raise_with_reset() {
  set_flags(raise_in_step | F_RESET);
  current.PC = static_cast<uint16_t>(current.PC + 1);
  current.CYCLES += 2;
}

TEST_F(InterruptsTest, AResetComesBeforeAnSwiOrATrapOfItsStep) {
  for (const uint16_t source : {uint16_t{F_SWI}, uint16_t{F_TRAP}, uint16_t{F_SWI | F_TRAP}}) {
    SCOPED_TRACE(source);
    SetUp();
    raise_in_step = source;
    // Must follow SetUp(), which installs the fixture's own function for opcode $00. step() then
    // writes that opcode at STEP_AT and dispatches it.
    instructions[0x00] = raise_with_reset;
    current.CCR.all = 0x00;
    step(0);
    EXPECT_EQ(current.PC, target(0xFFFE));
    EXPECT_EQ(current.SP, START_SP) << "nothing stacked";
    EXPECT_EQ(current.CCR.all, 0x50);
    EXPECT_EQ(current.CYCLES, 0u);
    // The pending SWI and trap are dropped with the reset, whereas an IRQ pending at a reset is
    // kept.
    EXPECT_EQ(get_flags(), 0);
    EXPECT_EQ(events.interrupt_occurred, FALSE);
  }
}

TEST_F(InterruptsTest, RegisterResetActsOnEveryRegisterOfTheBlock) {
  // Expected block after the reset of chip 5 in single chip mode, starting
  // from all ones and from all zeros; 'k' rows keep their byte.
  const uint8_t K = 0xAA;  // placeholder: kept
  // Read together with the second table, this tells what happens to each bit: 1 in both means set,
  // 0 in both means cleared, and a difference means kept. Offset $02 gives $07 and $03, so bits 1
  // and 0 are set, bit 2 is kept and the rest are cleared. No real result may equal $AA, because
  // it would be taken for a kept byte.
  const uint8_t from_ones[64] = {
      0x8F, K,    0x07, K,    0x00, K,    K,    0x00, 0x3F, 0x00, K,    0x00, 0x00, 0x00, 0x00, 0x00,
      K,    K,    K,    K,    K,    K,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, K,    0x07, 0x00, K,    0x07, 0xC0, 0x00, 0xC0, K,
      0xBF, K,    K,    K,    K,    0x1F, 0x00, K,    K,    0x10, 0x00, 0x00, 0x06, 0x01, 0x08, 0x0F};
  const uint8_t from_zeros[64] = {
      0x00, K,    0x03, K,    0x00, K,    K,    0x00, 0x00, 0x00, K,    0x00, 0x00, 0x00, 0x00, 0x00,
      K,    K,    K,    K,    K,    K,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, K,    0x04, 0x00, K,    0x00, 0x00, 0x00, 0xC0, K,
      0x80, K,    K,    K,    K,    0x1F, 0x00, K,    K,    0x10, 0x00, 0x00, 0x06, 0x01, 0x08, 0x02};
  for (const uint8_t fill : {uint8_t{0xFF}, uint8_t{0x00}}) {
    const uint8_t* expected = fill ? from_ones : from_zeros;
    for (int i = 0; i < 64; ++i) reg(static_cast<uint16_t>(i)) = fill;
    // Any non-zero value will do; it makes the clearing of PC visible below.
    current.PC = 0x4321;
    set_register_defaults();
    for (int i = 0; i < 64; ++i) {
      const uint8_t want = expected[i] == K ? fill : expected[i];
      EXPECT_EQ(reg(static_cast<uint16_t>(i)), want) << "offset $" << std::hex << i << " from $" << int(fill);
    }
    EXPECT_EQ(current.PC, 0);
  }
}

TEST_F(InterruptsTest, HprioAndConfigFollowChipAndMode) {
  struct Case {
    uint8_t chip, mode, config_before, hprio, config;
  };
  // HPRIO depends on the mode alone, CONFIG on chip, mode and its former value. On chip 5 in
  // single chip mode $FF becomes $0F and $00 becomes $02: the upper half is cleared, bit 1 is set
  // and the others are kept. On chip 8 in expanded mode $FA is ORed in, so $05 becomes $FF.
  const Case cases[] = {
      {5, MODE_SINGLE_CHIP, 0xFF, 0x06, 0x0F}, {5, MODE_SINGLE_CHIP, 0x00, 0x06, 0x02},
      {5, MODE_BOOTSTRAP, 0xFF, 0xC6, 0x0F},   {5, MODE_BOOTSTRAP, 0x00, 0xC6, 0x00},
      {5, MODE_EXPANDED, 0x00, 0x76, 0x08},    {1, MODE_EXPANDED, 0xF5, 0x76, 0x0D},
      {8, MODE_SINGLE_CHIP, 0x00, 0x06, 0xF3}, {8, MODE_BOOTSTRAP, 0x04, 0xC6, 0xF7},
      {8, MODE_EXPANDED, 0x00, 0x76, 0xFA},    {8, MODE_EXPANDED, 0x05, 0x76, 0xFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "chip " << int(c.chip) << " mode " << int(c.mode));
    simulation.chip = c.chip;
    simulation.mode = c.mode;
    reg(CONFIG) = c.config_before;
    set_register_defaults();
    EXPECT_EQ(reg(HPRIO), c.hprio);
    EXPECT_EQ(reg(CONFIG), c.config);
  }
}

TEST_F(InterruptsTest, StartUpDefaultsFollowPortAAndTheCrystal) {
  struct Case {
    uint8_t crystal;
    uint64_t nextinc;
  };
  // Crystals 0 and 9 are outside the three known settings and must leave nextinc as it was, hence
  // the same 777 that is stored before the call.
  for (const Case c : {Case{1, 6400}, Case{2, 3200}, Case{3, 3052}, Case{0, 777}, Case{9, 777}}) {
    SCOPED_TRACE(int(c.crystal));
    simulation.crystal_freq = c.crystal;
    pacnt.nextinc = 777;
    // Bit 7 is set, so oldb7 must become 1; the other bits show that porta_saved takes the whole
    // byte.
    reg(PORTA) = 0x85;
    set_flags(F_IRQ | F_XIRQ | F_SWI | F_TRAP | F_COP | F_CLOCK | F_RESET | F_SPI);
    timer_state.next_rti = 5;
    timer_state.write_to_cforc = 1;
    halt.stop_processing_flag = 1;
    halt.waiting_for_interrupt = 1;
    interrupt_defaults();
    EXPECT_EQ(get_flags(), 0);
    EXPECT_EQ(pacnt.oldb7, 1);
    EXPECT_EQ(timer_state.porta_saved.all, 0x85);
    EXPECT_EQ(pacnt.nextinc, c.nextinc);
    EXPECT_EQ(timer_state.next_rti, 0u);
    EXPECT_EQ(timer_state.write_to_cforc, 0);
    EXPECT_EQ(halt.stop_processing_flag, 0);
    EXPECT_EQ(halt.waiting_for_interrupt, 0);
  }
}

// A capture edge arriving while the processor waits or is stopped, through
// the dispatcher.
TEST_F(InterruptsTest, WaitEndsAtTheFirstServicedInterruptStopIgnoresThePeripherals) {
  for (const bool stopped : {false, true}) {
    SCOPED_TRACE(stopped ? "stopped" : "waiting");
    SetUp();
    current.CCR.all = 0;
    reg(TCTL2) = 0x10;  // IC1 on rising edges
    reg(TMSK1) = 0x04;
    halt.waiting_for_interrupt = stopped ? 0 : 1;
    halt.stop_processing_flag = stopped ? 1 : 0;
    // Raised after everything else is set up, so that the step sees bit 2 go from low to high,
    // which is the edge IC1 waits for.
    reg(PORTA) = 0x04;
    step(0);  // nothing executes; a waiting processor's clock runs on
    EXPECT_EQ(current.CYCLES, stopped ? 0u : 1u);
    if (stopped) {
      // In STOP the edge is not even recorded, so there is no flag left to serve later.
      EXPECT_EQ(reg(TFLG1), 0x00);
      EXPECT_EQ(current.PC, START_PC);
      EXPECT_EQ(halt.stop_processing_flag, 1);
    } else {
      EXPECT_EQ(reg(TFLG1), 0x04);
      EXPECT_EQ(current.PC, target(0xFFEE));
      EXPECT_EQ(halt.waiting_for_interrupt, 0);
    }
  }
}

TEST_F(InterruptsTest, TheTimerEndsAWaitForItsInterrupt) {
  // A program that sleeps in WAI until its real-time interrupt: the clock
  // keeps running while it waits, so the interrupt comes after one period.
  simulation.crystal_freq = 2;  // 4.096 ms = 8192 cycles per period
  current.CCR.all = 0;
  reg(TMSK2) = 0x40;  // RTII
  step(0);            // starts the real-time interrupt's first period
  halt.waiting_for_interrupt = 1;
  uint64_t steps = 0;
  // The bound is well above the 8192 steps needed and turns a wait that does not end into a failed
  // check instead of a hanging test.
  while (halt.waiting_for_interrupt && steps < 20000) {
    step(0);
    ++steps;
  }
  EXPECT_EQ(halt.waiting_for_interrupt, 0) << "the wait never ended";
  EXPECT_EQ(current.PC, target(0xFFF0));
  // Each waiting step adds one cycle, although step(0) itself adds none, and interrupt entry is
  // free, so the count equals the period exactly.
  EXPECT_EQ(current.CYCLES, 8192u) << "the first RTIF comes at 4096 us";
}

TEST_F(InterruptsTest, MaskedIrqStaysPendingUntilIClears) {
  current.CCR.all = CCR_I;
  interrupt_flags.irq = 1;
  halt.waiting_for_interrupt = 1;
  // Several steps, to show that the masked request neither ends the wait nor wears off.
  for (int i = 0; i < 3; ++i) step(0);
  EXPECT_EQ(current.PC, START_PC);
  EXPECT_EQ(halt.waiting_for_interrupt, 1);
  // Just the mask changes and the request is not raised again, so the interrupt taken next must be
  // the one that was held.
  current.CCR.I = 0;
  step(0);
  EXPECT_EQ(current.PC, target(0xFFF2));
  EXPECT_EQ(interrupt_flags.irq, 0);
  EXPECT_EQ(halt.waiting_for_interrupt, 0);
}

}  // namespace
}  // namespace periph_test
