// Port tests: the peripheral fixture in a private working directory for the
// port files, and helpers that link a port to a file by method.
#pragma once
#include <cstdio>
#include <string>

#include "periph/port_files.h"
#include "periph/ports.h"
#include "periph_fixture.h"
#include "tests/support/temp_dir.h"

namespace periph_test {

class PortsTest : public PeriphTest {
 protected:
  void SetUp() override {
    PeriphTest::SetUp();
    simulation.crystal_freq = 1;  // one cycle, one microsecond
  }
  void TearDown() override { close_all_port_files(); }
  // A fresh start inside a table of cases (the files are written anew).
  void restart() {
    TearDown();
    SetUp();
  }

  static int index_of(const PORT_INFO& port) {
    for (int i = 0; i < 5; ++i)
      if (all_port_records[i] == &port) return i;
    return -1;
  }
  static std::string input_name(const PORT_INFO& port) { return "in" + std::to_string(index_of(port)); }
  static std::string output_name(const PORT_INFO& port) { return "out" + std::to_string(index_of(port)); }

  // Links the port's input to a new file holding `text`.
  void link_input(PORT_INFO& port, const std::string& text, uint8_t method, float interval = 0.0001f) {
    TempDir::write(input_name(port).c_str(), text);
    ASSERT_TRUE(link_port_input(port, input_name(port).c_str()));
    port.input_method = method;
    port.input_interval = interval;
    update_timed_port_links();
  }
  // Links the port's output to a new, empty file.
  void link_output(PORT_INFO& port, uint8_t method, float interval = 0.0001f) {
    ASSERT_TRUE(link_port_output(port, output_name(port).c_str()));
    port.output_method = method;
    port.output_interval = interval;
    update_timed_port_links();
  }
  std::string output_of(PORT_INFO& port) {
    if (port.output) std::fflush(port.output);
    return TempDir::read_text(output_name(port).c_str());
  }
  static int lines_in(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
  }

  TempDir dir_;
};

}  // namespace periph_test
