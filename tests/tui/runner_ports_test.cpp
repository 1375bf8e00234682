// zorbu-run --ports: the ports linked from a saved port set, relative to the
// working directory, with the same files as the interactive program writes
// for the same run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cpu.h"
#include "memory/memory.h"
#include "periph/port_files.h"
#include "periph/ports.h"
#include "machine/code_buffer.h"
#include "machine/s19_loader.h"
#include "machine/port_set.h"
#include "tui/interactive_run.h"
#include "tui/status_line.h"
#include "machine/status_notes.h"
#include "tests/support/scripted_backend.h"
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

TEST_F(RunnerPortsTest, PortOptionsMakeTheLinksOfASavedSet) {
  // The same links made by a saved set and by --port: identical files.
  write_file("e.in", "01 02 03 04 05 06 07 08 09 10 11 12 13 14 15 16 17 18 19 20");
  write_file("a.at", "100 04\n250.5 00\n0.4ms 06\n1000cycles 01\n");
  ASSERT_TRUE(link_port_output(portb_info, "b.out"));
  portb_info.output_method = PORT_TIME;
  portb_info.output_interval = 0.00005f;
  ASSERT_TRUE(link_port_output(portd_info, "d.out"));
  portd_info.output_method = PORT_RANDOM;
  portd_info.output_range[0] = 0.00001f;
  portd_info.output_range[1] = 0.0001f;
  ASSERT_TRUE(link_port_input(porte_info, "e.in"));
  porte_info.input_method = PORT_RANDOM;
  porte_info.input_range[0] = 0.0001f;
  porte_info.input_range[1] = 0.0005f;
  ASSERT_TRUE(link_port_input(porta_info, "a.at"));
  porta_info.input_method = PORT_AT;
  ASSERT_TRUE(link_port_output(porta_info, "a.out"));
  porta_info.output_method = PORT_TIME;
  porta_info.output_interval = 0.0001f;
  ASSERT_TRUE(link_port_output(portc_info, "c.out"));  // Verbose: no lines from this program
  ASSERT_TRUE(save_port_set("lab.set"));
  port_defaults();

  const std::string program = count_program;
  const RunnerOutput by_set =
      run_runner({"--ports", "lab.set", "--pc", "0xE000", "--max-instructions", "3000", program});
  ASSERT_EQ(by_set.status, 1) << by_set.err;
  std::vector<std::string> files;
  for (const char* name : {"a.out", "b.out", "c.out", "d.out"}) files.push_back(read_file(name));
  EXPECT_GT(files[1].size(), 100u);
  EXPECT_GT(files[3].size(), 100u);
  // Port A's lines, every 100 us, show the stimuli (1000 cycles are 500 us
  // at 8 MHz).
  EXPECT_EQ(files[0].substr(0, 80), "102 us 00000100\n201 us 00000100\n301 us 00000000\n402 us 00000110\n"
                                    "501 us 00000001\n");
  for (const char* name : {"a.out", "b.out", "c.out", "d.out"}) std::remove(name);
  const RunnerOutput by_option = run_runner(
      {"--port", "b:out=b.out,time=50us", "--port", "D:out=d.out,random=10us..1e-4", "--port",
       "e:in=e.in,random=100us..0.5ms", "--port", "a:in=a.at,at", "--port", "a:out=a.out,time=200cycles",
       "--port", "c:out=c.out", "--pc", "0xE000", "--max-instructions", "3000", program});
  ASSERT_EQ(by_option.status, 1) << by_option.err;
  EXPECT_EQ(by_option.out, by_set.out);
  EXPECT_EQ(read_file("a.out"), files[0]);
  EXPECT_EQ(read_file("b.out"), files[1]);
  EXPECT_EQ(read_file("c.out"), files[2]);
  EXPECT_EQ(read_file("d.out"), files[3]);

  // Over --ports, the later wins for its port and direction.
  for (const char* name : {"a.out", "b.out", "c.out", "d.out"}) std::remove(name);
  const RunnerOutput over = run_runner({"--ports", "lab.set", "--port", "b:out=none", "--port", "b:out=b2.out",
                                        "--pc", "0xE000", "--max-instructions", "3000", program});
  ASSERT_EQ(over.status, 1) << over.err;
  EXPECT_EQ(read_file("b2.out").substr(0, 14), "1 us 00000000\n") << "Verbose: a line per store";
  EXPECT_EQ(read_file("b.out"), "") << "opened by the set, then unlinked";
  EXPECT_EQ(read_file("d.out"), files[3]);
}

