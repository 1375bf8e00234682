// The dispatcher: prefixes, unknown opcodes, time conversion.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "core/cpu.h"
#include "memory/memory.h"
#include "periph/interrupts.h"
#include "machine/code_buffer.h"
#include "tests/support/machine.h"

namespace {

class DispatchTest : public MachineTest {
 protected:
  void execute_at(uint16_t address) {
    current.PC = address;
    dispatch.instruct_flag = EXECUTE;
    dispatch.instruct_mem = address;
    call_instruction();
  }
  std::string disassemble_at(uint16_t address, uint16_t line = 5) {
    disassemble_into(address, line);
    return code_buffer.code_array[line];
  }
};

TEST_F(DispatchTest, TablesHoldAHandlerInEveryEntry) {
  for (auto h : instructions) EXPECT_NE(h, nullptr);
  for (auto h : instructions_18) EXPECT_NE(h, nullptr);
  for (auto h : instructions_1A) EXPECT_NE(h, nullptr);
  for (auto h : instructions_CD) EXPECT_NE(h, nullptr);
}

struct UnknownCase {
  uint8_t bytes[2];
  int length;
};

// Opcode $00 (TEST, for the chip's test mode only), prefixed bytes that the
// prefix's page does not define ($F0 and above lie outside the $1A and $CD
// tables) and a prefix after a prefix.
const UnknownCase unknown_cases[] = {
    {{0x00, 0x01}, 1}, {{0x1A, 0x08}, 2}, {{0xCD, 0xF8}, 2}, {{0x1A, 0xFF}, 2}, {{0x18, 0x18}, 2}};

TEST_F(DispatchTest, UnknownOpcodesDisassembleAsUnknownAtTheirFirstByte) {
  for (const auto& c : unknown_cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int{c.bytes[0]} << " " << int{c.bytes[1]});
    reset_machine_records();
    emul_ptr[0x0100] = c.bytes[0];
    emul_ptr[0x0101] = c.bytes[1];
    EXPECT_EQ(disassemble_at(0x0100), "??? UNKNOWN OPCODE ???");
    EXPECT_EQ(code_buffer.code_map[5], 0x0100);  // the prefix byte's address
  }
}

// Executed, an unknown opcode takes one cycle and the illegal opcode trap in
// the same step: the nine-byte frame with the address of its first byte (the
// prefix) as the return address, X and I set, PC from the $FFF8 vector.
TEST_F(DispatchTest, ExecutingAnUnknownOpcodeTakesTheIllegalOpcodeTrap) {
  for (const auto& c : unknown_cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int{c.bytes[0]} << " " << int{c.bytes[1]});
    reset_machine_records();
    emul_ptr[0x0100] = c.bytes[0];
    emul_ptr[0x0101] = c.bytes[1];
    emul_ptr[0xFFF8] = 0xAB;
    emul_ptr[0xFFF9] = 0xCD;
    current.SP = 0x01FF;
    current.CCR.all = 0x05;  // Z and C; X and I clear
    current.ACCA.all = 0x11;
    current.ACCB.all = 0x22;
    current.INX = 0x3344;
    current.INY = 0x5566;
    execute_at(0x0100);
    EXPECT_EQ(current.CYCLES, 1u);
    EXPECT_EQ(current.PC, 0xABCD);
    EXPECT_EQ(current.CCR.all, 0x55) << "X and I set, the rest kept";
    EXPECT_EQ(current.SP, 0x01F6);
    const uint8_t frame[9] = {0x05, 0x22, 0x11, 0x33, 0x44, 0x55, 0x66, 0x01, 0x00};  // from $01F7 up
    for (int i = 0; i < 9; ++i) EXPECT_EQ(emul_ptr[0x01F7 + i], frame[i]) << "at $" << std::hex << 0x01F7 + i;
    EXPECT_EQ(interrupt_flags.illegal_opcode_trap, 0);
    EXPECT_EQ(events.interrupt_occurred, TRUE);
  }
}

