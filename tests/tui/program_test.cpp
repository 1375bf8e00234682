// A real program (tests/tui/programs/count.s) loaded, stepped and run with
// the instruction set.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/cpu.h"
#include "memory/memory.h"
#include "periph/interrupts.h"
#include "machine/code_buffer.h"
#include "machine/s19_loader.h"
#include "tui/interactive_run.h"
#include "machine/sim_flags.h"
#include "tui/screen_state.h"
#include "tests/tui/screen_test.h"
#include "tests/support/scripted_backend.h"

namespace {

class ProgramTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    reset_for_load();
    const std::string path = std::string(ZORBU_SOURCE_DIR) + "/tests/tui/programs/count.s19";
    ASSERT_TRUE(read_s19_file(path.c_str())) << path;
    current.PC = 0xE000;
    decode_line(current.PC);
  }
  ScriptedBackend script;
};

struct StepCase {
  uint16_t pc;
  uint8_t a, b, ccr;
  uint32_t cycles;
};

// The state after each step, from reset state (CCR $50, SP 0).
const StepCase steps[] = {
    {0xE003, 0, 0, 0x50, 3},      // LDS #$01FF
    {0xE005, 3, 0, 0x50, 5},      // LDAA #$03
    {0xE006, 3, 0, 0x54, 7},      // CLRB: Z
    {0xE007, 3, 1, 0x50, 9},      // INCB
    {0xE008, 2, 1, 0x50, 11},     // DECA
    {0xE006, 2, 1, 0x50, 14},     // BNE taken
    {0xE007, 2, 2, 0x50, 16},
    {0xE008, 1, 2, 0x50, 18},
    {0xE006, 1, 2, 0x50, 21},
    {0xE007, 1, 3, 0x50, 23},
    {0xE008, 0, 3, 0x54, 25},     // DECA reaches 0
    {0xE00A, 0, 3, 0x54, 28},     // BNE falls through
    {0xE00C, 0, 3, 0x54, 31},     // STAA *$10
    {0xE00F, 0, 3, 0x50, 34},     // LDX #$1234
    {0xE013, 0, 3, 0x50, 40},     // BSR
    {0xE014, 3, 3, 0x50, 42},     // TBA
    {0xE011, 3, 3, 0x50, 47},     // RTS
    {0xE011, 3, 3, 0x50, 50},     // BRA to itself
};

TEST_F(ProgramTest, StepsFollowTheProgram) {
  int n = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE("step " + std::to_string(++n));
    execute_line();
    EXPECT_EQ(current.PC, s.pc);
    EXPECT_EQ(current.ACCA.all, s.a);
    EXPECT_EQ(current.ACCB.all, s.b);
    EXPECT_EQ(current.CCR.all, s.ccr);
    EXPECT_EQ(current.CYCLES, s.cycles);
    // The current line is the next instruction.
    EXPECT_EQ(code_buffer.code_map[code_buffer.code_position], s.pc);
  }
  EXPECT_EQ(current.SP, 0x01FF);
  EXPECT_EQ(current.INX, 0x1234);
  EXPECT_EQ(emul_ptr[0x0010], 0);
  EXPECT_EQ(emul_ptr[0x01FE], 0xE0);  // the return address BSR stacked
  EXPECT_EQ(emul_ptr[0x01FF], 0x11);
}

// The code line after a WAI or a STOP shows the next instruction while the
// processor waits or is stopped.
TEST_F(ProgramTest, TheLineAfterAWaiOrAStopShowsItsInstruction) {
  for (const uint8_t opcode : {uint8_t{0x3E}, uint8_t{0xCF}}) {  // WAI, STOP
    SCOPED_TRACE(opcode == 0x3E ? "WAI" : "STOP");
    SetUp();
    emul_ptr[0xE100] = opcode;
    emul_ptr[0xE101] = 0x01;  // NOP
    current.PC = 0xE100;
    decode_line(current.PC);
    execute_line();
    ASSERT_TRUE(halt.waiting_for_interrupt || halt.stop_processing_flag);
    EXPECT_EQ(code_buffer.code_map[code_buffer.code_position], 0xE101);
    EXPECT_STREQ(code_buffer.code_array[code_buffer.code_position], "NOP");
  }
}

TEST_F(ProgramTest, ListingHoldsEachInstructionOnceInAddressOrder) {
  for (int i = 0; i < 17; ++i) execute_line();
  const uint16_t addresses[] = {0xE000, 0xE003, 0xE005, 0xE006, 0xE007, 0xE008,
                                0xE00A, 0xE00C, 0xE00F, 0xE011, 0xE013, 0xE014};
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(code_buffer.code_map[i], addresses[i]) << "line " << i;
    EXPECT_NE(code_buffer.code_array[i][0], '\0') << "line " << i;
  }
  EXPECT_EQ(code_buffer.code_map[12], 0xFFFF);
  EXPECT_EQ(code_buffer.code_position, 9);  // $E011
  EXPECT_STREQ(code_buffer.code_array[1], "LDAA #$03");
}

