#include "core/cpu.h"

#include <bit>
#include <cstring>

#include "core/crystal.h"
#include "memory/memory.h"
#include "periph/clock.h"
#include "periph/interrupts.h"
#include "sim/code_buffer.h"

CURRENT current;
uint8_t instruct_flag = 0;
uint16_t instruct_mem = 0;
uint16_t instruct_loc = 0;

HANDLER instructions[256];
HANDLER instructions_18[256];
HANDLER instructions_1A[240];
HANDLER instructions_CD[240];

void insetup() {
  for (auto& h : instructions) h = unknown;
  for (auto& h : instructions_18) h = unknown;
  for (auto& h : instructions_1A) h = unknown;
  for (auto& h : instructions_CD) h = unknown;
  install_instruction_handlers();
}

// Exact integer arithmetic: for every 32-bit count the truncated product
// equals the one formed in double precision from 1, 0.5 or 0.477 (the
// relative error of the double 0.477, below 2^-54, never carries a product
// across a whole microsecond).
uint32_t cycles_to_us(uint32_t cycles, uint8_t crystal_freq, uint32_t previous) {
  switch (crystal_freq) {
    case 1: return cycles_to_us_at<1>(cycles);
    case 2: return cycles_to_us_at<2>(cycles);
    case 3: return cycles_to_us_at<3>(cycles);
    default: return previous;
  }
}

namespace {

// The handler of the instruction at instruct_mem, through its prefix table.
inline void dispatch() {
  const uint8_t opcode = emul_ptr[instruct_mem];
  switch (opcode) {
    case 0x18:
      ++instruct_mem;
      instructions_18[emul_ptr[instruct_mem]]();
      break;
    case 0x1A: {
      ++instruct_mem;
      const uint8_t op = emul_ptr[instruct_mem];
      (op < 0xF0 ? instructions_1A[op] : unknown)();
      break;
    }
    case 0xCD: {
      ++instruct_mem;
      const uint8_t op = emul_ptr[instruct_mem];
      (op < 0xF0 ? instructions_CD[op] : unknown)();
      break;
    }
    default:
      instructions[opcode]();
      break;
  }
}

}  // namespace

// A step that does not run the instruction: a reset pending, the processor
// stopped or waiting.
[[gnu::noinline]] static void halted_step() {
  if (interrupt_flags.reset) {
    interrupts();  // performs the reset; time and the peripherals stand still
    return;
  }
  if (stop_processing_flag != 0) {
    // STOP halts the clock: nothing but the interrupts.
    current.us = cycles_to_us(current.CYCLES, simulation.crystal_freq, current.us);
    interrupts();
    return;
  }
  // The E clock keeps running while WAI waits: each waiting step is one
  // cycle, so the timer goes on and can raise the interrupt that ends the
  // wait.
  const uint32_t before = current.CYCLES;
  ++current.CYCLES;
  if (peripherals_due()) peripherals_update(before);
  interrupts();
}

void call_instruction() {
  if (instruct_flag == EXECUTE) [[likely]] {
    const bool reset = (std::bit_cast<uint16_t>(interrupt_flags) & RESET_INTERRUPT) != 0;
    if (!(reset | stop_processing_flag | waiting_for_interrupt)) [[likely]] {
      const uint32_t before = current.CYCLES;
      dispatch();
      if (instruct_flag != EXECUTE) [[unlikely]] {
        // The handler changed the mode: no update, no interrupts.
        peripherals_skipped(before);
        return;
      }
      // Time and the peripherals (the peripheral clock's one comparison
      // unless something is due), then the interrupts.
      if (peripherals_due()) [[unlikely]] peripherals_update(before);
      interrupts();
      return;
    }
    halted_step();
    return;
  }
  // Disassembly, whatever state the processor is in, or a mode in which the
  // handlers do nothing.
  if (instruct_flag == DISASSEMBLE && instruct_loc < CODE_LINES) code_map[instruct_loc] = instruct_mem;
  dispatch();
}

void unknown() {
  if (instruct_flag == DISASSEMBLE) {
    std::strcpy(code_array[instruct_loc], "??? UNKNOWN OPCODE ???");
  } else if (instruct_flag == EXECUTE) {
    interrupt_flags.illegal_opcode_trap = 1;
    current.CYCLES += 1;
  }
}
