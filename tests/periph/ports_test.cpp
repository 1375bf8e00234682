// The timed port transfers ("Time" and "Random"), the saved record layout,
// the random generator, and the file links.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "memory/access.h"
#include "memory/memory.h"
#include "memory/port_hooks.h"
#include "ports_fixture.h"
#include "machine/s19_loader.h"
#include "tests/support/symbols.h"

namespace periph_test {
namespace {

enum : uint16_t { PORTC = 0x03, PORTB = 0x04, DDRC = 0x07, PORTD = 0x08, DDRD = 0x09, PORTE = 0x0A };

// ---- the saved record ----

uint32_t le32(const uint8_t* b) {
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
         static_cast<uint32_t>(b[3]) << 24;
}

TEST(PortRecordTest, EveryFieldAtItsOffsetLittleEndian) {
  PORT_INFO p{};
  p.address = 0x1234;
  std::strcpy(p.input_filename, "in.txt");
  p.input = stdin;  // a live stream: its bytes are not the file's business
  p.input_method = 2;
  p.input_interval = 1.0f;   // $3F800000
  p.input_range[0] = 2.0f;   // $40000000
  p.input_range[1] = 0.5f;   // $3F000000
  std::strcpy(p.output_filename, "abcdefghijkl");  // the longest name
  p.output = stdout;
  p.output_method = 1;
  p.output_interval = -1.0f;  // $BF800000
  p.output_range[0] = 3.0f;   // $40400000
  p.output_range[1] = 4.0f;   // $40800000
  p.next_inrandom_time = 5.0f;     // $40A00000
  p.next_ininterval_time = 0.25f;  // $3E800000
  p.next_outrandom_time = 8.0f;    // $41000000
  p.next_outinterval_time = 10.0f; // $41200000
  p.next_randout = 16.0f;          // $41800000
  p.next_randin = 0.125f;          // $3E000000

  uint8_t b[PORT_RECORD_SIZE];
  std::memset(b, 0xEE, sizeof b);
  encode_port_record(p, b);
  EXPECT_EQ(PORT_RECORD_SIZE, 86u);
  EXPECT_EQ(b[0], 0x34);
  EXPECT_EQ(b[1], 0x12);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 2), 7), std::string("in.txt\0", 7));
  for (int i = 8; i < 15; ++i) EXPECT_EQ(b[i], 0) << "name padding " << i;
  EXPECT_EQ(le32(b + 15), 0u) << "input handle";
  EXPECT_EQ(b[19], 2);
  EXPECT_EQ(le32(b + 20), 0x3F800000u);
  EXPECT_EQ(le32(b + 24), 0x40000000u);
  EXPECT_EQ(le32(b + 28), 0x3F000000u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 32), 13), std::string("abcdefghijkl\0", 13));
  EXPECT_EQ(le32(b + 45), 0u) << "output handle";
  EXPECT_EQ(b[49], 1);
  EXPECT_EQ(le32(b + 50), 0xBF800000u);
  EXPECT_EQ(le32(b + 54), 0x40400000u);
  EXPECT_EQ(le32(b + 58), 0x40800000u);
  EXPECT_EQ(le32(b + 62), 0x40A00000u);
  EXPECT_EQ(le32(b + 66), 0x3E800000u);
  EXPECT_EQ(le32(b + 70), 0x41000000u);
  EXPECT_EQ(le32(b + 74), 0x41200000u);
  EXPECT_EQ(le32(b + 78), 0x41800000u);
  EXPECT_EQ(le32(b + 82), 0x3E000000u);

  // And back: every field, the streams left alone.
  PORT_INFO q{};
  q.input = stderr;
  decode_port_record(b, q);
  EXPECT_EQ(q.address, 0x1234);
  EXPECT_STREQ(q.input_filename, "in.txt");
  EXPECT_EQ(q.input, stderr);
  EXPECT_EQ(q.output, nullptr);
  EXPECT_EQ(q.input_method, 2);
  EXPECT_EQ(q.input_interval, 1.0f);
  EXPECT_EQ(q.input_range[0], 2.0f);
  EXPECT_EQ(q.input_range[1], 0.5f);
  EXPECT_STREQ(q.output_filename, "abcdefghijkl");
  EXPECT_EQ(q.output_method, 1);
  EXPECT_EQ(q.output_interval, -1.0f);
  EXPECT_EQ(q.output_range[0], 3.0f);
  EXPECT_EQ(q.output_range[1], 4.0f);
  EXPECT_EQ(q.next_inrandom_time, 5.0f);
  EXPECT_EQ(q.next_ininterval_time, 0.25f);
  EXPECT_EQ(q.next_outrandom_time, 8.0f);
  EXPECT_EQ(q.next_outinterval_time, 10.0f);
  EXPECT_EQ(q.next_randout, 16.0f);
  EXPECT_EQ(q.next_randin, 0.125f);
}