TEST_F(ProgramTest, TraceHoldsTheInstructionsInExecutionOrder) {
  sim_flags.code_method = 0;
  clear_code_buffer();
  decode_line(current.PC);
  for (int i = 0; i < 6; ++i) execute_line();
  const uint16_t order[] = {0xE000, 0xE003, 0xE005, 0xE006, 0xE007, 0xE008, 0xE006};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(code_buffer.code_map[10 + i], order[i]) << "line " << 10 + i;
  EXPECT_EQ(code_buffer.code_position, 16);
  EXPECT_EQ(code_buffer.code_top, 6);
}

TEST_F(ProgramTest, RunStopsAtABreakpointAndAgainAfterIt) {
  map_ptr[0xE008].breakpoint = 1;
  fastrun(0);
  EXPECT_EQ(current.PC, 0xE008);
  EXPECT_EQ(current.CYCLES, 11u);
  // Started on the breakpoint: it executes and stops there on the next pass.
  fastrun(0);
  EXPECT_EQ(current.PC, 0xE008);
  EXPECT_EQ(current.CYCLES, 18u);
  EXPECT_EQ(current.ACCA.all, 1);
}

TEST_F(ProgramTest, BranchToItselfRunsUntilAKey) {
  map_ptr[0xE014].breakpoint = 1;
  fastrun(0);
  ASSERT_EQ(current.PC, 0xE014);
  script.idle(300).key('x');
  fastrun(0);
  EXPECT_TRUE(script.script_done());
  EXPECT_EQ(current.PC, 0xE011);
  EXPECT_GT(current.CYCLES, 50u);
  EXPECT_EQ((current.CYCLES - 47) % 3, 0u);  // only BRA cycles after RTS
  EXPECT_EQ(get_key(), 'x');
}

// A run stopped by a key leaves the code window and the dispatcher as the
// full disassembly of the current line leaves them, whichever instruction of
// a ROM loop it stopped after (lines met again in a run are not
// disassembled again): DEY with its prefix, then BRA.
TEST_F(ProgramTest, RunStoppedInALoopLeavesWhatTheDisassemblyLeaves) {
  bool stopped_on[2] = {false, false};
  for (int idle = 1; idle <= 8; ++idle) {
    SCOPED_TRACE("key after " + std::to_string(idle) + " polls");
    SetUp();
    const uint8_t loop[] = {0x18, 0x09, 0x20, 0xFC};  // DEY (prefix $18); BRA back to it
    for (int i = 0; i < 4; ++i) emul_ptr[0xE100 + i] = loop[i];
    current.PC = 0xE100;
    decode_line(current.PC);
    script.idle(idle).key('x');
    fastrun(0);
    ASSERT_TRUE(script.script_done());
    ASSERT_EQ(get_key(), 'x');
    ASSERT_TRUE(current.PC == 0xE100 || current.PC == 0xE102);
    stopped_on[current.PC == 0xE102] = true;
    const auto flag = dispatch.instruct_flag;
    const uint16_t mem = dispatch.instruct_mem, loc = code_buffer.instruct_loc;
    const int16_t position = code_buffer.code_position, top = code_buffer.code_top;
    const std::string text = code_buffer.code_array[code_buffer.code_position];
    decode_line(current.PC);
    EXPECT_EQ(flag, dispatch.instruct_flag);
    EXPECT_EQ(mem, dispatch.instruct_mem);
    EXPECT_EQ(mem, current.PC == 0xE100 ? 0xE101 : 0xE102);
    EXPECT_EQ(loc, code_buffer.instruct_loc);
    EXPECT_EQ(position, code_buffer.code_position);
    EXPECT_EQ(top, code_buffer.code_top);
    EXPECT_EQ(text, code_buffer.code_array[code_buffer.code_position]);
    EXPECT_EQ(code_buffer.code_map[code_buffer.code_position], current.PC);
  }
  EXPECT_TRUE(stopped_on[0] && stopped_on[1]);
}

}  // namespace

// The code buffer whole, to compare a run with single steps byte for byte.
struct Buffer {
  std::string text;
  std::vector<uint16_t> map;
  int position, top;
  static Buffer take() {
    return Buffer{std::string(&code_buffer.code_array[0][0], CODE_LINES * CODE_LINE_SIZE),
                  std::vector<uint16_t>(code_buffer.code_map, code_buffer.code_map + CODE_LINES), code_buffer.code_position, code_buffer.code_top};
  }
};

void expect_same_buffer(const Buffer& run, const Buffer& stepped) {
  EXPECT_EQ(run.map, stepped.map);
  EXPECT_EQ(run.position, stepped.position);
  EXPECT_EQ(run.top, stepped.top);
  EXPECT_EQ(run.text, stepped.text);
}

// The buffer after single steps from a load until `done`, and after a run
// from the same load to a breakpoint there.
template <typename Load>
std::pair<Buffer, Buffer> stepped_and_run(Load load, uint16_t done, int most_steps) {
  load();
  for (int i = 0; i < most_steps && current.PC != done; ++i) execute_line();
  EXPECT_EQ(current.PC, done);
  const Buffer stepped = Buffer::take();
  load();
  map_ptr[done].breakpoint = 1;
  fastrun(0);
  EXPECT_EQ(current.PC, done);
  return {stepped, Buffer::take()};
}

