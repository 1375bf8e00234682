// The processor on a random image with random registers, on every chip,
// mode and crystal, for a bounded number of steps. Invariants, from
// Motorola's opcode map (tests/core/data/hc11_opcode_map.txt: bytes and
// cycles of every defined opcode): a step that executes a defined
// instruction, with no interrupt or reset taken in it, adds the map's cycle
// count; one that is no branch, jump, return, trap or halt also moves the PC
// on by the map's length; us always follows the cycle count by the crystal's
// rule; and the disassembly of any bytes fits the code window's line.
//
// Speed: the machine is put back for each input without the passes over
// 64 KiB (the memory map, the image, the code buffer, the dispatch tables)
// that the start-up makes; what those passes leave for a chip and mode is
// made once, by the start-up itself, and copied. LLVMFuzzerInitialize shows
// that a run after this reset is the run after the full one.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/cpu.h"
#include "core/crystal.h"
#include "core/step.h"
#include "fuzz/fuzz_support.h"
#include "memory/memory.h"
#include "periph/interrupts.h"
#include "machine/code_buffer.h"
#include "machine/port_set.h"
#include "machine/s19_loader.h"
#include "machine/settings_file.h"
#include "machine/startup.h"
#include "memory/access.h"
#include "memory/port_hooks.h"
#include "memory/registers.h"
#include "memory/warnings.h"
#include "periph/ports.h"
#include "periph/sci.h"
#include "periph/timer.h"

namespace {

struct MapRow {
  bool defined = false;
  uint8_t bytes = 0, cycles = 0;
  bool flow = false;  // may set the PC elsewhere, or halts
};
MapRow rows[4][256];  // pages none, $18, $1A, $CD

int page_index(uint8_t page) { return page == 0x18 ? 1 : page == 0x1A ? 2 : page == 0xCD ? 3 : 0; }

bool changes_flow(const std::string& mnemonic) {
  static const char* const flow[] = {"BRA", "BRN", "BHI", "BLS", "BCC", "BCS", "BNE", "BEQ", "BVC", "BVS",
                                     "BPL", "BMI", "BGE", "BLT", "BGT", "BLE", "BSR", "BRSET", "BRCLR", "JMP",
                                     "JSR", "RTS", "RTI", "SWI", "WAI", "STOP"};
  for (const char* f : flow)
    if (mnemonic == f) return true;
  return false;
}

void read_map() {
  std::ifstream in(ZORBU_SOURCE_DIR "/tests/core/data/hc11_opcode_map.txt");
  if (!in) {
    std::fprintf(stderr, "fuzz_cpu: cannot read the opcode map\n");
    std::abort();
  }
  std::string line;
  int count = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string page, opcode, next, mnemonic;
    unsigned bytes, cycles;
    fields >> page >> opcode >> bytes >> cycles >> next >> mnemonic;
    MapRow& row = rows[page_index(static_cast<uint8_t>(std::stoul(page, nullptr, 16)))][std::stoul(opcode, nullptr, 16)];
    row.defined = true;
    row.bytes = static_cast<uint8_t>(bytes);
    row.cycles = static_cast<uint8_t>(cycles);
    row.flow = changes_flow(mnemonic);
    ++count;
  }
  if (count < 300) {
    std::fprintf(stderr, "fuzz_cpu: only %d opcodes in the map\n", count);
    std::abort();
  }
}

// Twice the image's size of a generator's bytes: an input's image is the
// window that its seed picks.
uint8_t random_bytes[0x20000];

void make_random_bytes() {
  uint32_t seed = 1;
  for (auto& b : random_bytes) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<uint8_t>(seed >> 23);
  }
}

// ---- the machine as the start-up leaves it --------------------------------

// An input's settings: chip 1..8, mode 1..3, crystal 1..3.
struct Config {
  uint8_t chip, mode, crystal;
  int index() const { return ((chip - 1) * 3 + (mode - 1)) * 3 + (crystal - 1); }
};
constexpr int CONFIGS = 8 * 3 * 3;

// What the full reset leaves where it makes passes over whole buffers: the
// memory map (by chip and mode; the crystal does not change it) and the
// register block (by all three). The rest of the image is the input's.
uint8_t reset_maps[8 * 3][0x10000];
uint8_t reset_blocks[CONFIGS][REGISTER_COUNT];

// The full reset, as the programs do it before a load: every record to its
// start-up state, the settings, the start-up of the chip, the load's reset.
FUZZ_UNTRACED void full_reset(Config c) {
  reset_machine_records();
  simulation.chip = c.chip;
  simulation.mode = c.mode;
  simulation.crystal_freq = c.crystal;
  build_machine();
  reset_for_load();
}

FUZZ_UNTRACED void keep_reset_state() {
  for (uint8_t chip = 1; chip <= 8; ++chip)
    for (uint8_t mode = 1; mode <= 3; ++mode)
      for (uint8_t crystal = 1; crystal <= 3; ++crystal) {
        const Config c{chip, mode, crystal};
        full_reset(c);
        std::memcpy(reset_maps[c.index() / 3], map_ptr, 0x10000);
        std::memcpy(reset_blocks[c.index()], register_block(), REGISTER_COUNT);
      }
}

