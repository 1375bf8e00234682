// A fixture for the memory path: records the warnings raised, can link the
// five ports to temporary files (in a directory of its own under the system
// temp directory) and can replace the "Verbose" hooks by recording fakes.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/cpu.h"
#include "memory/access.h"
#include "memory/memory.h"
#include "memory/port_hooks.h"
#include "memory/registers.h"
#include "memory/warnings.h"
#include "periph/ports.h"
#include "periph/timer.h"
#include "tests/support/machine.h"

namespace memtest {

inline std::vector<int> warnings;
inline void record_warning(int code) { warnings.push_back(code); }

// One call of a fake hook.
struct HookCall {
  int port;
  char direction;  // 'i' input, 'o' output
  uint8_t value;
  bool operator==(const HookCall&) const = default;
};
inline std::vector<HookCall> calls;
inline uint8_t fake_input_value = 0;
inline bool fake_input_ok = true;

template <PORT_ID P>
bool fake_input(PORT_INFO&, uint8_t* value) {
  calls.push_back({P, 'i', fake_input_value});
  if (fake_input_ok) *value = fake_input_value;
  return fake_input_ok;
}
template <PORT_ID P>
void fake_output(PORT_INFO&, uint8_t value) {
  calls.push_back({P, 'o', value});
}

inline PORT_INFO* const port_records[PORT_COUNT] = {&porta_info, &portb_info, &portc_info, &portd_info,
                                                    &porte_info};

inline std::ostream& operator<<(std::ostream& os, const HookCall& c) {
  return os << "port " << static_cast<char>('A' + c.port) << " " << c.direction << " $" << std::hex
            << static_cast<int>(c.value) << std::dec;
}

class AccessTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    warnings.clear();
    calls.clear();
    fake_input_value = 0;
    fake_input_ok = true;
    set_warning_handler(record_warning);
    // Every register 0, whatever the reset gives: each test sets what it needs.
    std::memset(&emul_ptr[current.initlo], 0, REGISTER_COUNT);
    std::string pattern = (std::filesystem::temp_directory_path() / "zorbu_memory_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }

  void TearDown() override {
    for (PORT_INFO* p : port_records) {
      if (p->input) std::fclose(p->input);
      if (p->output) std::fclose(p->output);
      p->input = p->output = nullptr;
    }
    reset_port_hooks();
    set_warning_handler(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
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

  std::string read_back(const std::string& name) const {
    std::string text;
    FILE* f = std::fopen(path(name).c_str(), "r");
    if (!f) return "<missing>";
    for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
    std::fclose(f);
    return text;
  }

  // Links the port's input to a file holding `text`, method "Verbose".
  void link_input(PORT_ID port, const std::string& text) {
    const std::string name = std::string("in_") + static_cast<char>('a' + port);
    PORT_INFO& p = *port_records[port];
    p.input = std::fopen(write_file(name, text).c_str(), "r");
    ASSERT_NE(p.input, nullptr);
    p.input_method = 0;
  }

  // Links the port's output to an empty file, method "Verbose".
  void link_output(PORT_ID port) {
    const std::string name = std::string("out_") + static_cast<char>('a' + port);
    PORT_INFO& p = *port_records[port];
    p.output = std::fopen(path(name).c_str(), "w");
    ASSERT_NE(p.output, nullptr);
    p.output_method = 0;
  }

  // The output file's text so far.
  std::string output_of(PORT_ID port) {
    std::fflush(port_records[port]->output);
    return read_back(std::string("out_") + static_cast<char>('a' + port));
  }

  // Every port linked both ways (to real, empty files, so the streams are
  // open) with recording fake hooks.
  void link_fakes() {
    set_port_hooks(PORT_A, {fake_input<PORT_A>, fake_output<PORT_A>});
    set_port_hooks(PORT_B, {fake_input<PORT_B>, fake_output<PORT_B>});
    set_port_hooks(PORT_C, {fake_input<PORT_C>, fake_output<PORT_C>});
    set_port_hooks(PORT_D, {fake_input<PORT_D>, fake_output<PORT_D>});
    set_port_hooks(PORT_E, {fake_input<PORT_E>, fake_output<PORT_E>});
    for (int p = 0; p < PORT_COUNT; ++p) {
      link_input(static_cast<PORT_ID>(p), "");
      link_output(static_cast<PORT_ID>(p));
    }
  }

  static uint16_t at(uint8_t offset) { return static_cast<uint16_t>(current.initlo + offset); }

  std::filesystem::path dir_;
};

}  // namespace memtest
