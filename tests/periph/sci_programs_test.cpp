// A whole program on the SCI (tests/periph/programs/sci_echo.s): receive and
// transmit driven by the SCI interrupt, with the input typed by a typist
// (paced, as from a file) and sent by a terminal (as fast as the line allows).
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "core/cpu.h"
#include "memory/memory.h"
#include "periph/interrupts.h"
#include "periph/sci.h"
#include "machine/s19_loader.h"
#include "tests/support/machine.h"
#include "tests/support/symbols.h"

namespace {

const std::string programs = std::string(ZORBU_SOURCE_DIR) + "/tests/periph/programs/";

constexpr uint32_t CHARACTER = 2080;  // BAUD $30: 16 x 13 cycles a bit, 10 bits

class Line : public SciHost {
 public:
  std::deque<uint8_t> input;
  bool typist = true;
  std::string sent;
  int peek_input() override { return input.empty() ? SCI_INPUT_END : input.front(); }
  void take_input() override { input.pop_front(); }
  void output(uint8_t byte) override { sent.push_back(static_cast<char>(byte)); }
  bool paced() const override { return typist; }
};

class SciProgramTest : public MachineTest {
 protected:
  void TearDown() override { sci_detach(); }

  void load(const char* name) {
    ASSERT_TRUE(read_s19_file((programs + name + ".s19").c_str())) << name;
    sym = load_symbols(programs + name + ".sym");
    current.PC = sym["start"];
  }
  static void step() {
    dispatch.instruct_flag = EXECUTE;
    dispatch.instruct_mem = current.PC;
    events.interrupt_occurred = FALSE;
    call_instruction();
  }
  // Runs until `bytes` bytes have been sent and the line is quiet; the
  // cycle counts at which the SCI interrupt was entered with RDRF set.
  std::vector<uint32_t> run_echo(size_t bytes) {
    std::vector<uint32_t> receptions;
    while ((line.sent.size() < bytes || sci_line_busy()) && current.CYCLES < 1000000) {
      step();
      if (events.interrupt_occurred) {
        EXPECT_EQ(current.PC, peek_word(0xFFD6));
        EXPECT_EQ(current.PC, sym["sci_isr"]);
        if (emul_ptr[0x102E] & 0x20) receptions.push_back(current.CYCLES);
      }
    }
    return receptions;
  }
  std::string memory(uint16_t at, size_t n) { return std::string(emul_ptr + at, emul_ptr + at + n); }

  std::map<std::string, uint16_t> sym;
  Line line;
};

TEST_F(SciProgramTest, InterruptDrivenEchoOfATypist) {
  load("sci_echo");
  line.input = {'H', 'e', 'l', 'l', 'o', '\r'};
  sci_attach(&line);
  const std::vector<uint32_t> receptions = run_echo(6);
  EXPECT_EQ(line.sent, "HELLO\r");
  EXPECT_EQ(memory(0x0010, 6), "Hello\r");
  EXPECT_EQ(emul_ptr[0x0000], 6) << "received";
  EXPECT_EQ(emul_ptr[0x0001], 6) << "queued";
  EXPECT_EQ(emul_ptr[0x0002], 6) << "sent";
  // Each byte: one interrupt for the byte (which sends its echo at once),
  // one on TDRE that finds the queue empty and ends TIE.
  EXPECT_EQ(emul_ptr[0x0003], 12) << "interrupts";
  // The typist sends each byte once the routine has read the one before and
  // its echo is out, and the line has then been quiet for 20 characters:
  // from one byte to the next the echo, the quiet time, the byte itself and
  // the routine's few cycles.
  ASSERT_EQ(receptions.size(), 6u);
  for (size_t k = 1; k < receptions.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_GT(receptions[k] - receptions[k - 1], (2 + SCI_PACED_QUIET_CHARACTERS) * CHARACTER);
    EXPECT_LT(receptions[k] - receptions[k - 1], (2 + SCI_PACED_QUIET_CHARACTERS) * CHARACTER + 120);
  }
  EXPECT_EQ(emul_ptr[0x102E] & 0x08, 0) << "no overrun";
}

TEST_F(SciProgramTest, InterruptDrivenEchoKeepsUpWithATerminal) {
  load("sci_echo");
  line.input = {'a', 'b', 'c', 'x', 'y', 'z', '1'};
  line.typist = false;
  sci_attach(&line);
  const std::vector<uint32_t> receptions = run_echo(7);
  EXPECT_EQ(line.sent, "ABCXYZ1");
  EXPECT_EQ(memory(0x0010, 7), "abcxyz1");
  // Back to back, a character apart; the routine is done long before the
  // next byte, so none is lost.
  ASSERT_EQ(receptions.size(), 7u);
  for (size_t k = 1; k < receptions.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_GE(receptions[k] - receptions[k - 1] + 16, CHARACTER);
    EXPECT_LE(receptions[k] - receptions[k - 1], CHARACTER + 16);
  }
  EXPECT_EQ(emul_ptr[0x102E] & 0x08, 0) << "no overrun";
}

}  // namespace