TEST(PortRecordTest, ANameWithoutItsTerminatorReadsAsNone) {
  uint8_t b[PORT_RECORD_SIZE] = {};
  std::memset(b + 2, 'x', 13);                 // input name: 13 letters, no terminator
  std::memcpy(b + 32, "keep.txt", 9);          // output name intact
  PORT_INFO q{};
  decode_port_record(b, q);
  EXPECT_STREQ(q.input_filename, "none");
  EXPECT_STREQ(q.output_filename, "keep.txt");
}

// ---- the random generator ----

TEST(PortRandomTest, NeverSeededSameSequenceInRange) {
  port_defaults();
  std::vector<int> first;
  for (int i = 0; i < 1000; ++i) first.push_back(port_random());
  port_defaults();  // the start-up state: the same sequence again
  int low = 32767, high = 0;
  for (size_t i = 0; i < 1000; ++i) {
    const int r = port_random();
    EXPECT_EQ(r, first[i]) << i;
    low = std::min(low, r);
    high = std::max(high, r);
  }
  EXPECT_GE(low, 0);
  EXPECT_LE(high, 32767);
  // Spread over the range, not stuck in a corner.
  EXPECT_LT(low, 1000);
  EXPECT_GT(high, 31767);
  for (int i = 0; i < 1000; ++i) {
    const float f = random_float(1.0f, 5.0f);
    EXPECT_GE(f, 1.0f);
    EXPECT_LE(f, 5.0f);
  }
}

// ---- input rules ----

struct InputRule {
  const char* what;
  PORT_INFO* port;
  uint16_t reg;     // the port's data register
  uint8_t mode;     // simulation.mode
  uint8_t pru;
  uint8_t pactl, oc1m, ddrc, ddrd;
  uint8_t before, value, after;
};

