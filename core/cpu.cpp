#include "core/cpu.h"

#include <bit>
#include <cstring>

#include "core/crystal.h"
#include "memory/memory.h"
#include "periph/interrupts.h"
#include "periph/ports.h"
#include "periph/sci.h"
#include "periph/timer.h"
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

// Exact integer arithmetic (core/crystal.h): for every 32-bit count the
// truncated product equals the one formed in double precision from 1, 0.5 or
// 0.477.
uint32_t cycles_to_us(uint32_t cycles, uint8_t crystal_freq, uint32_t previous) {
  const unsigned row = crystal_freq - 1u;
  if (row >= 3) [[unlikely]] return previous;
  return cycles_to_us_by(us_multipliers[row], cycles);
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

// What follows an executed instruction: time, the peripherals unless the
// processor is stopped, and the interrupts. The checks are inline (timer.h,
// interrupts.h); a function that has nothing to do costs a comparison or two.
[[gnu::always_inline]] inline void after_execute() {
  if (interrupt_flags.reset) [[unlikely]] {
    interrupts();
    return;
  }
  current.us = cycles_to_us(current.CYCLES, simulation.crystal_freq, current.us);
  // Every check below is laid out so that a step with nothing to do runs
  // straight through: few taken branches between two dispatches keep the
  // dispatcher's indirect call easy to predict.
  if (stop_processing_flag == 0) [[likely]] {
    const uint64_t now_us = peripheral_us();
    update_TCNT_at(now_us);
    output_compares();
    if (timed_port_links_active) [[unlikely]] porta_update();
    input_captures();
    if (timed_port_links_active) [[unlikely]] {
      portb_update();
      portc_update();
      portd_update();
      porte_update();
    }
    pulse_accumulator();
    real_time_interrupt_at(now_us);
    if (sci_active) [[unlikely]] sci_update();
  }
  interrupts();
}

}  // namespace

void call_instruction() {
  if (instruct_flag == EXECUTE) [[likely]] {
    const bool reset = (std::bit_cast<uint16_t>(interrupt_flags) & RESET_INTERRUPT) != 0;
    if (!(reset | stop_processing_flag | waiting_for_interrupt)) [[likely]] {
      dispatch();
      if (instruct_flag == EXECUTE) [[likely]] after_execute();
      return;
    }
    // A step that does not run the instruction (reset pending, stopped,
    // waiting). The E clock keeps running while WAI waits: each waiting step
    // is one cycle, so the timer goes on and can raise the interrupt that
    // ends the wait. (STOP halts the clock; a pending reset runs nothing.)
    if (waiting_for_interrupt != 0 && stop_processing_flag == 0 && !reset) ++current.CYCLES;
    after_execute();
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
