// decode_line: the listing ordered by address and the execution trace.
#include <gtest/gtest.h>

#include <string>

#include "machine/code_buffer.h"
#include "tui/interactive_run.h"
#include "machine/sim_flags.h"
#include "tests/tui/test_ops.h"
#include "tests/tui/screen_test.h"

namespace {

class CodeBufferTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    test_ops::install();
    clear_code_buffer();
    // NOPs everywhere the tests disassemble, so every line has a text.
    for (uint32_t a = 0; a < 0x10000; ++a)
      if (a < 0x1000 || a > 0x103F) emul_ptr[a] = test_ops::OP_NOP;
  }
  void listing() { sim_flags.code_method = 1; }
  void trace() { sim_flags.code_method = 0; }
};

TEST_F(CodeBufferTest, ListingKeepsAddressOrderAndRewritesInPlace) {
  listing();
  decode_line(0xE010);
  decode_line(0xE000);
  decode_line(0xE005);
  EXPECT_EQ(code_buffer.code_map[0], 0xE000);
  EXPECT_EQ(code_buffer.code_map[1], 0xE005);
  EXPECT_EQ(code_buffer.code_map[2], 0xE010);
  EXPECT_EQ(code_buffer.code_map[3], 0xFFFF);
  EXPECT_STREQ(code_buffer.code_array[3], "");
  EXPECT_EQ(code_buffer.code_position, 1);
  EXPECT_STREQ(code_buffer.code_array[1], "NOP");

  decode_line(0xE005);
  EXPECT_EQ(code_buffer.code_position, 1);
  EXPECT_EQ(code_buffer.code_map[2], 0xE010);
  EXPECT_EQ(code_buffer.code_map[3], 0xFFFF);
}

TEST_F(CodeBufferTest, ListingKeepsTheCurrentLineInView) {
  listing();
  for (int i = 0; i < 20; ++i) decode_line(static_cast<uint16_t>(0x2000 + i));
  EXPECT_EQ(code_buffer.code_position, 19);
  EXPECT_EQ(code_buffer.code_top, 7);  // the current line is the window's last row
  decode_line(0x2001);
  EXPECT_EQ(code_buffer.code_position, 1);
  EXPECT_EQ(code_buffer.code_top, 1);  // and scrolls back when it lies above the window
  decode_line(0x2008);
  EXPECT_EQ(code_buffer.code_top, 1);  // a line already in view does not scroll
}

TEST_F(CodeBufferTest, ListingWithEveryLineInUse) {
  listing();
  for (int i = 0; i < CODE_LINES; ++i) decode_line(static_cast<uint16_t>(0x2000 + 2 * i));
  ASSERT_EQ(code_buffer.code_position, CODE_LINES - 1);
  ASSERT_EQ(code_buffer.code_map[CODE_LINES - 1], 0x2000 + 2 * (CODE_LINES - 1));

  // Above every address: line 0 is dropped, the new one is the last line.
  decode_line(0xF000);
  EXPECT_EQ(code_buffer.code_map[0], 0x2002);
  EXPECT_EQ(code_buffer.code_map[CODE_LINES - 2], 0x2000 + 2 * (CODE_LINES - 1));
  EXPECT_EQ(code_buffer.code_map[CODE_LINES - 1], 0xF000);
  EXPECT_STREQ(code_buffer.code_array[CODE_LINES - 1], "NOP");
  EXPECT_EQ(code_buffer.code_position, CODE_LINES - 1);
  EXPECT_EQ(code_buffer.code_top, CODE_LINES - 13);

  // Between two addresses: the gap opens there and the last line is lost.
  decode_line(0x2003);
  EXPECT_EQ(code_buffer.code_map[0], 0x2002);
  EXPECT_EQ(code_buffer.code_map[1], 0x2003);
  EXPECT_EQ(code_buffer.code_map[2], 0x2004);
  EXPECT_EQ(code_buffer.code_map[CODE_LINES - 1], 0x2000 + 2 * (CODE_LINES - 1));
  EXPECT_EQ(code_buffer.code_position, 1);
  EXPECT_EQ(code_buffer.code_top, 1);
}

TEST_F(CodeBufferTest, TraceStartsOnLineTenAndRewritesARepeat) {
  trace();
  decode_line(0xE000);
  EXPECT_EQ(code_buffer.code_position, 10);
  EXPECT_EQ(code_buffer.code_top, 0);
  for (int i = 0; i < 10; ++i) EXPECT_STREQ(code_buffer.code_array[i], "") << "line " << i;
  EXPECT_EQ(code_buffer.code_map[10], 0xE000);

  decode_line(0xE000);  // a branch to itself keeps one line
  EXPECT_EQ(code_buffer.code_position, 10);
  decode_line(0xE000);
  EXPECT_EQ(code_buffer.code_position, 10);

  decode_line(0xE001);
  decode_line(0xE000);  // execution order, not address order
  EXPECT_EQ(code_buffer.code_position, 12);
  EXPECT_EQ(code_buffer.code_top, 2);
  EXPECT_EQ(code_buffer.code_map[11], 0xE001);
  EXPECT_EQ(code_buffer.code_map[12], 0xE000);
}

TEST_F(CodeBufferTest, TraceWithEveryLineInUse) {
  trace();
  decode_line(0x3000);
  for (int i = 1; i <= 1760; ++i) decode_line(static_cast<uint16_t>(0x3000 + i));
  ASSERT_EQ(code_buffer.code_position, CODE_LINES - 1);
  EXPECT_EQ(code_buffer.code_top, CODE_LINES - 11);
  EXPECT_EQ(code_buffer.code_map[10], 0x3000);
  EXPECT_EQ(code_buffer.code_map[CODE_LINES - 1], 0x3000 + 1760);

  // The oldest line leaves at the top, the position stays on the last line.
  decode_line(0x4000);
  EXPECT_EQ(code_buffer.code_position, CODE_LINES - 1);
  EXPECT_EQ(code_buffer.code_top, CODE_LINES - 11);
  EXPECT_EQ(code_buffer.code_map[9], 0x3000);
  EXPECT_EQ(code_buffer.code_map[10], 0x3001);
  EXPECT_EQ(code_buffer.code_map[CODE_LINES - 2], 0x3000 + 1760);
  EXPECT_EQ(code_buffer.code_map[CODE_LINES - 1], 0x4000);
  EXPECT_STREQ(code_buffer.code_array[CODE_LINES - 1], "NOP");
}

TEST_F(CodeBufferTest, TraceOfAnInstructionAtFFFFStartsOnLineTen) {
  // Empty lines carry $FFFF; the empty line 9 is no earlier instruction.
  trace();
  decode_line(0xFFFF);
  EXPECT_EQ(code_buffer.code_position, 10);
  EXPECT_EQ(code_buffer.code_top, 0);
  EXPECT_EQ(code_buffer.code_map[10], 0xFFFF);
  EXPECT_STREQ(code_buffer.code_array[10], "NOP");
  decode_line(0xFFFF);
  EXPECT_EQ(code_buffer.code_position, 10);
}

}  // namespace
