// The processor on a random image with random registers, on every chip,
// mode and crystal, for a bounded number of steps. Invariants, from
// Motorola's opcode map (tests/core/data/hc11_opcode_map.txt: bytes and
// cycles of every defined opcode): a step that executes a defined
// instruction, with no interrupt or reset taken in it, adds the map's cycle
// count; one that is no branch, jump, return, trap or halt also moves the PC
// on by the map's length; us always follows the cycle count by the crystal's
// rule; and the disassembly of any bytes fits the code window's line.
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/cpu.h"
#include "fuzz/fuzz_support.h"
#include "memory/memory.h"
#include "periph/interrupts.h"
#include "machine/code_buffer.h"
#include "machine/s19_loader.h"
#include "machine/startup.h"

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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  read_map();
  make_random_bytes();
  return 0;
}

extern "C" FUZZ_UNTRACED int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzBytes in(data, size);
  reset_machine_records();
  simulation.chip = static_cast<uint8_t>(1 + in.byte() % 8);
  simulation.mode = static_cast<uint8_t>(1 + in.byte() % 3);
  simulation.crystal_freq = static_cast<uint8_t>(1 + in.byte() % 3);
  const bool random_registers_block = in.byte() & 1;
  build_machine();
  reset_for_load();
  current.PC = in.word();
  current.SP = in.word();
  current.ACCA.all = in.byte();
  current.ACCB.all = in.byte();
  current.INX = in.word();
  current.INY = in.word();
  current.CCR.all = in.byte();
  const int steps = 1 + in.word() % 2000;
  // The image: the rest of the bytes at the PC, then a generator's bytes.
  const uint32_t seed = in.u32();
  const uint16_t pc = current.PC;
  const std::string code = in.rest();
  // A window of the generator's bytes (made once), where the seed says.
  uint8_t registers[0x40];
  std::memcpy(registers, emul_ptr + 0x1000, sizeof registers);
  std::memcpy(emul_ptr, random_bytes + (seed >> 8) % 0x10000, 0x10000);
  if (!random_registers_block) std::memcpy(emul_ptr + 0x1000, registers, sizeof registers);  // the register block as reset
  for (size_t i = 0; i < code.size() && i < 0x10000; ++i) emul_ptr[static_cast<uint16_t>(pc + i)] = static_cast<uint8_t>(code[i]);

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
    const uint32_t us = current.us;
    events.interrupt_occurred = FALSE;

    dispatch.instruct_flag = EXECUTE;
    dispatch.instruct_mem = at;
    call_instruction();

    FUZZ_CHECK(current.us == cycles_to_us(current.CYCLES, simulation.crystal_freq, us), "us %u at %u cycles",
               current.us, current.CYCLES);
    if (row.defined && !halted && !resetting && !events.interrupt_occurred && !halt.stop_processing_flag &&
        !halt.waiting_for_interrupt) {
      FUZZ_CHECK(current.CYCLES - cycles == row.cycles, "page $%02X opcode $%02X at $%04X: %u cycles, the map says %u",
                 page, opcode, at, current.CYCLES - cycles, row.cycles);
      if (!row.flow)
        FUZZ_CHECK(current.PC == static_cast<uint16_t>(at + row.bytes),
                   "page $%02X opcode $%02X at $%04X: PC $%04X, the map says %u bytes", page, opcode, at, current.PC,
                   row.bytes);
    }

    // The text of whatever is at the PC now fits its line.
    disassemble_into(current.PC, 0);
    FUZZ_CHECK(strnlen(code_buffer.code_array[0], CODE_LINE_SIZE) < CODE_LINE_SIZE, "a disassembly line without its end");
  }
  return 0;
}
