// "At" stimulus files, the times the port links take, what an input file
// says when it stops, and output lines reaching their file during a run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory/access.h"
#include "memory/memory.h"
#include "memory/port_hooks.h"
#include "ports_fixture.h"

namespace periph_test {
namespace {

enum : uint16_t { PORTB = 0x04, PORTE = 0x0A };

TEST(PortTimeTest, NumbersWithAndWithoutUnits) {
  simulation.crystal_freq = 2;  // 8 MHz: an E cycle is 0.5 us
  struct Case {
    const char* text;
    double plain_unit;
    bool ok;
    double seconds;
  };
  const Case cases[] = {
      {"1e-4", SECONDS, true, 1e-4},       {"0.5", SECONDS, true, 0.5},
      {"100us", SECONDS, true, 1e-4},      {"2ms", SECONDS, true, 2e-3},
      {"3s", MICROSECONDS, true, 3.0},     {"250", MICROSECONDS, true, 250e-6},
      {"1024cycles", SECONDS, true, 512e-6}, {"1cycle", SECONDS, true, 0.5e-6},
      {"40ns", SECONDS, true, 40e-9},      {"-2", SECONDS, true, -2.0},
      {".5ms", SECONDS, true, 0.5e-3},     {"+7us", SECONDS, true, 7e-6},
      {"", SECONDS, false, 0},             {"ms", SECONDS, false, 0},
      {"2 ms", SECONDS, false, 0},         {"2msec", SECONDS, false, 0},
      {"inf", SECONDS, false, 0},          {"nan", SECONDS, false, 0},
      {"0x10", SECONDS, false, 0},         {"1e999", SECONDS, false, 0},
      {"--1", SECONDS, false, 0},          {"12x", SECONDS, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double seconds = -99.0;
    EXPECT_EQ(parse_port_time(c.text, c.plain_unit, &seconds), c.ok);
    if (c.ok) {
      EXPECT_DOUBLE_EQ(seconds, c.seconds);
    }
  }
  simulation.crystal_freq = 1;  // 4 MHz: a cycle is 1 us
  double seconds = 0;
  ASSERT_TRUE(parse_port_time("1024cycles", SECONDS, &seconds));
  EXPECT_DOUBLE_EQ(seconds, 1024e-6);
  simulation.crystal_freq = 7;  // no cycle length: no count of cycles
  EXPECT_FALSE(parse_port_time("10cycles", SECONDS, &seconds));
  EXPECT_TRUE(parse_port_time("10us", SECONDS, &seconds));
}

class PortStimuliTest : public PortsTest {
 protected:
  void TearDown() override {
    set_port_input_stop_handler(nullptr);
    PortsTest::TearDown();
  }
  struct Stop {
    char port;
    std::string file;
    uint32_t line;
    bool bad;
  };
  static inline std::vector<Stop> stops;
  static void record_stop(char port, const char* file, uint32_t line, bool bad) {
    stops.push_back({port, file, line, bad});
  }
};

TEST_F(PortStimuliTest, EachValueReachesThePinsInTheFirstStepThatEndsAfterItsTime) {
  // Crystal 1: a cycle is a microsecond. Times in us, or with a unit.
  link_input(porte_info, "0 11\n250 22\n0.5ms 33\n  1000cycles 44\n1000 55\n1200 66 1300 77\n", PORT_AT);
  step(100);  // 100 us: past 0
  EXPECT_EQ(reg(PORTE), 0x11);
  step(150);  // 250 us: not beyond 250
  EXPECT_EQ(reg(PORTE), 0x11);
  step(1);  // 251 us
  EXPECT_EQ(reg(PORTE), 0x22);
  step(249);  // 500 us
  EXPECT_EQ(reg(PORTE), 0x22);
  step(1);
  EXPECT_EQ(reg(PORTE), 0x33);
  step(600);  // 1101 us: both values of 1000 us are due; the last one counts
  EXPECT_EQ(reg(PORTE), 0x55);
  step(300);  // 1401 us: two pairs on one line
  EXPECT_EQ(reg(PORTE), 0x77);
  reg(PORTE) = 0x00;
  step(5000);  // the file has given its last pair: the pins stay
  EXPECT_EQ(reg(PORTE), 0x00);
}

TEST_F(PortStimuliTest, EdgesAtTheirTimesGiveHandComputedCaptures) {
  // IC1 on rising edges of PA2; crystal 1, prescale 1: TCNT counts
  // microseconds. 7-cycle steps end at 7k us, so an edge at time T is
  // captured at the first multiple of 7 above T.
  reg(TCTL2) = 0x10;
  link_input(porta_info, "1000 04\n1001 00\n2.5ms 04\n2600 00\n4000cycles 04\n", PORT_AT);
  std::vector<uint16_t> captures;
  std::vector<uint32_t> low_at;
  uint8_t last_pa2 = 0;
  while (current.CYCLES < 5000) {
    step(7);
    if (reg(TFLG1) & 0x04) {
      captures.push_back(reg_word(TIC1));
      reg(TFLG1) = 0x00;
    }
    const uint8_t pa2 = reg(PORTA) & 0x04;
    if (last_pa2 && !pa2) low_at.push_back(current.CYCLES);
    last_pa2 = pa2;
  }
  EXPECT_EQ(captures, (std::vector<uint16_t>{1001, 2506, 4004}));
  // 1001 is not beyond 1001: PA2 goes low one step later.
  EXPECT_EQ(low_at, (std::vector<uint32_t>{1008, 2604}));
}

TEST_F(PortStimuliTest, AnInputFileThatStopsSaysSoOnceWithItsLine) {
  struct Case {
    const char* text;
    uint8_t method;
    int values;  // taken before the stop
    uint32_t line;
    bool bad;
  };
  const Case cases[] = {
      {"01 02\n03\n", PORT_TIME, 3, 2, false},      // the end: the last value's line
      {"01 02\n\n\n", PORT_TIME, 2, 1, false},
      {"", PORT_TIME, 0, 0, false},
      {"01\n02\nzz 03\n", PORT_TIME, 2, 3, true},    // a bad token: its own line
      {"10 01\n20 02\n", PORT_AT, 2, 2, false},
      {"10 01\n20\n30 03\n", PORT_AT, 1, 2, true},   // a time without its value
      {"10 01\nlater 02\n", PORT_AT, 1, 2, true},
      {"10 01\n20 xy\n", PORT_AT, 1, 2, true},
      {"-5 01\n", PORT_AT, 0, 1, true},             // no negative time
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    restart();
    set_port_input_stop_handler(record_stop);  // over the start-up's notes
    stops.clear();
    link_input(portc_info, c.text, c.method);
    int changes = 0;
    uint8_t pins = reg(0x03);
    for (int i = 0; i < 60; ++i) {
      step(10);  // a Time gap of 100 us every ten steps, the At times passed one by one
      if (reg(0x03) != pins) ++changes;
      pins = reg(0x03);
      reg(0x03) = static_cast<uint8_t>(pins ^ 0xFF);  // so that a repeated value shows too
      pins = reg(0x03);
    }
    EXPECT_EQ(changes, c.values);
    ASSERT_EQ(stops.size(), 1u) << "told once";
    EXPECT_EQ(stops[0].port, 'C');
    EXPECT_EQ(stops[0].file, "in2");
    EXPECT_EQ(stops[0].line, c.line);
    EXPECT_EQ(stops[0].bad, c.bad);
  }
  // Verbose reads by the program tell it too; a new link tells it again.
  restart();
  set_port_input_stop_handler(record_stop);
  stops.clear();
  link_input(porte_info, "01\n", PORT_VERBOSE);
  for (int i = 0; i < 3; ++i) memread(0x100A);
  ASSERT_TRUE(link_port_input(porte_info, "in4"));
  for (int i = 0; i < 3; ++i) memread(0x100A);
  ASSERT_EQ(stops.size(), 2u);
  EXPECT_EQ(stops[0].port, 'E');
  EXPECT_EQ(stops[0].line, 1u);
  EXPECT_FALSE(stops[0].bad);
}

TEST_F(PortStimuliTest, OutputLinesReachTheFileEveryFewThousandLines) {
  // Without a flush or a close, Verbose and timed lines alike.
  link_output(portb_info, PORT_VERBOSE);
  for (uint32_t i = 0; i < PORT_LINES_PER_FLUSH; ++i) memwrite(0x1004, 0x5A);
  std::string text = TempDir::read_text(output_name(portb_info).c_str());
  EXPECT_EQ(lines_in(text), static_cast<int>(PORT_LINES_PER_FLUSH));
  EXPECT_EQ(text.back(), '\n');

  link_output(portd_info, PORT_TIME, 0.0f);  // a line every step
  for (uint32_t i = 0; i < PORT_LINES_PER_FLUSH; ++i) step(1);
  text = TempDir::read_text(output_name(portd_info).c_str());
  EXPECT_EQ(lines_in(text), static_cast<int>(PORT_LINES_PER_FLUSH));

  // And all of them whenever they are asked for.
  step(1);
  memwrite(0x1004, 0x01);
  flush_port_outputs();
  EXPECT_EQ(lines_in(TempDir::read_text(output_name(portb_info).c_str())), static_cast<int>(PORT_LINES_PER_FLUSH) + 1);
  EXPECT_EQ(lines_in(TempDir::read_text(output_name(portd_info).c_str())), static_cast<int>(PORT_LINES_PER_FLUSH) + 1);
}

}  // namespace
}  // namespace periph_test