TEST_F(RunnerPortsTest, AtStimuliGiveHandComputedCaptureTimes) {
  // IC1 on rising edges of PA2 (TCTL2 = $10). At 8 MHz a step ends at
  // us = cycles / 2 (whole microseconds) and TCNT counts two a microsecond.
  // The program's stores end at cycle 57; then BRA steps end at 57 + 3k
  // cycles. An edge at T us comes in the first step whose us is beyond T:
  //   100 us: cycle 201 is 100 us, 204 is 102 us: TCNT 204 ($00CC);
  //   300.25 us: cycle 600 is 300 us, 603 is 301 us: TCNT 602 ($025A);
  //   1100cycles = 550 us: 1101 is 550 us, 1104 is 552 us: TCNT 1104 ($0450).
  write_file("pa2.at", "100 04\n150 00\n300.25 04\n400 00\n1100cycles 04\n");
  struct Case {
    const char* cycles;
    const char* tic1;
  };
  // --max-cycles N stops after the step that reaches N: 201 stops at 201,
  // 202 at 204.
  const Case cases[] = {{"201", "mem[$1010]=00 00"}, {"202", "mem[$1010]=00 CC"},
                        {"1000", "mem[$1010]=02 5A"}, {"1300", "mem[$1010]=04 50"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cycles);
    const RunnerOutput r = run_runner({"--port", "a:in=pa2.at,at", "--poke", "$1021=10", "--pc", "0xE000",
                                       "--max-cycles", c.cycles, "--dump", "0x1010:2", count_program});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.out.find(c.tic1), std::string::npos) << r.out;
  }
}

TEST_F(RunnerPortsTest, PortOptionsThatCannotBeUsed) {
  struct Case {
    const char* option;
    const char* message;
  };
  const Case cases[] = {
      {"b", "is not PORT:in=FILE or PORT:out=FILE"},
      {"f:in=x", "'f' is not a port"},
      {"a:up=x", "is not PORT:in=FILE or PORT:out=FILE"},
      {"a:in=", "names no file"},
      {"a:out=x,at", "'at' is a method of an input only"},
      {"a:out=x,time=fast", "'fast' is not a time"},
      {"a:out=x,time=", "'' is not a time"},
      {"a:out=x,random=1ms", "is not a range LOW..HIGH"},
      {"a:out=x,random=1ms..", "is not a range LOW..HIGH"},
      {"a:out=x,every=1ms", "'every=1ms' is not a method"},
      {"a:out=thirteen_char", "longer than the 12 characters"},
      {"a:in=absent.txt", "cannot open port A input file 'absent.txt'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    const RunnerOutput r = run_runner({"--port", c.option, "--pc", "0xE000", count_program});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(read_file("x"), "<missing>") << "nothing is opened on bad usage";
}

TEST_F(RunnerPortsTest, LinesReachTheFileAfterEachStepAndWhenARunStops) {
  // Read while the links are open, as tail -f reads them.
  ScriptedBackend script;
  install_screen_notes();
  reset_for_load();
  ASSERT_TRUE(read_s19_file(count_program.c_str()));
  current.PC = COUNT_START;
  decode_line(current.PC);
  ASSERT_TRUE(link_port_output(portb_info, "pb.txt"));
  write_file("e.in", "01\n");
  ASSERT_TRUE(link_port_input(porte_info, "e.in"));
  porte_info.input_method = PORT_TIME;
  porte_info.input_interval = 1e-6f;
  update_timed_port_links();

  execute_line();  // CLRB
  execute_line();  // STAB PORTB
  EXPECT_EQ(read_file("pb.txt"), "1 us 00000000\n");
  // Port E's file ended in the second step: said once on the status row.
  EXPECT_EQ(ScriptedBackend::text_at(1, 24, 46), "PORT E input e.in: no more values after line 1");

  map_ptr[COUNT_DONE].breakpoint = 1;
  fastrun(0);
  EXPECT_EQ(current.PC, COUNT_DONE);
  EXPECT_EQ(read_file("pb.txt"), "1 us 00000000\n6 us 00000001\n12 us 00000010\n17 us 00000011\n23 us 00000100\n");
  set_status_notes(nullptr);
}

}  // namespace
