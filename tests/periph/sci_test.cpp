// The serial communications interface: character times from BAUD and M, the
// transmitter's and the receiver's flags cycle by cycle, the clearing
// sequence, the interrupt request and its place among the sources, and the
// plain registers with warning 5 while the SCI is off.
#include "periph/sci.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "memory/warnings.h"
#include "tests/periph/periph_fixture.h"

namespace {

using namespace periph_test;

enum : uint16_t { SPSR = 0x29, BAUD = 0x2B, SCCR1 = 0x2C, SCCR2 = 0x2D, SCSR = 0x2E, SCDR = 0x2F };
enum : uint8_t { TDRE = 0x80, TC = 0x40, RDRF = 0x20, IDLE = 0x10, OR = 0x08 };
enum : uint8_t { TIE = 0x80, TCIE = 0x40, RIE = 0x20, ILIE = 0x10, TE = 0x08, RE = 0x04 };

// The far end of the line: bytes to send to the chip, and what the chip sent
// with the SCI's clock when it came.
class LineEnd : public SciHost {
 public:
  std::deque<uint8_t> input;
  bool more_to_come = false;  // an empty input means "not yet", not "never"
  bool typist = true;         // paced (a file) or a terminal
  std::vector<uint8_t> sent;
  std::vector<uint64_t> sent_at;

  int peek_input() override {
    if (!input.empty()) return input.front();
    return more_to_come ? SCI_NO_BYTE_YET : SCI_INPUT_END;
  }
  void take_input() override { input.pop_front(); }
  void output(uint8_t byte) override {
    sent.push_back(byte);
    sent_at.push_back(sci.clock);
  }
  bool paced() const override { return typist; }
  std::string text() const { return std::string(sent.begin(), sent.end()); }
};

std::vector<int> warnings_seen;
void record_warning(int code) {
  events.error_occurred = TRUE;
  warnings_seen.push_back(code);
}

class SciTest : public PeriphTest {
 protected:
  void SetUp() override {
    PeriphTest::SetUp();
    warnings_seen.clear();
    set_warning_handler(record_warning);
    line = LineEnd();
    sci_attach(&line);
  }
  void TearDown() override {
    sci_detach();
    set_warning_handler(nullptr);
  }

  static uint8_t rd(uint16_t offset) { return memread(static_cast<uint16_t>(0x1000 + offset)); }
  static void wr(uint16_t offset, uint8_t v) { memwrite(static_cast<uint16_t>(0x1000 + offset), v); }
  static uint8_t status() { return reg(SCSR); }  // without the read's side effect

  // Steps of one cycle until `cycle` cycles have been counted.
  static void run_to(uint32_t cycle) {
    while (current.CYCLES < cycle) step(1);
  }
  // Steps of one cycle until SCSR has `bits` set (or clear); the cycle count then.
  static uint32_t until_set(uint8_t bits, uint32_t limit = 1000000) {
    while ((status() & bits) != bits && current.CYCLES < limit) step(1);
    return current.CYCLES;
  }

