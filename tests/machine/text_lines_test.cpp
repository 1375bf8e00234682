// Lines of the simulator's own text files: a long line's rest is passed
// over, but never more than a bounded stretch of one line.
#include "machine/text_lines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::FILE* stream_of(const std::string& text) {
  std::FILE* f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  return f;
}

TEST(TextLines, ALongLineIsCutAndItsRestPassedOver) {
  std::FILE* f = stream_of(std::string(150, 'a') + "\nnext\n");
  char line[TEXT_LINE_BUFFER];
  ASSERT_TRUE(read_text_line(f, line));
  EXPECT_EQ(std::string(line), std::string(99, 'a'));
  ASSERT_TRUE(read_text_line(f, line));
  EXPECT_EQ(std::string(line), "next\n");
  EXPECT_FALSE(read_text_line(f, line));
  std::fclose(f);
}

TEST(TextLines, ALineWithoutEndHoldsTheReaderOnlySoLong) {
  // 99 characters, then twice the bound without a line break: the first
  // read passes over the bound's worth and ends there.
  const std::string text(99 + 2 * TEXT_LINE_MAX_PASSED, 'b');
  std::FILE* f = stream_of(text);
  char line[TEXT_LINE_BUFFER];
  ASSERT_TRUE(read_text_line(f, line));
  EXPECT_EQ(std::string(line), std::string(99, 'b'));
  const long at = std::ftell(f);
  EXPECT_GT(at, static_cast<long>(TEXT_LINE_MAX_PASSED));
  EXPECT_LE(at, static_cast<long>(99 + TEXT_LINE_MAX_PASSED + 1));
  std::fclose(f);
}

}  // namespace