TEST_F(PortsTest, EachPortsInputRuleUnderItsDirectionBits) {
  const InputRule cases[] = {
      {"A: PA7 and PA2-0 in", &porta_info, PORTA, 1, 0, 0x00, 0x00, 0, 0, 0x00, 0xFF, 0x87},
      {"A: bits 6-3 kept", &porta_info, PORTA, 1, 0, 0x00, 0x00, 0, 0, 0x78, 0x00, 0x78},
      {"A: DDRA7 makes PA7 an output", &porta_info, PORTA, 1, 0, 0x80, 0x00, 0, 0, 0x00, 0xFF, 0x07},
      {"A: OC1 drives PA7", &porta_info, PORTA, 1, 0, 0x00, 0x80, 0, 0, 0x00, 0xFF, 0x07},
      {"A: I4/O5 makes PA3 an input", &porta_info, PORTA, 1, 0, 0x04, 0x00, 0, 0, 0x00, 0xFF, 0x8F},
      {"A: ... unless DDRA3", &porta_info, PORTA, 1, 0, 0x0C, 0x00, 0, 0, 0x00, 0xFF, 0x87},
      {"A: ... or OC1 drives PA3", &porta_info, PORTA, 1, 0, 0x04, 0x08, 0, 0, 0x00, 0xFF, 0x87},
      {"B: never read", &portb_info, PORTB, 1, 0, 0, 0, 0, 0, 0x5A, 0xFF, 0x5A},
      {"C: all inputs", &portc_info, PORTC, 1, 0, 0, 0, 0x00, 0, 0x00, 0xA5, 0xA5},
      {"C: DDRC $0F", &portc_info, PORTC, 1, 0, 0, 0, 0x0F, 0, 0x00, 0xFF, 0xF0},
      {"C: DDRC $0F keeps its outputs", &portc_info, PORTC, 1, 0, 0, 0, 0x0F, 0, 0x0F, 0x00, 0x0F},
      {"C: expanded", &portc_info, PORTC, 3, 0, 0, 0, 0x00, 0, 0x11, 0xFF, 0x11},
      {"C: expanded with a PRU", &portc_info, PORTC, 3, 1, 0, 0, 0x00, 0, 0x11, 0xFF, 0x11},
      {"C: bootstrap", &portc_info, PORTC, 2, 0, 0, 0, 0x00, 0, 0x11, 0xFF, 0xFF},
      {"D: bits 5-0", &portd_info, PORTD, 1, 0, 0, 0, 0, 0x00, 0x00, 0xFF, 0x3F},
      {"D: bits 7-6 kept", &portd_info, PORTD, 1, 0, 0, 0, 0, 0x00, 0xC0, 0x00, 0xC0},
      {"D: DDRD $30", &portd_info, PORTD, 1, 0, 0, 0, 0, 0x30, 0x00, 0xFF, 0x0F},
      {"E: all eight", &porte_info, PORTE, 1, 0, 0, 0, 0, 0, 0x00, 0xC3, 0xC3},
      {"E: in expanded mode too", &porte_info, PORTE, 3, 0, 0, 0, 0, 0, 0xFF, 0x3C, 0x3C},
  };
  for (const InputRule& c : cases) {
    for (uint8_t method : {PORT_TIME, PORT_RANDOM}) {
      SCOPED_TRACE(testing::Message() << c.what << (method == PORT_TIME ? " (Time)" : " (Random)"));
      restart();
      simulation.mode = c.mode;
      simulation.port_replacement_unit = c.pru;
      reg(PACTL) = c.pactl;
      reg(OC1M) = c.oc1m;
      reg(DDRC) = c.ddrc;
      reg(DDRD) = c.ddrd;
      reg(c.reg) = c.before;
      char text[8];
      std::snprintf(text, sizeof text, "%02X 00", c.value);
      link_input(*c.port, text, method);
      c.port->input_range[0] = c.port->input_range[1] = 0.0001f;
      const uint8_t porta = reg(PORTA);
      step(150);  // one gap of 100 us passed
      EXPECT_EQ(reg(c.reg), c.after);
      if (c.reg != PORTA) {
        EXPECT_EQ(reg(PORTA), porta) << "PORTA untouched";
      }
      // A port that takes no input leaves its file unread.
      uint8_t next = 0;
      ASSERT_TRUE(read_port_value(c.port->input, &next));
      const bool read = c.port != &portb_info && !(c.port == &portc_info && c.mode == 3);
      EXPECT_EQ(next, read ? 0x00 : c.value);
    }
  }
}

TEST_F(PortsTest, SeveralGapsInOneStepOnlyTheLastNumberReachesThePins) {
  reg(DDRC) = 0x00;
  link_input(portc_info, "01 02 03 04 05 06", PORT_TIME);
  link_output(portc_info, PORT_TIME);
  step(100);  // not beyond the first gap yet
  EXPECT_EQ(reg(PORTC), 0x00);
  step(250);  // at 350 us: the numbers due at 100, 200 and 300 us are read
  EXPECT_EQ(reg(PORTC), 0x03);
  step(40);  // 390 us
  EXPECT_EQ(reg(PORTC), 0x03);
  step(20);  // 410 us
  EXPECT_EQ(reg(PORTC), 0x04);
  // One line per step that passed a gap, with the pins after the input.
  EXPECT_EQ(output_of(portc_info), "350 us 00000011\n410 us 00000100\n");
}

TEST_F(PortsTest, AGapIsPassedOnlyWhenTheTimeGoesBeyondIt) {
  link_input(porte_info, "11 22", PORT_TIME);
  link_output(portd_info, PORT_TIME);
  step(100);  // exactly 100 us: not beyond the first gap
  EXPECT_EQ(reg(PORTE), 0x00);
  EXPECT_EQ(output_of(portd_info), "");
  step(1);
  EXPECT_EQ(reg(PORTE), 0x11);
  EXPECT_EQ(output_of(portd_info), "101 us 00000000\n");
}