  LineEnd line;
};

// ---- character time ----

struct BaudCase {
  uint8_t baud;
  bool nine_bits;
  uint32_t cycles;                  // one character
  uint32_t us_at_4_mhz, us_at_8_mhz;
  const char* rate;                 // the baud rate at 4 and 8 MHz
};

TEST_F(SciTest, CharacterTimeFollowsBaudAndMAtBothCrystals) {
  // 16 E cycles per bit at prescale 1; prescale 1, 3, 4 or 13 (SCP1:SCP0);
  // SCR divides by 1 to 128; a start bit, 8 or 9 data bits and a stop bit.
  const BaudCase cases[] = {
      {0x00, false, 160, 160, 80, "62500 / 125000"},
      {0x00, true, 176, 176, 88, "62500 / 125000, 9 bits"},
      {0x01, false, 320, 320, 160, "31250 / 62500"},
      {0x10, false, 480, 480, 240, "20833 / 41667"},
      {0x20, false, 640, 640, 320, "15625 / 31250"},
      {0x22, false, 2560, 2560, 1280, "3906 / 7813"},
      {0x30, false, 2080, 2080, 1040, "4800 / 9600"},
      {0x30, true, 2288, 2288, 1144, "4800 / 9600, 9 bits"},
      {0x33, false, 16640, 16640, 8320, "600 / 1200"},
      {0xFD, false, 66560, 66560, 33280, "150 / 300 (test bits and bit 6 set, no effect)"},
      {0x37, true, 292864, 292864, 146432, "37.5 / 75, 9 bits"},
  };
  for (const BaudCase& c : cases) {
    for (uint8_t crystal : {uint8_t{1}, uint8_t{2}}) {
      SCOPED_TRACE(testing::Message() << c.rate << " BAUD $" << std::hex << int(c.baud) << " crystal "
                                      << int(crystal));
      TearDown();
      SetUp();
      simulation.crystal_freq = crystal;
      const uint32_t us = crystal == 1 ? c.us_at_4_mhz : c.us_at_8_mhz;
      wr(BAUD, c.baud);
      wr(SCCR1, c.nine_bits ? 0x10 : 0x00);
      // The preamble: TC comes back after one idle character.
      wr(SCCR2, TE);
      EXPECT_EQ(status() & TC, 0);
      EXPECT_EQ(until_set(TC), c.cycles);
      EXPECT_EQ(current.us, us);
      // A byte: TC again one character later, and the byte sent then.
      wr(SCDR, 'U');
      EXPECT_EQ(status() & TC, 0);
      EXPECT_EQ(until_set(TC), 2 * c.cycles);
      EXPECT_EQ(current.us, 2 * us);
      EXPECT_EQ(line.text(), "U");
      ASSERT_EQ(line.sent_at.size(), 1u);
      EXPECT_EQ(line.sent_at[0], 2u * c.cycles);
    }
  }
}

// ---- transmitter ----

TEST_F(SciTest, TransmitterSendsThePreambleThenDoubleBuffers) {
  wr(BAUD, 0x00);  // 160 cycles a character
  EXPECT_EQ(status(), TDRE | TC);
  wr(SCCR2, TE);
  EXPECT_EQ(status(), TDRE) << "the preamble is on the line";
  wr(SCDR, 'A');
  EXPECT_EQ(status(), 0) << "A waits for the preamble";
  run_to(159);
  EXPECT_EQ(status(), 0);
  step(1);  // 160: A moves into the shifter
  EXPECT_EQ(status(), TDRE);
  EXPECT_TRUE(line.sent.empty());
  wr(SCDR, 'B');
  EXPECT_EQ(status(), 0);
  run_to(319);
  EXPECT_TRUE(line.sent.empty());
  step(1);  // 320: A is out, B in the shifter
  EXPECT_EQ(line.text(), "A");
  EXPECT_EQ(status(), TDRE);
  run_to(479);
  EXPECT_EQ(status(), TDRE);
  step(1);  // 480: B is out, nothing queued
  EXPECT_EQ(line.text(), "AB");
  EXPECT_EQ(status(), TDRE | TC);
  EXPECT_EQ(line.sent_at, (std::vector<uint64_t>{320, 480}));
  EXPECT_TRUE(warnings_seen.empty());
}

TEST_F(SciTest, AByteWrittenToAnIdleTransmitterStartsAtOnce) {
  wr(BAUD, 0x00);
  wr(SCCR2, TE);
  run_to(160);  // the preamble is over
  ASSERT_EQ(status(), TDRE | TC);
  run_to(1000);
  wr(SCDR, 'X');  // straight into the shifter: TDRE stays set, TC clears
  EXPECT_EQ(status(), TDRE);
  wr(SCDR, 'Y');
  wr(SCDR, 'Z');  // replaces Y, which waited
  EXPECT_EQ(status(), 0);
  EXPECT_EQ(until_set(TC), 1320u);
  EXPECT_EQ(line.text(), "XZ");
  EXPECT_EQ(line.sent_at, (std::vector<uint64_t>{1160, 1320}));
}

TEST_F(SciTest, TransmitterSwitchedOffSendsWhatItHasAndThenNothing) {
  wr(BAUD, 0x00);
  wr(SCCR2, TE);
  wr(SCDR, 'A');
  run_to(160);    // A leaves the data register after the preamble
  wr(SCDR, 'B');  // and B waits behind it
  wr(SCCR2, 0);
  wr(SCDR, 'C');  // TE clear: not sent, nothing changes
  EXPECT_EQ(status(), 0);
  EXPECT_EQ(until_set(TC), 480u);
  EXPECT_EQ(line.text(), "AB");
  run_to(2000);
  EXPECT_EQ(line.text(), "AB");
  // Switched on again: another preamble first.
  wr(SCCR2, TE);
  wr(SCDR, 'D');
  EXPECT_EQ(until_set(TC), 2320u);
  EXPECT_EQ(line.text(), "ABD");
}

// ---- receiver ----

TEST_F(SciTest, ReceiverTakesAByteACharacterTimeAfterTheLineStarts) {
  line.typist = false;
  wr(BAUD, 0x00);
  line.input = {'x', 'y'};
  wr(SCCR2, RE);
  run_to(159);
  EXPECT_EQ(status() & RDRF, 0);
  step(1);  // 160
  EXPECT_EQ(status(), TDRE | TC | RDRF);
  EXPECT_EQ(reg(SCDR), 'x');
  // The clearing sequence: SCSR, then SCDR, clears what the SCSR read saw.
  run_to(200);
  EXPECT_EQ(rd(SCSR), TDRE | TC | RDRF);
  EXPECT_EQ(rd(SCDR), 'x');
  EXPECT_EQ(status(), TDRE | TC);
  // y followed x on the line at once, and comes in one character later.
  EXPECT_EQ(until_set(RDRF), 320u);
  EXPECT_EQ(reg(SCDR), 'y');
  EXPECT_TRUE(line.input.empty());
  // The line goes idle a character after y.
  EXPECT_EQ(until_set(IDLE), 480u);
  EXPECT_TRUE(warnings_seen.empty());
}

TEST_F(SciTest, OnlyAStatusReadThatSawTheFlagLetsTheDataReadClearIt) {
  line.typist = false;
  wr(BAUD, 0x00);
  line.input = {'q'};
  wr(SCCR2, RE);
  rd(SCSR);  // before q: RDRF not seen
  run_to(200);
  ASSERT_EQ(status() & RDRF, RDRF);
  EXPECT_EQ(rd(SCDR), 'q');
  EXPECT_EQ(status() & RDRF, RDRF) << "the status read came before RDRF was set";
  EXPECT_EQ(rd(SCDR), 'q');
  EXPECT_EQ(status() & RDRF, RDRF) << "a data read alone clears nothing";
  rd(SCSR);
  wr(SCDR, 0x55);  // a write does not complete the sequence
  EXPECT_EQ(status() & RDRF, RDRF);
  rd(SCDR);
  EXPECT_EQ(status() & RDRF, 0);
  rd(SCDR);
  EXPECT_EQ(status() & RDRF, 0);
}

// ---- a typist: the next byte once the program waits for it ----

struct TypistCase {
  const char* what;
  uint32_t poll_every;  // cycles between the program's SCSR reads; 0: none
  bool echo;            // the program sends a byte after the preamble
  bool interrupt;       // RIE set
  bool reads;           // the program reads each byte that comes
  uint32_t first;       // when the first byte is in (RDRF set); 0: never
  uint32_t second;      // and the second; 0: never
};

TEST_F(SciTest, ATypistTypesOnceTheProgramHasBeenQuietAndPolling) {
  // 160 cycles a character: 20 quiet characters are 3200 cycles, 1000 are
  // 160000. The preamble ends at 160, an echo behind it at 320.
  const TypistCase cases[] = {
      // k starts at the poll at 3360 and is in at 3520; read at 3540, so l
      // starts at the first poll from 6740 on (6760).
      {"a polling loop: from the first poll after the preamble, 20 characters", 40, false, false, true, 3520,
       6920},
      // The echo is out at 320; k read at 3700, l from 6900 on.
      {"after an echo the quiet time starts again", 40, true, false, true, 3680, 7080},
      {"a poll less often than once a character: 1000 characters of quiet", 200, false, false, true, 160360,
       0},
      {"no polls and no interrupt: nobody waits", 0, false, false, true, 0, 0},
      // k read by the interrupt routine as it comes, at 3520; l 20 characters on.
      {"the receive interrupt: 20 quiet characters, no polls needed", 0, false, true, false, 3520, 6880},
      {"a byte not read: the next one waits", 40, false, false, false, 3520, 0},
  };
  for (const TypistCase& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    wr(BAUD, 0x00);
    line.input = {'k', 'l'};
    wr(SCCR2, static_cast<uint8_t>(TE | RE | (c.interrupt ? RIE : 0)));
    if (c.echo) wr(SCDR, 'A');
    std::vector<uint32_t> arrivals;
    uint32_t read_at = 0;
    while (current.CYCLES < 170000 && arrivals.size() < 2) {
      const uint32_t now = current.CYCLES;
      if (c.poll_every && now % c.poll_every == 0) {
        const uint8_t seen = rd(SCSR);
        // Read 20 cycles after it came, as a program's loop does.
        if ((seen & RDRF) && c.reads && read_at == 0) read_at = now + 20;
      }
      if (read_at && now >= read_at) {
        rd(SCDR);
        read_at = 0;
      }
      const bool had = status() & RDRF;
      step(1);
      if (!had && (status() & RDRF)) arrivals.push_back(current.CYCLES);
      if (c.interrupt && (status() & RDRF)) {
        rd(SCSR);
        rd(SCDR);
      }
    }
    std::vector<uint32_t> expected;
    for (uint32_t at : {c.first, c.second})
      if (at) expected.push_back(at);
    EXPECT_EQ(arrivals, expected);
    EXPECT_EQ(status() & OR, 0) << "never an overrun";
  }
}

TEST_F(SciTest, ATerminalKeepsSendingAndUnreadBytesAreOverruns) {
  line.typist = false;
  wr(BAUD, 0x00);
  line.input = {'a', 'b', 'c'};
  wr(SCCR2, TE | RE);
  wr(SCDR, 'Z');  // a terminal does not wait for the transmitter
  EXPECT_EQ(until_set(RDRF), 160u);
  EXPECT_EQ(status() & (OR | IDLE), 0);
  EXPECT_EQ(until_set(OR), 320u) << "b came before a was read";
  EXPECT_EQ(reg(SCDR), 'a') << "the byte read is kept, the new one lost";
  run_to(480);  // c: lost too; the bytes came back to back, so no IDLE
  EXPECT_EQ(status() & IDLE, 0);
  EXPECT_TRUE(line.input.empty());
  EXPECT_EQ(until_set(IDLE), 640u);
  EXPECT_EQ(rd(SCSR) & (RDRF | OR | IDLE), RDRF | OR | IDLE);
  EXPECT_EQ(rd(SCDR), 'a');
  EXPECT_EQ(status() & (RDRF | OR | IDLE), 0);
}

TEST_F(SciTest, InputThatIsNotThereYetComesWhenTheHostHasIt) {
  line.typist = false;
  line.more_to_come = true;
  wr(BAUD, 0x00);
  wr(SCCR2, RE);
  run_to(1000);
  EXPECT_EQ(status() & (RDRF | IDLE), 0) << "no character yet, so no idle line either";
  // Told at once: the byte starts now.
  line.input = {'n'};
  sci_input_ready();
  EXPECT_EQ(until_set(RDRF), 1160u);
  rd(SCSR);
  rd(SCDR);
  // Not told: the line asks again a character time after it last asked.
  run_to(1400);
  line.input = {'m'};
  EXPECT_EQ(until_set(RDRF), 1640u);  // asked at 1160 and 1320 (empty), 1480 (m)
  EXPECT_EQ(reg(SCDR), 'm');
}

TEST_F(SciTest, AtTheEndOfTheInputNoMoreBytesArriveAndIdleComesOnce) {
  line.typist = false;
  wr(BAUD, 0x00);
  line.input = {'e'};
  wr(SCCR2, RE | ILIE);
  EXPECT_EQ(until_set(RDRF), 160u);
  EXPECT_EQ(until_set(IDLE), 320u);
  EXPECT_EQ(interrupt_flags.SCI_serial_system, 1);
  rd(SCSR);
  rd(SCDR);
  EXPECT_EQ(interrupt_flags.SCI_serial_system, 0);
  run_to(5000);
  EXPECT_EQ(status(), TDRE | TC) << "idle is not set again before another character";
}

// A host that can wait for its input (zorbu-run's pipe or terminal).
class WaitingLine : public LineEnd {
 public:
  std::vector<uint64_t> waits;  // the SCI's clock at each wait
  std::deque<std::deque<uint8_t>> typed;  // what comes during each wait; none left: the end
  bool wait_for_input() override {
    waits.push_back(sci.clock);
    if (typed.empty()) {
      more_to_come = false;
    } else {
      input = typed.front();
      typed.pop_front();
    }
    return true;
  }
};

TEST_F(SciTest, AHostWaitsForInputOnlyOnceTheProgramHasGoneQuiet) {
  WaitingLine host;
  host.more_to_come = true;
  host.typed = {{'a'}};
  sci_attach(&host);
  wr(BAUD, 0x00);
  wr(SCCR2, TE | RE);
  // The program polls SCSR every 40 cycles. The preamble ends at 160; 20
  // characters later the program has been quiet and polling, so the host
  // waits, and a comes.
  auto poll_to = [](uint32_t cycle) {
    while (current.CYCLES < cycle) {
      if (current.CYCLES % 40 == 0) rd(SCSR);
      step(1);
    }
  };
  poll_to(3360);
  EXPECT_TRUE(host.waits.empty());
  poll_to(3361);
  EXPECT_EQ(host.waits, std::vector<uint64_t>{3360});
  EXPECT_EQ(until_set(RDRF), 3520u);
  // Read at 3540 and echoed at 3560: no wait while the program answers; the
  // echo is out at 3720, and 20 characters later the host waits again.
  run_to(3540);
  rd(SCSR);
  EXPECT_EQ(rd(SCDR), 'a');
  run_to(3560);
  wr(SCDR, 'a');
  poll_to(6920);
  EXPECT_EQ(host.waits, std::vector<uint64_t>{3360});
  poll_to(6921);
  EXPECT_EQ(host.waits, (std::vector<uint64_t>{3360, 6920}));
  EXPECT_EQ(host.sent, std::vector<uint8_t>{'a'});
  // The input has ended: no more waits.
  poll_to(20000);
  EXPECT_EQ(host.waits.size(), 2u);
  sci_detach();
}

TEST_F(SciTest, ReceiverSwitchedOffAbandonsTheByteOnItsWay) {
  line.typist = false;
  wr(BAUD, 0x00);
  line.input = {'z'};
  wr(SCCR2, RE);
  run_to(80);
  wr(SCCR2, 0);
  run_to(600);
  EXPECT_EQ(status(), TDRE | TC);
  EXPECT_EQ(line.input.size(), 1u) << "the sender still has it";
  wr(SCCR2, RE);
  EXPECT_EQ(until_set(RDRF), 760u);
  EXPECT_EQ(reg(SCDR), 'z');
}

TEST_F(SciTest, ResetStopsTheLineAndLosesNoInput) {
  wr(BAUD, 0x00);
  line.input = {'r'};
  wr(SCCR2, TE | RE | TIE);
  wr(SCDR, 'T');
  run_to(100);
  set_register_defaults();
  EXPECT_EQ(status(), TDRE | TC);
  EXPECT_EQ(reg(SCCR2), 0);
  EXPECT_EQ(interrupt_flags.SCI_serial_system, 0);
  run_to(1000);
  EXPECT_TRUE(line.sent.empty());
  EXPECT_EQ(line.input.size(), 1u);
}

// ---- time ----

TEST_F(SciTest, CharacterTimesStayExactAcrossTheWrapAndAResetOfTheCycles) {
  wr(BAUD, 0x30);  // 2080 cycles
  current.CYCLES = 0xFFFFFF00u;
  sci_attach(&line);  // from here
  wr(SCCR2, TE);
  wr(SCDR, 'W');
  uint64_t steps = 0;
  while (line.sent.empty() && steps < 10000) {
    step(7);
    steps += 7;
  }
  // The preamble and W, 4160 cycles, seen at the first 7-cycle step past them.
  EXPECT_EQ(steps, 4165u);
  EXPECT_EQ(current.CYCLES, static_cast<uint32_t>(0xFFFFFF00u + 4165u));
  // The user sets the cycle count back while a byte is on the line: the
  // byte still takes its 2080 cycles.
  wr(SCDR, 'V');
  run_to(current.CYCLES + 1000);
  current.CYCLES = 0;
  run_to(1079);
  EXPECT_EQ(line.text(), "W");
  step(1);
  EXPECT_EQ(line.text(), "WV");
}

// ---- interrupts ----

struct RequestCase {
  uint8_t enables, flags;
  bool requested;
};

TEST_F(SciTest, EachEnableRequestsTheInterruptWithItsOwnFlag) {
  const RequestCase cases[] = {
      {TIE, TDRE, true},   {TIE, TC, false},    {TCIE, TC, true},    {TCIE, TDRE, false},
      {RIE, RDRF, true},   {RIE, OR, true},     {RIE, IDLE, false},  {ILIE, IDLE, true},
      {ILIE, RDRF | OR, false}, {0, 0xFE, false}, {TIE | TCIE | RIE | ILIE, 0, false},
  };
  for (const RequestCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "SCCR2 $" << int(c.enables) << " SCSR $" << int(c.flags));
    reg(SCCR2) = c.enables;
    reg(SCSR) = c.flags;
    step(1);
    EXPECT_EQ(interrupt_flags.SCI_serial_system, c.requested ? 1 : 0);
  }
}

