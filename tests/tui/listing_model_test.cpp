// The code buffer after long sequences of disassembly requests, against a
// plain line-by-line model of the listing and the trace: the buffer found by
// decode_line (single calls, steps and runs) must match the model byte for
// byte, whatever order the buffer is in when the sequence starts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "core/cpu.h"
#include "memory/memory.h"
#include "periph/interrupts.h"
#include "machine/code_buffer.h"
#include "tui/interactive_run.h"
#include "machine/sim_flags.h"
#include "tests/tui/screen_test.h"
#include "tests/support/scripted_backend.h"

namespace {

constexpr int LINES = CODE_LINES;
constexpr uint8_t OP_HOP = 0x01;

// A stand-in instruction whose text names its address and whose execution
// goes to the next address of a prepared list.
std::vector<uint16_t> hops;
size_t next_hop = 0;

void write_address_text(char* line, uint16_t address) { std::snprintf(line, CODE_LINE_SIZE, "L%04X", address); }

void op_hop() {
  if (dispatch.instruct_flag == DISASSEMBLE) {
    if (dispatch.instruct_text) write_address_text(dispatch.instruct_text, dispatch.instruct_mem);
    return;
  }
  if (dispatch.instruct_flag != EXECUTE) return;
  current.PC = next_hop < hops.size() ? hops[next_hop++] : current.PC;
  current.CYCLES += 1;
}

// The buffer as the listing and the trace describe it, one line at a time.
struct Model {
  char text[LINES][CODE_LINE_SIZE];
  uint16_t map[LINES];
  int position, top;

  void take_buffer() {
    std::memcpy(text, code_buffer.code_array, sizeof text);
    std::memcpy(map, code_buffer.code_map, sizeof map);
    position = code_buffer.code_position;
    top = code_buffer.code_top;
  }
  void move_down(int i) {  // line j takes line j - 1, j from 1770 down to i + 1
    for (int j = LINES - 1; j > i; --j) {
      std::memcpy(text[j], text[j - 1], CODE_LINE_SIZE);
      map[j] = map[j - 1];
    }
  }
  void move_up() {  // line j takes line j + 1, j from 0 to 1769
    for (int j = 0; j < LINES - 1; ++j) {
      std::memcpy(text[j], text[j + 1], CODE_LINE_SIZE);
      map[j] = map[j + 1];
    }
  }
  void decode(uint16_t address, bool listing) {
    int i = 0;
    if (listing) {
      for (; i < LINES; ++i) {
        if (map[i] == address) break;
        if (map[i] > address) {
          move_down(i);
          break;
        }
      }
      if (i == LINES) {
        move_up();
        i = LINES - 1;
      }
      position = i;
      if (top > i) top = i;
      else if (top + 12 < i) top = i - 12;
    } else {
      if (position == -1) position = 9;
      if (map[position] == address) --position;
      ++position;
      if (position > LINES - 1) {
        move_up();
        position = LINES - 1;
      }
      top = position - 10;
      i = position;
    }
    map[i] = address;
    write_address_text(text[i], address);
  }
};

class ListingModelTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    instructions[OP_HOP] = op_hop;
    for (uint32_t a = 0; a < 0x10000; ++a) emul_ptr[a] = OP_HOP;
    halt.waiting_for_interrupt = 0;
    halt.stop_processing_flag = 0;
    hops.clear();
    next_hop = 0;
  }

  // Addresses the way programs visit them: mostly again and again within a
  // small stretch, now and then somewhere new, the two ends of the address
  // space included. The register block is left out (its bytes change while
  // a program runs).
  static std::vector<uint16_t> visits(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint16_t> out;
    uint16_t base = 0x8000;
    while (out.size() < n) {
      const unsigned r = static_cast<unsigned>(rng() % 100);
      uint16_t a;
      if (r < 2) a = 0x0000;
      else if (r < 4) a = 0xFFFF;
      else if (r < 30) base = static_cast<uint16_t>(rng()), a = base;
      else a = static_cast<uint16_t>(base + rng() % 24);
      if (a >= 0x1000 && a <= 0x103F) continue;
      out.push_back(a);
    }
    return out;
  }

  static void expect_buffer_is(const Model& m, const char* what) {
    EXPECT_EQ(code_buffer.code_position, m.position) << what;
    EXPECT_EQ(code_buffer.code_top, m.top) << what;
    int first_bad = -1;
    for (int i = 0; i < LINES && first_bad < 0; ++i)
      if (code_buffer.code_map[i] != m.map[i] || std::memcmp(code_buffer.code_array[i], m.text[i], CODE_LINE_SIZE) != 0) first_bad = i;
    EXPECT_EQ(first_bad, -1) << what << ": line " << first_bad << " holds $" << std::hex
                             << (first_bad < 0 ? 0 : code_buffer.code_map[first_bad]) << " \""
                             << (first_bad < 0 ? "" : code_buffer.code_array[first_bad]) << "\", the model $"
                             << (first_bad < 0 ? 0 : m.map[first_bad]) << " \""
                             << (first_bad < 0 ? "" : m.text[first_bad]) << "\"";
  }

  // The sequence through decode_line, one call each, against the model.
  static void decode_all(const std::vector<uint16_t>& addresses, const char* what) {
    Model m;
    m.take_buffer();
    const bool listing = sim_flags.code_method;
    for (uint16_t a : addresses) {
      decode_line(a);
      m.decode(a, listing);
    }
    expect_buffer_is(m, what);
  }

  // The sequence executed as a run from the current line: each instruction
  // hops to the next address; the last one carries a breakpoint.
  static void run_all(std::vector<uint16_t> addresses, const char* what) {
    Model m;
    m.take_buffer();
    const bool listing = sim_flags.code_method;
    const uint16_t last = 0x0FFE;  // never among the visits
    addresses.push_back(last);
    map_ptr[last].breakpoint = 1;
    hops = addresses;
    next_hop = 0;
    fastrun(0);
    for (uint16_t a : addresses) m.decode(a, listing);
    EXPECT_EQ(next_hop, addresses.size()) << what;
    expect_buffer_is(m, what);
    map_ptr[last].breakpoint = 0;
  }
};

