// The default "Verbose" hooks on real files: the input number format, what
// happens when no number can be read, and the output lines of each port.
#include <optional>

#include "tests/memory/access_fixture.h"

namespace memtest {
namespace {

class PortFileTest : public AccessTest {};

TEST_F(PortFileTest, InputNumbersAsHexKeepingTheLowEightBits) {
  struct Case {
    const char* text;
    std::vector<std::optional<uint8_t>> reads;  // nullopt: no value
  };
  const Case cases[] = {
      {"0F\n10\nFF\n", {0x0F, 0x10, 0xFF, std::nullopt, std::nullopt}},
      {"  1a\t2B\r\n\n 0x3c +4 -1", {0x1A, 0x2B, 0x3C, 0x04, 0xFF, std::nullopt}},
      {"123456789AB 100", {0xAB, 0x00}},  // only the low eight bits count
      {"12 zz 34", {0x12, std::nullopt, std::nullopt}},  // a bad token stops the file
      {"7g", {0x07, std::nullopt}},
      // A sign without digits is a bad token too, whatever follows it.
      {"3 ++A 5", {0x03, std::nullopt, std::nullopt, std::nullopt}},
      {"- 5", {std::nullopt, std::nullopt}},
      {"+\n6", {std::nullopt, std::nullopt}},
      {"", {std::nullopt}},
      {"   \n", {std::nullopt}},
      {"0", {0x00, std::nullopt}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "file \"" << c.text << "\"");
    FILE* f = std::fopen(write_file("numbers", c.text).c_str(), "r");
    ASSERT_NE(f, nullptr);
    for (size_t i = 0; i < c.reads.size(); ++i) {
      uint8_t value = 0x99;
      const bool ok = read_port_value(f, &value);
      EXPECT_EQ(ok, c.reads[i].has_value()) << "read " << i;
      EXPECT_EQ(value, c.reads[i].value_or(0x99)) << "read " << i;
    }
    std::fclose(f);
  }
  uint8_t value = 0x99;
  EXPECT_FALSE(read_port_value(nullptr, &value));
  EXPECT_EQ(value, 0x99);
}

TEST_F(PortFileTest, EachReadOfAPortTakesTheNextNumberOfItsOwnFile) {
  register_byte(PACTL) = PACTL_I4O5;  // PA7, PA3 and PA2-PA0 are inputs
  register_byte(DDRC) = 0x00;
  register_byte(DDRD) = 0x00;
  link_input(PORT_A, "FF 00\n");
  link_input(PORT_C, "C3\n3C\n");
  link_input(PORT_D, "FF\n00\n");
  link_input(PORT_E, "0F\n10\nFF\n");
  register_byte(PORTA) = 0x70;

  struct Step {
    REGISTER_OFFSET port;
    uint8_t result;
  };
  const Step steps[] = {
      {PORTE, 0x0F}, {PORTA, 0xFF}, {PORTE, 0x10}, {PORTC, 0xC3}, {PORTD, 0x3F},
      {PORTE, 0xFF}, {PORTA, 0x70}, {PORTC, 0x3C}, {PORTD, 0x00},
      // every file is at its end now: the pins keep their values
      {PORTE, 0xFF}, {PORTA, 0x70}, {PORTC, 0x3C}, {PORTD, 0x00}, {PORTE, 0xFF},
  };
  int i = 0;
  for (const Step& s : steps) {
    EXPECT_EQ(memread(at(s.port)), s.result) << "step " << i << " " << register_name(s.port);
    ++i;
  }
  EXPECT_TRUE(warnings.empty());
}

TEST_F(PortFileTest, EachWriteOfAPortWritesOneLine) {
  for (PORT_ID p : {PORT_A, PORT_B, PORT_C, PORT_D, PORT_E}) link_output(p);
  register_byte(DDRC) = 0x0F;
  register_byte(DDRD) = 0x3F;

  current.us = 1234;
  memwrite(at(PORTB), 0xA5);
  memwrite(at(PORTA), 0xFF);  // PA6-PA3 only
  memwrite(at(PORTC), 0xFF);  // the output bits 3-0 only
  memwrite(at(PORTD), 0xFF);  // six bits
  memwrite(at(PORTE), 0xFF);  // refused: input only
  current.us = 4294967295u;
  memwrite(at(PORTB), 0x01);
  memwrite(at(PORTD), 0x2A);

  EXPECT_EQ(output_of(PORT_B), "1234 us 10100101\n4294967295 us 00000001\n");
  EXPECT_EQ(output_of(PORT_A), "1234 us 01111000\n");
  EXPECT_EQ(output_of(PORT_C), "1234 us 00001111\n");
  EXPECT_EQ(output_of(PORT_D), "1234 us 111111\n4294967295 us 101010\n");
  EXPECT_EQ(output_of(PORT_E), "");
  EXPECT_EQ(warnings, (std::vector<int>{2}));

  // Reads write no line.
  memread(at(PORTB));
  EXPECT_EQ(output_of(PORT_B), "1234 us 10100101\n4294967295 us 00000001\n");
}

TEST_F(PortFileTest, ARefusedWriteWritesNoLine) {
  link_output(PORT_B);
  simulation.mode = MODE_EXPANDED;
  simulation.port_replacement_unit = 0;
  memwrite(at(PORTB), 0xA5);
  EXPECT_EQ(output_of(PORT_B), "");
  simulation.port_replacement_unit = 1;
  current.us = 9;
  memwrite(at(PORTB), 0xA5);
  EXPECT_EQ(output_of(PORT_B), "9 us 10100101\n");
}

}  // namespace
}  // namespace memtest
