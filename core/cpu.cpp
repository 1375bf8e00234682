#include "core/cpu.h"

#include <bit>
#include <cstring>

#include "core/crystal.h"
#include "memory/memory.h"
#include "memory/warnings.h"
#include "core/step.h"
#include "periph/clock.h"
#include "periph/interrupts.h"
#include "periph/sci.h"

CURRENT current;
DISPATCH dispatch;

uint32_t handler_tables_stamp = 0;
HANDLER_TABLE<256> instructions;
HANDLER_TABLE<256> instructions_18;
HANDLER_TABLE<240> instructions_1A;
HANDLER_TABLE<240> instructions_CD;

void insetup() {
  for (auto& h : instructions.entry) h = unknown;
  for (auto& h : instructions_18.entry) h = unknown;
  for (auto& h : instructions_1A.entry) h = unknown;
  for (auto& h : instructions_CD.entry) h = unknown;
  ++handler_tables_stamp;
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

void halted_step() {
  refresh_timer_interrupts();
  events.processor_halted = TRUE;
  if (interrupt_flags.reset) {
    interrupts();  // performs the reset; time and the peripherals stand still
    return;
  }
  if (halt.stop_processing_flag != 0) {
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
  if (sci_active) [[unlikely]] sci_update();
  interrupts();
}

void mode_changed_step(uint32_t cycles_before) { peripherals_skipped(cycles_before); }

void call_instruction() {
  if (dispatch.instruct_flag == EXECUTE) [[likely]] {
    execute_instruction();
    return;
  }
  // Disassembly, whatever state the processor is in, or a mode in which the
  // handlers do nothing.
  dispatch_instruction();
}

void unknown() {
  if (dispatch.instruct_flag == DISASSEMBLE) {
    if (dispatch.instruct_text) std::strcpy(dispatch.instruct_text, "??? UNKNOWN OPCODE ???");
  } else if (dispatch.instruct_flag == EXECUTE) {
    interrupt_flags.illegal_opcode_trap = 1;
    current.CYCLES += 1;
  }
}