TEST_F(ListingModelTest, ListingFromAClearedBuffer) {
  clear_code_buffer();
  sim_flags.code_method = 1;
  decode_all(visits(6000, 1), "decode_line");
  // Enough addresses that lines were pushed out at both ends.
  EXPECT_NE(code_buffer.code_map[LINES - 1], 0xFFFF);
}

TEST_F(ListingModelTest, ListingFromTheStartUpBuffer) {
  // Every address 0 before the first load: in order, with repeats.
  ScriptedBackend script;
  sim_flags.code_method = 1;
  decode_all(visits(3000, 2), "decode_line on the start-up buffer");

  // A run over the start-up buffer, after a run that last listed an address
  // ending in $00 far down the buffer.
  clear_code_buffer();
  decode_line(0x8000);
  std::vector<uint16_t> before = visits(3000, 12);
  before.insert(before.end(), {0x9000, 0x9000});
  run_all(before, "run before");
  ASSERT_GT(code_buffer.code_position, 100);
  SetUp();
  sim_flags.code_method = 1;
  decode_line(0x0000);
  run_all(visits(3000, 11), "run on the start-up buffer");
}

TEST_F(ListingModelTest, ListingDuringRunsAndSteps) {
  ScriptedBackend script;
  clear_code_buffer();
  sim_flags.code_method = 1;
  decode_line(0x8000);
  run_all(visits(5000, 3), "first run");
  run_all(visits(3000, 4), "second run");

  // Single steps go the same way.
  Model m;
  m.take_buffer();
  hops = visits(500, 5);
  next_hop = 0;
  for (size_t i = 0; i < hops.size(); ++i) {
    execute_line();
    m.decode(hops[i], true);
  }
  expect_buffer_is(m, "steps");
}

TEST_F(ListingModelTest, ListingOverABufferOutOfOrder) {
  // A trace read as a listing, as when the method is switched without the
  // buffer being cleared (the colour dialog's defaults do that).
  ScriptedBackend script;
  clear_code_buffer();
  sim_flags.code_method = 0;
  decode_all(visits(2500, 6), "trace");
  sim_flags.code_method = 1;
  decode_all(visits(1500, 7), "listing over a trace");

  clear_code_buffer();
  sim_flags.code_method = 0;
  decode_line(0x8000);
  run_all(visits(2500, 8), "trace run");
  sim_flags.code_method = 1;
  run_all(visits(1500, 9), "listing run over a trace");

  // Addresses written straight into the buffer, out of order.
  clear_code_buffer();
  for (int i = 0; i < 40; ++i) code_buffer.code_map[i] = static_cast<uint16_t>(0x9000 - 0x100 * (i % 7));
  decode_all(visits(1000, 10), "listing over written addresses");
}

}  // namespace
