// zorbu-run --ports: the ports linked from a saved port set, relative to the
// working directory, with the same files as the interactive program writes
// for the same run.
#include <gtest/gtest.h>

#include <string>

#include "core/cpu.h"
#include "memory/memory.h"
#include "periph/port_files.h"
#include "periph/ports.h"
#include "machine/code_buffer.h"
#include "machine/s19_loader.h"
#include "machine/port_set.h"
#include "tui/interactive_run.h"
#include "machine/startup.h"
#include "tui/screen_state.h"
#include "tests/runner/runner_support.h"
#include "tests/tui/screen_test.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string count_program = std::string(ZORBU_SOURCE_DIR) + "/tests/e2e/programs/portb_count.s19";
constexpr uint16_t COUNT_START = 0xE000, COUNT_DONE = 0xE009;

class RunnerPortsTest : public ScreenTest {
 protected:
  void TearDown() override { close_all_port_files(); }
  static std::string read_file(const char* name) {
    bool exists = false;
    const std::vector<uint8_t> b = TempDir::read(name, &exists);
    return exists ? std::string(b.begin(), b.end()) : "<missing>";
  }
  static void write_file(const char* name, const std::string& text) { TempDir::write(name, text); }

  // The interactive program's way: start-up with the default settings, load
  // the program from $E000, load the port set, then single steps.
  static void step_interactively(const char* set, int steps) {
    reset_all_records();
    build_machine();
    reset_for_load();
    ASSERT_TRUE(read_s19_file(count_program.c_str()));
    current.PC = COUNT_START;
    decode_line(current.PC);
    ASSERT_TRUE(load_port_set(set));
    for (int i = 0; i < steps; ++i) execute_line();
    close_all_port_files();
  }

  TempDir dir_;
};

TEST_F(RunnerPortsTest, ACountOnPortBLeavesExactlyItsLines) {
  ASSERT_TRUE(link_port_output(portb_info, "portb.txt"));
  ASSERT_TRUE(save_port_set("ports.set"));
  port_defaults();

  const RunnerOutput r = run_runner({"--ports", "ports.set", "--pc", "0xE000", "--until", "0xE009", count_program});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(value_of(r.out, "stop"), "until");
  // 8 MHz: us is half the cycle count before each store; the stores come
  // after CLRB (2 cycles) and then every 11 cycles (STAB, INCB, CMPB, BNE).
  const std::string expected =
      "1 us 00000000\n"
      "6 us 00000001\n"
      "12 us 00000010\n"
      "17 us 00000011\n"
      "23 us 00000100\n";
  EXPECT_EQ(read_file("portb.txt"), expected);

  // Stepped in the interactive program: the same lines.
  std::remove("portb.txt");
  step_interactively("ports.set", 1 + 5 * 4);
  EXPECT_EQ(current.PC, COUNT_DONE);
  EXPECT_EQ(read_file("portb.txt"), expected);
}

TEST_F(RunnerPortsTest, TimedAndRandomFilesAreTheInteractiveProgramsToo) {
  write_file("e.in", "01 02 03 04 05 06 07 08 09 10 11 12 13 14 15 16 17 18 19 20");
  ASSERT_TRUE(link_port_output(portb_info, "b.out"));
  portb_info.output_method = PORT_TIME;
  portb_info.output_interval = 0.00005f;
  ASSERT_TRUE(link_port_output(portd_info, "d.out"));
  portd_info.output_method = PORT_RANDOM;
  portd_info.output_range[0] = 0.00001f;
  portd_info.output_range[1] = 0.0001f;
  ASSERT_TRUE(link_port_input(porte_info, "e.in"));
  porte_info.input_method = PORT_RANDOM;
  ASSERT_TRUE(link_port_output(portc_info, "c.out"));
  portc_info.output_method = PORT_TIME;
  portc_info.output_interval = 0.0f;  // a line each step that moves time
  ASSERT_TRUE(save_port_set("timed.set"));
  port_defaults();

  const RunnerOutput r = run_runner({"--ports", "timed.set", "--pc", "0xE000", "--max-instructions", "3000", count_program});
  EXPECT_EQ(r.status, 1) << r.err;
  const std::string b = read_file("b.out"), c = read_file("c.out"), d = read_file("d.out");
  const uint8_t porte = emul_ptr[0x100A];
  EXPECT_GT(b.size(), 100u);
  EXPECT_GT(d.size(), 100u);
  EXPECT_NE(porte, 0);

  step_interactively("timed.set", 3000);
  EXPECT_EQ(read_file("b.out"), b);
  EXPECT_EQ(read_file("c.out"), c);
  EXPECT_EQ(read_file("d.out"), d);
  EXPECT_EQ(emul_ptr[0x100A], porte);
}

TEST_F(RunnerPortsTest, APortSetThatCannotBeOpenedIsAUsageError) {
  const RunnerOutput r = run_runner({"--ports", "absent.set", "--pc", "0xE000", count_program});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("cannot open port set 'absent.set'"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");

  const RunnerOutput empty = run_runner({"--ports=", count_program});
  EXPECT_EQ(empty.status, 2);
  EXPECT_NE(empty.err.find("--ports needs a file name"), std::string::npos) << empty.err;
  const RunnerOutput help = run_runner({"--help"});
  EXPECT_NE(help.out.find("--ports FILE"), std::string::npos);
}

}  // namespace
