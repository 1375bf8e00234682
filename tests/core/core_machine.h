// Test-only support for the instruction tests: a machine whose whole address
// space is RAM, byte poking, one-step execute and disassemble, a tiny S1
// record reader for the test programs, and a readable register dump.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "core/cpu.h"
#include "memory/memory.h"
#include "memory/warnings.h"
#include "periph/interrupts.h"
#include "machine/code_buffer.h"
#include "tests/support/machine.h"

namespace core_test {

inline std::vector<int>& warnings_seen() {
  static std::vector<int> seen;
  return seen;
}
inline void record_warning(int code) { warnings_seen().push_back(code); }

class CoreTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    fresh_machine();
    warnings_seen().clear();
    set_warning_handler(record_warning);
  }
  void TearDown() override { set_warning_handler(nullptr); }

  // Start-up state with all memory RAM and no pending interrupt, wait or
  // stop (cleared here too, whoever owns the interrupt bookkeeping).
  static void fresh_machine() {
    reset_machine_records();
    all_ram();
    interrupt_flags = {};
    halt.waiting_for_interrupt = 0;
    halt.stop_processing_flag = 0;
  }
  // Every address readable and writable, the register block included.
  static void all_ram() {
    for (uint32_t a = 0; a < 0x10000; ++a) map_ptr[a].ram1 = 1, map_ptr[a].ram2 = 0;
  }
  static void poke(uint16_t address, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) emul_ptr[address++] = b;
  }
  static uint16_t peek16(uint16_t a) { return peek_word(a); }
  static uint16_t d() { return static_cast<uint16_t>(current.ACCA.all << 8 | current.ACCB.all); }
  static void set_d(uint16_t v) {
    current.ACCA.all = static_cast<uint8_t>(v >> 8);
    current.ACCB.all = static_cast<uint8_t>(v);
  }

  // One execute step of the instruction at PC, as the stepping code does it.
  static void step() {
    dispatch.instruct_flag = EXECUTE;
    dispatch.instruct_mem = current.PC;
    call_instruction();
  }
  // Places the bytes at `at`, sets PC there and executes one instruction.
  static void run(uint16_t at, std::initializer_list<uint8_t> bytes) {
    poke(at, bytes);
    current.PC = at;
    step();
  }
  // The text of the instruction at `at` (PC is set there, as for every
  // disassembly request).
  static std::string text_at(uint16_t at, uint16_t line = 7) {
    current.PC = at;
    disassemble_into(at, line);
    return code_buffer.code_array[line];
  }
  static std::string text_of(std::initializer_list<uint8_t> bytes, uint16_t at = 0x2000) {
    poke(at, bytes);
    return text_at(at);
  }

  // Steps from PC until it reaches `end` or `limit` instructions ran;
  // returns the number of instructions executed.
  static long run_until(uint16_t end, long limit = 1000000) {
    long n = 0;
    while (current.PC != end && n < limit) {
      step();
      ++n;
    }
    return n;
  }
};

// Test-only S1 record reader: copies every S1 record's data into the image
// and returns the number of bytes stored, or -1 when the file cannot be read
// or a record is malformed (the real loader is elsewhere).
inline long load_s1_records(const std::string& path) {
  std::ifstream in(path);
  if (!in) return -1;
  long stored = 0;
  std::string line;
  auto hex = [](const std::string& s, size_t at, size_t n, unsigned& out) {
    if (at + n > s.size()) return false;
    out = 0;
    for (size_t i = at; i < at + n; ++i) {
      const char c = s[i];
      unsigned v;
      if (c >= '0' && c <= '9') v = static_cast<unsigned>(c - '0');
      else if (c >= 'A' && c <= 'F') v = static_cast<unsigned>(c - 'A' + 10);
      else if (c >= 'a' && c <= 'f') v = static_cast<unsigned>(c - 'a' + 10);
      else return false;
      out = out << 4 | v;
    }
    return true;
  };
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("S1", 0) != 0) continue;
    unsigned count, address, sum = 0, byte;
    if (!hex(line, 2, 2, count) || count < 3 || !hex(line, 4, 4, address)) return -1;
    if (line.size() < 4 + 2 * count) return -1;
    for (unsigned i = 0; i < count; ++i) {
      if (!hex(line, 2 + 2 * i, 2, byte)) return -1;
      sum += byte;
    }
    if (!hex(line, 2 + 2 * count, 2, byte) || ((sum + byte) & 0xFF) != 0xFF) return -1;
    for (unsigned i = 0; i < count - 3; ++i) {
      hex(line, 8 + 2 * i, 2, byte);
      emul_ptr[static_cast<uint16_t>(address + i)] = static_cast<uint8_t>(byte);
      ++stored;
    }
  }
  return stored;
}

inline std::string source_path(const std::string& relative) {
  return std::string(ZORBU_SOURCE_DIR) + "/" + relative;
}

}  // namespace core_test