TEST_F(PortsTest, PortBAndCInExpandedMode) {
  for (uint8_t pru : {uint8_t{0}, uint8_t{1}}) {
    SCOPED_TRACE(testing::Message() << "PRU " << int(pru));
    restart();
    simulation.mode = MODE_EXPANDED;
    simulation.port_replacement_unit = pru;
    reg(PORTB) = 0x81;
    reg(PORTC) = 0x42;
    reg(DDRC) = 0x00;
    link_output(portb_info, PORT_TIME);
    link_input(portc_info, "FF FF FF", PORT_TIME);
    link_output(portc_info, PORT_TIME);
    for (int i = 0; i < 10; ++i) step(50);
    EXPECT_EQ(output_of(portb_info), "") << "no timed lines for port B";
    EXPECT_EQ(reg(PORTC), 0x42) << "no timed input for port C";
    EXPECT_EQ(lines_in(output_of(portc_info)), 4) << "port C's output goes on";
    // "Verbose" lines follow the write rules: refused without the PRU.
    portb_info.output_method = PORT_VERBOSE;
    update_timed_port_links();
    current.us = 777;
    memwrite(0x1004, 0x3C);
    EXPECT_EQ(output_of(portb_info), pru ? "777 us 00111100\n" : "");
  }
}

TEST_F(PortsTest, PortEIsNeverWrittenPortDsTimedLineHasEightDigits) {
  link_output(porte_info, PORT_TIME);
  link_output(portd_info, PORT_TIME);
  reg(PORTE) = 0xFF;
  reg(PORTD) = 0xC5;
  step(150);
  EXPECT_EQ(output_of(porte_info), "");
  EXPECT_EQ(output_of(portd_info), "150 us 11000101\n");
  // The "Verbose" line of a PORTD write carries bits 5 to 0 only.
  portd_info.output_method = PORT_VERBOSE;
  update_timed_port_links();
  reg(DDRD) = 0x3F;
  memwrite(0x1008, 0x2A);
  EXPECT_EQ(output_of(portd_info), "150 us 11000101\n150 us 101010\n");
}

TEST_F(PortsTest, InputFromAPortAFileGivesTheCapturesAndThePulseAccumulatorEdges) {
  reg(TCTL2) = 0x14;  // IC1 (PA2) and IC2 (PA1) on rising edges
  reg(PACTL) = 0x40;  // pulse accumulator on, counting falling edges of PA7
  link_input(porta_info, "00 06 80 00 86 00", PORT_TIME);
  struct Expect {
    uint8_t porta, tflg1, pacnt;
  };
  const Expect after_each_gap[] = {
      {0x00, 0x00, 0}, {0x06, 0x06, 0}, {0x80, 0x06, 0}, {0x00, 0x06, 1}, {0x86, 0x06, 1}, {0x00, 0x06, 2},
  };
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    step(60);
    step(60);  // one gap of 100 us passed in one of the two steps
    EXPECT_EQ(reg(PORTA), after_each_gap[i].porta);
    EXPECT_EQ(reg(TFLG1), after_each_gap[i].tflg1);
    EXPECT_EQ(reg(PACNT), after_each_gap[i].pacnt);
    if (i == 1) {
      // Captured in the step that brought the edge: 240 us of one-count periods.
      EXPECT_EQ(reg_word(TIC1), 240);
      EXPECT_EQ(reg_word(TIC2), 240);
    }
  }
}

// ---- "Random" ----