TEST_F(SciTest, TheInterruptIsTakenThroughItsVectorInEitherTable) {
  for (uint8_t mode : {MODE_SINGLE_CHIP, MODE_BOOTSTRAP}) {
    SCOPED_TRACE(int(mode));
    TearDown();
    SetUp();
    simulation.mode = mode;
    set_register_defaults();  // HPRIO $06 or $C6
    emul_ptr[0xFFD6] = 0xE1;
    emul_ptr[0xFFD7] = 0x23;
    emul_ptr[0xBFD6] = 0xB1;
    emul_ptr[0xBFD7] = 0x23;
    current.SP = 0x01FF;
    current.CCR.all = 0;
    wr(SCCR2, TIE);  // TDRE is set after reset
    interrupts();
    EXPECT_EQ(current.PC, mode == MODE_BOOTSTRAP ? 0xB123 : 0xE123);
    EXPECT_EQ(current.CCR.I, 1);
    EXPECT_EQ(events.interrupt_occurred, TRUE);
    // The request lasts until its cause is gone, not until it is taken.
    EXPECT_EQ(interrupt_flags.SCI_serial_system, 1);
  }
}

struct PriorityCase {
  const char* what;
  uint8_t psel;
  uint8_t tflg2, tmsk2;  // timer overflow, real-time interrupt
  bool spi;
  uint16_t vector;
};