// The full reset's calls in its order, each pass over a whole buffer
// replaced by a copy of what it left: the memory map and the register block
// copied (the marks, which only the screens set, are clear), the dispatch
// tables (filled once, never written by a run) and the code buffer (which
// only this target's line 0 uses, and each disassembly writes whole) kept.
// The rest of the image is the input's. A record that build_machine or
// reset_machine_records comes to reset must be added here as well: the
// check of LLVMFuzzerInitialize fails until it is.
FUZZ_UNTRACED void quick_reset(Config c) {
  // reset_machine_records
  reset_settings();
  events = EVENT_FLAGS{};
  sci_startup_state();
  dispatch = DISPATCH{};
  simulation.chip = c.chip;
  simulation.mode = c.mode;
  simulation.crystal_freq = c.crystal;
  // build_machine
  set_chip_defaults();
  std::memcpy(map_ptr, reset_maps[c.index() / 3], 0x10000);
  std::memcpy(register_block(), reset_blocks[c.index()], REGISTER_COUNT);
  set_register_defaults();
  port_defaults();
  reset_port_hooks();
  install_port_input_notes();
  timer_startup_state();
  interrupt_defaults();
  // reset_for_load
  set_register_defaults();
  set_chip_defaults();
  clear_processor_states();
  std::memcpy(register_block(), reset_blocks[c.index()], REGISTER_COUNT);
}

// ---- one input ---------------------------------------------------------------

// The state of the processor and of the image after each step, folded, for
// LLVMFuzzerInitialize's comparison of the two resets.
struct Trace {
  uint64_t h = 14695981039346656037u;
  void add(uint64_t v) {
    for (int i = 0; i < 8; ++i) {
      h ^= (v >> (8 * i)) & 0xFF;
      h *= 1099511628211u;
    }
  }
};