TEST_F(PortsTest, TwoRunsWithRandomMethodsWriteIdenticalFiles) {
  std::string first[3];
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    if (run == 1) restart();  // the start-up state, as a new run of the program
    reg(DDRC) = 0x00;
    link_input(portc_info, "01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12", PORT_RANDOM);
    portc_info.input_range[0] = 0.002f;
    portc_info.input_range[1] = 0.004f;
    link_output(portc_info, PORT_RANDOM);
    portc_info.output_range[0] = 0.001f;
    portc_info.output_range[1] = 0.003f;
    link_output(portb_info, PORT_RANDOM);
    portb_info.output_range[0] = 0.0001f;
    portb_info.output_range[1] = 0.0005f;
    for (int i = 0; i < 2000; ++i) {
      reg(PORTB) = static_cast<uint8_t>(i);
      step(37);
    }
    const std::string files[3] = {output_of(portc_info), output_of(portb_info), std::to_string(reg(PORTC))};
    if (run == 0) {
      for (int k = 0; k < 3; ++k) first[k] = files[k];
      // 74 ms of gaps of 1 to 3 ms and 0.1 to 0.5 ms.
      EXPECT_GE(lines_in(files[0]), 74 / 3);
      EXPECT_LE(lines_in(files[0]), 74 + 1);
      EXPECT_GE(lines_in(files[1]), 74000 / 500 - 1);
      EXPECT_LE(lines_in(files[1]), 74000 / 100 + 1);
      // Consecutive lines are a gap apart, to within a step.
      unsigned long last = 0;
      const char* p = files[1].c_str();
      for (int line = 0; *p; ++line) {
        const unsigned long us = std::strtoul(p, nullptr, 10);
        if (line > 0) {
          EXPECT_GE(us - last, 100u - 37u) << "line " << line;
          EXPECT_LE(us - last, 500u + 37u) << "line " << line;
        }
        last = us;
        p = std::strchr(p, '\n') + 1;
      }
    } else {
      for (int k = 0; k < 3; ++k) EXPECT_EQ(files[k], first[k]) << k;
    }
  }
}

// ---- gaps of nothing, and long runs ----