// Code in RAM that rewrites its own instructions (tests/runner/programs/
// selfmod.s): a run lists each line as its bytes are at the end, exactly as
// single steps list them, though the same addresses come round pass after
// pass with other bytes; a trace keeps each line as the bytes were when it
// ran.
TEST(SelfModifyingProgramTest, RunListsEachLineAsItsBytesAreNow) {
  const std::string dir = std::string(ZORBU_SOURCE_DIR) + "/tests/runner/programs/";
  ScriptedBackend script;
  const uint16_t done = 0xE02D;
  for (const int method : {1, 0}) {
    SCOPED_TRACE(method ? "listing" : "trace");
    auto load = [&] {
      reset_all_records();
      sim_flags.code_method = method & 1;
      reset_for_load();
      ASSERT_TRUE(read_s19_file((dir + "selfmod.s19").c_str()));
      current.PC = 0xE000;
      clear_code_buffer();
      decode_line(current.PC);
    };
    const auto [stepped, run] = stepped_and_run(load, done, 1000);
    expect_same_buffer(run, stepped);
    // Each line as the instruction's bytes were when it was listed.
    std::vector<std::string> at_0082;
    for (int i = 0; i < CODE_LINES; ++i)
      if (code_buffer.code_map[i] == 0x0082) at_0082.push_back(code_buffer.code_array[i]);
    if (method) {
      EXPECT_EQ(at_0082, std::vector<std::string>{"DECA"});  // the last pass's
    } else {
      EXPECT_EQ(at_0082, (std::vector<std::string>{"INCA", "DECA", "INCA", "DECA", "INCA", "DECA"}));
    }
  }
}

// A loop in RAM that stores into the immediate of its own LDAA on every
// pass, the same value for sixteen passes and then another: a fast run,
// which passes a line it has looked at without looking again while its
// bytes stay the same, lists the line as it is now, as single steps do.
TEST(SelfModifyingProgramTest, ARunListsALineItPassesAgainOnceItsBytesChange) {
  ScriptedBackend script;
  script.set_run_poll_interval(1024);  // long stretches, as in a terminal
  const uint16_t done = 0x010E;
  auto load = [&] {
    reset_all_records();
    sim_flags.code_method = 1;
    reset_for_load();
    const uint8_t program[] = {
        0xC6, 0x40,        // $0100 LDAB #$40
        0x86, 0xFF,        // $0102 LDAA #$FF, its immediate the high digit of B
        0x5A,              // $0104 DECB
        0x17,              // $0105 TBA
        0x84, 0xF0,        // $0106 ANDA #$F0
        0xB7, 0x01, 0x03,  // $0108 STAA $0103
        0x5D,              // $010B TSTB
        0x26, 0xF4,        // $010C BNE $0102
        0x20, 0xFE,        // $010E BRA $010E
    };
    for (size_t i = 0; i < sizeof program; ++i) emul_ptr[0x0100 + i] = program[i];
    current.PC = 0x0100;
    clear_code_buffer();
    decode_line(current.PC);
  };
  const auto [stepped, run] = stepped_and_run(load, done, 1000);
  expect_same_buffer(run, stepped);
  std::vector<std::string> at_0102;
  for (int i = 0; i < CODE_LINES; ++i)
    if (code_buffer.code_map[i] == 0x0102) at_0102.push_back(code_buffer.code_array[i]);
  EXPECT_EQ(at_0102, std::vector<std::string>{"LDAA #$00"});
  // No byte stays marked once the run is over.
  for (unsigned a = 0; a < 0x10000; ++a) ASSERT_EQ(map_ptr[a].listed, 0) << a;
}

// A trace run long enough that the buffer moves up by more than its length
// (a DEY/BNE loop in ROM, 2,050 instructions), against single steps.
TEST(TraceRunTest, BufferMovedUpPastItsLengthAsSingleStepsMoveIt) {
  ScriptedBackend script;
  const uint16_t done = 0xE109;
  auto load = [&] {
    reset_all_records();
    sim_flags.code_method = 0;
    reset_for_load();
    // LDY #$0400; DEY; BNE to the DEY; NOP; BRA to itself
    const uint8_t program[] = {0x18, 0xCE, 0x04, 0x00, 0x18, 0x09, 0x26, 0xFC, 0x01, 0x20, 0xFE};
    for (size_t i = 0; i < sizeof program; ++i) emul_ptr[0xE100 + i] = program[i];
    current.PC = 0xE100;
    clear_code_buffer();
    decode_line(current.PC);
  };
  const auto [stepped, run] = stepped_and_run(load, done, 3000);
  expect_same_buffer(run, stepped);
  EXPECT_EQ(code_buffer.code_position, CODE_LINES - 1);
  EXPECT_EQ(code_buffer.code_map[CODE_LINES - 1], done);
  EXPECT_STREQ(code_buffer.code_array[CODE_LINES - 2], "NOP");
  EXPECT_STREQ(code_buffer.code_array[CODE_LINES - 3], "BNE $FFFC (-4)");
  EXPECT_EQ(code_buffer.instruct_loc, CODE_LINES - 1);
}