// Runs one input after `reset`; with a trace, each step's state goes into it.
FUZZ_UNTRACED void run_input(const uint8_t* data, size_t size, void (*reset)(Config), Trace* trace) {
  FuzzBytes in(data, size);
  Config c;
  c.chip = static_cast<uint8_t>(1 + in.byte() % 8);
  c.mode = static_cast<uint8_t>(1 + in.byte() % 3);
  c.crystal = static_cast<uint8_t>(1 + in.byte() % 3);
  const bool random_registers_block = in.byte() & 1;
  reset(c);
  current.PC = in.word();
  current.SP = in.word();
  current.ACCA.all = in.byte();
  current.ACCB.all = in.byte();
  current.INX = in.word();
  current.INY = in.word();
  current.CCR.all = in.byte();
  const int steps = 1 + in.word() % 2000;
  // The image: the rest of the bytes at the PC, then a window of the
  // generator's bytes (made once), where the seed says; the register block
  // as reset unless the input says otherwise.
  const uint32_t seed = in.u32();
  const uint16_t pc = current.PC;
  uint8_t registers[REGISTER_COUNT];
  std::memcpy(registers, register_block(), sizeof registers);
  std::memcpy(emul_ptr, random_bytes + (seed >> 8) % 0x10000, 0x10000);
  if (!random_registers_block) std::memcpy(register_block(), registers, sizeof registers);
  const std::string code = in.rest();
  const size_t length = std::min<size_t>(code.size(), 0x10000);
  const size_t first = std::min<size_t>(length, 0x10000 - pc);  // up to $FFFF, the rest from $0000
  std::memcpy(emul_ptr + pc, code.data(), first);
  std::memcpy(emul_ptr, code.data() + first, length - first);

  // The opcodes whose text this input has had checked.
  uint8_t disassembled[4][256 / 8] = {};
  for (int step = 0; step < steps; ++step) {
    const uint16_t at = current.PC;
    uint8_t page = 0, opcode = emul_ptr[at];
    if (opcode == 0x18 || opcode == 0x1A || opcode == 0xCD) {
      page = opcode;
      opcode = emul_ptr[static_cast<uint16_t>(at + 1)];
    }
    const MapRow& row = rows[page_index(page)][opcode];
    const bool halted = halt.stop_processing_flag || halt.waiting_for_interrupt;
    const bool resetting = interrupt_flags.reset;
    const uint32_t cycles = current.CYCLES;
      events.interrupt_occurred = FALSE;

    dispatch.instruct_flag = EXECUTE;
    dispatch.instruct_mem = at;
    call_instruction();

    // The crystal's rule (core/crystal.h) worked out here, untraced.
    const uint32_t expected_us = cycles_to_us_by(us_multipliers[c.crystal - 1], current.CYCLES);
    FUZZ_CHECK(current.us == expected_us, "us %u at %u cycles, the rule says %u", current.us, current.CYCLES,
               expected_us);
    if (row.defined && !halted && !resetting && !events.interrupt_occurred && !halt.stop_processing_flag &&
        !halt.waiting_for_interrupt) {
      FUZZ_CHECK(current.CYCLES - cycles == row.cycles, "page $%02X opcode $%02X at $%04X: %u cycles, the map says %u",
                 page, opcode, at, current.CYCLES - cycles, row.cycles);
      if (!row.flow)
        FUZZ_CHECK(current.PC == static_cast<uint16_t>(at + row.bytes),
                   "page $%02X opcode $%02X at $%04X: PC $%04X, the map says %u bytes", page, opcode, at, current.PC,
                   row.bytes);
    }

    // The text of whatever is at the PC now fits its line: checked for the
    // first instruction of each opcode the input comes to, wherever reading
    // the bytes acts on the register block (the reads of the disassembly
    // have their effects there, as they have when the code window follows
    // a step), and after the last step. Elsewhere the text depends on the
    // bytes and the address alone, and other inputs give the opcode other
    // operands and addresses.
    const uint16_t next = current.PC;
    uint8_t next_page = 0, next_opcode = emul_ptr[next];
    if (next_opcode == 0x18 || next_opcode == 0x1A || next_opcode == 0xCD) {
      next_page = next_opcode;
      next_opcode = emul_ptr[static_cast<uint16_t>(next + 1)];
    }
    uint8_t& seen = disassembled[page_index(next_page)][next_opcode >> 3];
    const uint8_t bit = static_cast<uint8_t>(1u << (next_opcode & 7));
    const bool near_registers = static_cast<uint16_t>(next - (REGISTER_BLOCK - 4)) < REGISTER_COUNT + 4;
    if (!(seen & bit) || near_registers || step == steps - 1) {
      seen = static_cast<uint8_t>(seen | bit);
      disassemble_into(next, 0);
      FUZZ_CHECK(strnlen(code_buffer.code_array[0], CODE_LINE_SIZE) < CODE_LINE_SIZE,
                 "a disassembly line without its end");
    }
    if (trace) {
      trace->add(uint64_t{current.PC} << 48 | uint64_t{current.SP} << 32 | uint64_t{current.INX} << 16 | current.INY);
      trace->add(uint64_t{current.CYCLES} << 32 | current.us);
      trace->add(uint64_t{current.ACCA.all} << 24 | uint64_t{current.ACCB.all} << 16 | uint64_t{current.CCR.all} << 8 |
                 uint64_t{halt.stop_processing_flag} << 2 | uint64_t{halt.waiting_for_interrupt} << 1 |
                 interrupt_flags.reset);
      for (int i = 0; i < REGISTER_COUNT; ++i) trace->add(register_block()[i]);
    }
  }
  if (trace) {
    for (uint32_t a = 0; a < 0x10000; a += 8) {
      uint64_t w;
      std::memcpy(&w, emul_ptr + a, 8);
      trace->add(w);
    }
  }
}

// For every chip, mode and crystal, with and without the input's register
// block: an input run after the full reset and run again after the quick
// one, with another input on another chip, mode or crystal run between (so
// that nothing is left as it was by chance), passes through the same states
// step by step.
FUZZ_UNTRACED void check_quick_reset() {
  uint32_t seed = 7;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<uint8_t>(seed >> 23);
  };
  for (int i = 0; i < 2 * CONFIGS; ++i) {
    const int c = i % CONFIGS;
    uint8_t input[64], other[64];
    for (auto& b : input) b = next();
    for (auto& b : other) b = next();
    input[0] = static_cast<uint8_t>(c / 9);
    input[1] = static_cast<uint8_t>(c / 3 % 3);
    input[2] = static_cast<uint8_t>(c % 3);
    input[3] = static_cast<uint8_t>(i / CONFIGS);
    input[15] = 0x01;  // 301 steps
    input[16] = 0x2C;
    other[15] = 0x03;  // 1001
    other[16] = 0xE8;
    Trace full, quick;
    const int d = (c + 1 + i % (CONFIGS - 1)) % CONFIGS;  // another chip, mode or crystal
    other[0] = static_cast<uint8_t>(d / 9);
    other[1] = static_cast<uint8_t>(d / 3 % 3);
    other[2] = static_cast<uint8_t>(d % 3);
    run_input(input, sizeof input, full_reset, &full);
    run_input(other, sizeof other, full_reset, nullptr);
    run_input(input, sizeof input, quick_reset, &quick);
    if (full.h != quick.h) {
      std::fprintf(stderr, "fuzz_cpu: chip %d mode %d crystal %d: a run after the quick reset is not the run after "
                   "the full one\n", c / 9 + 1, c / 3 % 3 + 1, c % 3 + 1);
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  read_map();
  make_random_bytes();
  keep_reset_state();
  check_quick_reset();
  return 0;
}

extern "C" FUZZ_UNTRACED int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  run_input(data, size, quick_reset, nullptr);
  return 0;
}