TEST_F(PortsTest, GapsOfZeroOrLessTransferOncePerStepThatMovesTime) {
  struct Case {
    const char* what;
    uint8_t method;
    float interval, low, high;
  };
  const Case cases[] = {
      {"Time 0", PORT_TIME, 0.0f, 1, 1},
      {"Time -1", PORT_TIME, -1.0f, 1, 1},
      {"Time below a nanosecond", PORT_TIME, 1e-12f, 1, 1},
      {"Time not a number", PORT_TIME, std::nanf(""), 1, 1},
      {"Random 0 to 0", PORT_RANDOM, 1, 0.0f, 0.0f},
      {"Random -2 to -1", PORT_RANDOM, 1, -2.0f, -1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    link_input(porte_info, "01 02 03 04 05 06 07 08 09 0A 0B 0C", c.method, c.interval);
    porte_info.input_range[0] = c.low;
    porte_info.input_range[1] = c.high;
    link_output(portb_info, c.method, c.interval);
    portb_info.output_range[0] = c.low;
    portb_info.output_range[1] = c.high;
    step(0);  // time stands: nothing
    EXPECT_EQ(reg(PORTE), 0x00);
    for (int i = 0; i < 10; ++i) step(4);
    step(0);
    EXPECT_EQ(reg(PORTE), 0x0A) << "one number per step";
    std::string expected;
    for (int i = 1; i <= 10; ++i) expected += std::to_string(4 * i) + " us 00000000\n";
    EXPECT_EQ(output_of(portb_info), expected);
  }
}

TEST_F(PortsTest, TimedTransfersKeepGoingPastTwoThousandSeconds) {
  link_input(porte_info, "0A 0B 0C", PORT_TIME);
  link_output(portb_info, PORT_TIME);
  reg(PORTB) = 0x01;
  step(2000000000);  // 2000 s in one step: one line, and the file read to its end
  EXPECT_EQ(reg(PORTE), 0x0C);
  for (int i = 0; i < 1000; ++i) step(50);
  // Gaps of 100 us go on being passed: a line in each step that goes beyond
  // a multiple of 100 us (the first step ended on one).
  std::string expected = "2000000000 us 00000001\n";
  for (uint32_t us = 2000000050; us < 2000050000; us += 100) expected += std::to_string(us) + " us 00000001\n";
  EXPECT_EQ(output_of(portb_info), expected);
  // The record's stored time shows the next line's time in seconds.
  EXPECT_NEAR(portb_info.next_outinterval_time, 2000.05f, 0.001f);
}

TEST_F(PortsTest, TimedTransfersGoOnAcrossTheWrapOfTheCycleCount) {
  link_output(portb_info, PORT_TIME, 0.001f);  // a line every millisecond
  step(4294960000u);                            // 7.3 ms before the 32-bit wrap
  for (int i = 0; i < 400; ++i) step(50);       // 20 ms: across the wrap
  const std::string out = output_of(portb_info);
  EXPECT_EQ(lines_in(out), 21);
  // The lines after the wrap carry the small microsecond count that the
  // register window shows too.
  EXPECT_NE(out.find("\n754 us 00000000\n"), std::string::npos) << out;
  EXPECT_LT(current.us, 20000u);
}

// ---- a program fed from a port A file ----

TEST_F(PortsTest, InputCaptureProgramFedEdgesOnPa1FromAPortAFile) {
  const std::string programs = std::string(ZORBU_SOURCE_DIR) + "/tests/periph/programs/";
  ASSERT_TRUE(read_s19_file((programs + "ic2_file.s19").c_str()));
  auto sym = load_symbols(programs + "ic2_file.sym");
  current.PC = sym["start"];
  // PA1 low, high, low ... every 500 us: a rising edge after 1000, 2000,
  // 3000, 4000 and 5000 us.
  link_input(porta_info, "00 02 00 02 00 02 00 02 00 02 00", PORT_TIME, 0.0005f);
  while (current.CYCLES < 5600) {
    dispatch.instruct_flag = EXECUTE;
    dispatch.instruct_mem = current.PC;
    call_instruction();
  }
  EXPECT_EQ(emul_ptr[0x0000], 5) << "edges";
  // Crystal 1, prescale 1: TCNT counts microseconds. Each edge comes in the
  // first step that ends beyond its time, a 3-cycle BRA of the idle loop.
  for (int k = 0; k < 4; ++k) {
    const uint16_t capture = peek_word(static_cast<uint16_t>(0x0002 + 2 * k));
    EXPECT_GT(capture, 1000 * (k + 1)) << "capture " << k;
    EXPECT_LE(capture, 1000 * (k + 1) + 3) << "capture " << k;
  }
  EXPECT_EQ(reg(PORTA) & 0x02, 0x00);  // the last number, read after 5500 us
}

// ---- links ----

TEST_F(PortsTest, LinkingByNameOpeningClosingAndNone) {
  TempDir::write("data.txt", "0F 10\n");
  PORT_INFO& p = porte_info;

  EXPECT_TRUE(link_port_input(p, "data.txt"));
  ASSERT_NE(p.input, nullptr);
  EXPECT_STREQ(p.input_filename, "data.txt");
  EXPECT_FALSE(timed_port_links_active) << "a Verbose link is not timed";
  uint8_t v = 0;
  ASSERT_TRUE(read_port_value(p.input, &v));
  EXPECT_EQ(v, 0x0F);
  // Opening the same name again starts from the beginning.
  EXPECT_TRUE(link_port_input(p, p.input_filename));
  ASSERT_TRUE(read_port_value(p.input, &v));
  EXPECT_EQ(v, 0x0F);

  p.input_method = PORT_TIME;
  update_timed_port_links();
  EXPECT_TRUE(timed_port_links_active);
  EXPECT_TRUE(link_port_input(p, "NoNe"));
  EXPECT_EQ(p.input, nullptr);
  EXPECT_STREQ(p.input_filename, "NoNe");
  EXPECT_FALSE(timed_port_links_active);

  EXPECT_FALSE(link_port_input(p, "missing.txt"));
  EXPECT_EQ(p.input, nullptr);
  EXPECT_STREQ(p.input_filename, "none");

  // An output link empties its file; closing writes its lines out.
  TempDir::write("log.txt", "old\n");
  EXPECT_TRUE(link_port_output(portb_info, "log.txt"));
  EXPECT_EQ(TempDir::read_text("log.txt"), "");
  current.us = 5;
  memwrite(0x1004, 0x80);
  close_all_port_files();
  EXPECT_EQ(portb_info.output, nullptr);
  EXPECT_EQ(TempDir::read_text("log.txt"), "5 us 10000000\n");
  EXPECT_FALSE(link_port_output(portb_info, "no/such/dir"));
  EXPECT_STREQ(portb_info.output_filename, "none");
}

}  // namespace
}  // namespace periph_test