TEST_F(SciTest, TheSciIsLastInTheFixedOrderAndFirstUnderPsel4) {
  const PriorityCase cases[] = {
      {"timer overflow before the SCI", 6, 0x80, 0x80, false, 0xFFDE},
      {"PSEL 4: the SCI before the timer overflow", 4, 0x80, 0x80, false, 0xFFD6},
      {"PSEL 4: the SCI before the real-time interrupt", 4, 0x40, 0x40, false, 0xFFD6},
      {"PSEL 0: the timer overflow first anyway", 0, 0x80, 0x80, false, 0xFFDE},
      {"SPI before the SCI", 6, 0, 0, true, 0xFFD8},
      {"PSEL 4: the SCI before SPI", 4, 0, 0, true, 0xFFD6},
      {"the SCI alone", 6, 0, 0, false, 0xFFD6},
      {"a flag without its enable does not count", 6, 0x80, 0x40, false, 0xFFD6},
  };
  for (const PriorityCase& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    for (uint16_t v = 0xFFD6; v < 0xFFF0; v += 2) {
      emul_ptr[v] = static_cast<uint8_t>(v >> 8);  // each vector leads to its own address
      emul_ptr[v + 1] = static_cast<uint8_t>(v);
    }
    reg(periph_test::HPRIO) = c.psel;
    reg(periph_test::TFLG2) = c.tflg2;
    reg(periph_test::TMSK2) = c.tmsk2;
    interrupt_flags.SPI_serial_transfer_complete = c.spi ? 1 : 0;
    current.SP = 0x01FF;
    current.CCR.all = 0;
    wr(SCCR2, TIE);
    interrupts();
    EXPECT_EQ(current.PC, c.vector);
  }
}