TEST_F(DispatchTest, TimeConversionPerCrystal) {
  EXPECT_EQ(cycles_to_us(3, 2, 0), 1u);
  EXPECT_EQ(cycles_to_us(4, 2, 0), 2u);
  EXPECT_EQ(cycles_to_us(0xFFFFFFFFu, 2, 0), 0x7FFFFFFFu);
  EXPECT_EQ(cycles_to_us(12345, 1, 0), 12345u);
  EXPECT_EQ(cycles_to_us(0xFFFFFFFFu, 1, 0), 0xFFFFFFFFu);
  EXPECT_EQ(cycles_to_us(1000, 3, 0), 477u);
  EXPECT_EQ(cycles_to_us(3, 3, 0), 1u);  // 1.431 truncated
  EXPECT_EQ(cycles_to_us(1000, 0, 77), 77u);
  EXPECT_EQ(cycles_to_us(1000, 9, 77), 77u);
}

// At crystal 3 us is the count times the double-precision 0.477, truncated:
// around every multiple of 1000 cycles (where the product is a whole number
// and a rounding error would show) and at random counts up to 2^32 - 1.
TEST_F(DispatchTest, TimeConversionOfTheThirdCrystalIsTheDoubleProduct) {
  auto expected = [](uint32_t cycles) { return static_cast<uint32_t>(static_cast<double>(cycles) * 0.477); };
  std::mt19937 rng(7);
  std::vector<uint32_t> counts = {0, 1, 2, 3, 0xFFFFFFFFu, 0xFFFFFFFEu, 4294967000u};
  for (int i = 0; i < 20000; ++i) {
    const uint32_t thousand = static_cast<uint32_t>(rng() % 4294967u) * 1000u;
    counts.insert(counts.end(), {thousand - 1, thousand, thousand + 1, static_cast<uint32_t>(rng())});
  }
  for (const uint32_t c : counts) ASSERT_EQ(cycles_to_us(c, 3, 0), expected(c)) << c;
}

TEST_F(DispatchTest, StepRecomputesMicroseconds) {
  simulation.crystal_freq = 2;
  current.CYCLES = 2;  // the trap adds 1: 3 cycles = 1 us at 8 MHz
  emul_ptr[0x0100] = 0x00;
  execute_at(0x0100);
  EXPECT_EQ(current.us, 1u);
}

// Disassembly never depends on the processor's state: waiting, stopped or
// with a reset pending, the line gets its address and its text, and nothing
// runs.
TEST_F(DispatchTest, DisassemblyIsTheSameInEveryProcessorState) {
  struct Case {
    const char* what;
    uint8_t stopped, waiting;
    bool reset;
  };
  const Case cases[] = {
      {"running", 0, 0, false}, {"stopped", 1, 0, false}, {"waiting", 0, 1, false}, {"reset pending", 0, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    reset_machine_records();
    emul_ptr[0x0123] = 0x86;  // LDAA #$42
    emul_ptr[0x0124] = 0x42;
    std::strcpy(code_buffer.code_array[5], "OLD TEXT");
    halt.stop_processing_flag = c.stopped;
    halt.waiting_for_interrupt = c.waiting;
    interrupt_flags.reset = c.reset;
    EXPECT_EQ(disassemble_at(0x0123), "LDAA #$42");
    EXPECT_EQ(code_buffer.code_map[5], 0x0123);
    EXPECT_EQ(current.ACCA.all, 0);
    EXPECT_EQ(current.CYCLES, 0u);
  }
}

TEST_F(DispatchTest, OtherModeValuesDoNothing) {
  emul_ptr[0x0100] = 0x00;
  dispatch.instruct_flag = 2;
  dispatch.instruct_mem = 0x0100;
  call_instruction();
  EXPECT_EQ(current.CYCLES, 0u);
}

}  // namespace
