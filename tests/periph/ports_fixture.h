// Port tests: the peripheral fixture with a temporary working area for the
// port files, and helpers that link a port to a file by method.
#pragma once
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "periph/ports.h"
#include "periph_fixture.h"

namespace periph_test {

// The working directory for one scope: the link functions open names
// relative to it.
struct WorkingDirectory {
  explicit WorkingDirectory(const std::filesystem::path& dir) : before(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~WorkingDirectory() { std::filesystem::current_path(before); }
  std::filesystem::path before;
};

class PortsTest : public PeriphTest {
 protected:
  void SetUp() override {
    PeriphTest::SetUp();
    simulation.crystal_freq = 1;  // one cycle, one microsecond
    std::string pattern = (std::filesystem::temp_directory_path() / "zorbu_ports_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    close_all_port_files();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // A fresh start inside a table of cases.
  void restart() {
    TearDown();
    SetUp();
  }

  static int index_of(const PORT_INFO& port) {
    for (int i = 0; i < 5; ++i)
      if (all_port_records[i] == &port) return i;
    return -1;
  }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  std::string write_file(const std::string& name, const std::string& text) const {
    FILE* f = std::fopen(path(name).c_str(), "w");
    EXPECT_NE(f, nullptr);
    if (f) {
      std::fputs(text.c_str(), f);
      std::fclose(f);
    }
    return path(name);
  }

  std::string read_file(const std::string& name) const {
    std::string text;
    FILE* f = std::fopen(path(name).c_str(), "r");
    if (!f) return "<missing>";
    for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
    std::fclose(f);
    return text;
  }

  // Links the port's input to a new file holding `text`. The link functions
  // take names of up to 12 characters, so the file is opened here by its
  // full path and handed to the record as the link would.
  void link_input(PORT_INFO& port, const std::string& text, uint8_t method, float interval = 0.0001f) {
    const std::string name = "in" + std::to_string(index_of(port));
    port.input = std::fopen(write_file(name, text).c_str(), "r");
    ASSERT_NE(port.input, nullptr);
    port.input_method = method;
    port.input_interval = interval;
    update_timed_port_links();
  }
  void link_output(PORT_INFO& port, uint8_t method, float interval = 0.0001f) {
    const std::string name = "out" + std::to_string(index_of(port));
    port.output = std::fopen(path(name).c_str(), "w");
    ASSERT_NE(port.output, nullptr);
    port.output_method = method;
    port.output_interval = interval;
    update_timed_port_links();
  }
  std::string output_of(PORT_INFO& port) {
    if (port.output) std::fflush(port.output);
    return read_file("out" + std::to_string(index_of(port)));
  }
  static int lines_in(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
  }

  std::filesystem::path dir_;
};

}  // namespace periph_test