// ---- switched off ----

TEST_F(SciTest, SwitchedOnTheRegistersRaiseNoWarningAndScsrIsReadOnly) {
  for (uint16_t offset = BAUD; offset <= SCDR; ++offset) rd(offset);
  wr(BAUD, 0x30);
  wr(SCCR1, 0xFF);
  wr(SCCR2, 0x00);
  wr(SCDR, 0x00);
  EXPECT_TRUE(warnings_seen.empty());
  EXPECT_EQ(reg(SCCR1), 0x58) << "R8 is read only, bits 5 and 2 to 0 do not exist";
  wr(SCSR, 0x00);
  EXPECT_EQ(warnings_seen, std::vector<int>{2});
  EXPECT_EQ(status(), TDRE | TC);
  // The SPI's registers are not the SCI's.
  warnings_seen.clear();
  rd(SPSR);
  EXPECT_EQ(warnings_seen, std::vector<int>{5});
}

TEST_F(SciTest, SwitchedOffTheRegistersArePlainBytesWithWarning5) {
  sci_detach();  // as in a run without the option
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    warnings_seen.clear();
    wr(SCCR2, TIE | TCIE | RIE | ILIE | TE | RE);
    wr(SCSR, 0xFF);
    wr(SCDR, 'p');
    wr(BAUD, 0x30);
    wr(SCCR1, 0xFF);
    EXPECT_EQ(rd(SCSR), 0xFF);
    EXPECT_EQ(rd(SCDR), 'p');
    EXPECT_EQ(rd(SCCR1), 0xFF);
    EXPECT_EQ(warnings_seen, std::vector<int>(8, 5));
    run_to(current.CYCLES + 5000);
    EXPECT_TRUE(line.sent.empty());
    EXPECT_EQ(interrupt_flags.SCI_serial_system, 0);
    current.CCR.all = 0;
    current.PC = 0x0100;
    interrupts();
    EXPECT_EQ(current.PC, 0x0100) << "no SCI interrupt";
    // On and off again: the same.
    sci_attach(&line);
    sci_detach();
  }
}

}  // namespace
