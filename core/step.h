// One executed step, inline for the loops that run many (the run loops of
// the code window and of zorbu-run): the dispatch, the peripheral clock's
// comparison and the interrupts. call_instruction() does exactly this in
// execute mode.
#pragma once
#include <bit>

#include "core/cpu.h"
#include "memory/memory.h"
#include "memory/warnings.h"
#include "periph/clock.h"
#include "periph/interrupts.h"
#include "periph/sci.h"

// The handler of the instruction at instruct_mem, through its prefix table:
// one table lookup, at most one prefix byte read first. `at` is
// instruct_mem, which a caller that has just set it passes on, so that the
// opcode is read without waiting for the store.
[[gnu::always_inline]] inline void dispatch_instruction(uint16_t at = dispatch.instruct_mem) {
  const uint8_t opcode = emul_ptr[at];
  switch (opcode) {
    case 0x18:
      ++dispatch.instruct_mem;
      instructions_18[emul_ptr[dispatch.instruct_mem]]();
      break;
    case 0x1A: {
      ++dispatch.instruct_mem;
      const uint8_t op = emul_ptr[dispatch.instruct_mem];
      (op < 0xF0 ? instructions_1A[op] : unknown)();
      break;
    }
    case 0xCD: {
      ++dispatch.instruct_mem;
      const uint8_t op = emul_ptr[dispatch.instruct_mem];
      (op < 0xF0 ? instructions_CD[op] : unknown)();
      break;
    }
    default:
      // Four call sites, by the opcode's two low bits. The processor
      // predicts an indirect call from the call's address and the branches
      // taken before it; with one site for every opcode, two handlers whose
      // paths take the same branches (DEX and BNE in a busy loop) look alike
      // to it, and it mispredicts the next handler every other step, which
      // more than doubles the time of a step. (The empty statements keep the
      // compiler from merging the sites into one; if-else, not a switch,
      // which would become one more indirect jump.)
      if (opcode & 1) {
        if (opcode & 2) {
          asm volatile("# opcodes %11");
          instructions[opcode]();
        } else {
          asm volatile("# opcodes %01");
          instructions[opcode]();
        }
      } else {
        if (opcode & 2) {
          asm volatile("# opcodes %10");
          instructions[opcode]();
        } else {
          asm volatile("# opcodes %00");
          instructions[opcode]();
        }
      }
      break;
  }
}

// Where the dispatcher leaves instruct_mem for the instruction at `address`:
// on the opcode, past a prefix.
inline uint16_t opcode_address(uint16_t address) {
  const uint8_t first = emul_ptr[address];
  return static_cast<uint16_t>(address + (first == 0x18 || first == 0x1A || first == 0xCD ? 1 : 0));
}

// Whether the bytes at `address` are no instruction: their opcode, after a
// prefix, has none.
inline bool unknown_opcode_at(uint16_t address) {
  const uint8_t first = emul_ptr[address];
  const uint8_t second = emul_ptr[static_cast<uint16_t>(address + 1)];
  switch (first) {
    case 0x18: return instructions_18[second] == unknown;
    case 0x1A: return second >= 0xF0 || instructions_1A[second] == unknown;
    case 0xCD: return second >= 0xF0 || instructions_CD[second] == unknown;
    default: return instructions[first] == unknown;
  }
}

// A step that does not run the instruction: a reset pending, the processor
// stopped or waiting.
[[gnu::noinline]] void halted_step();
// A step whose handler changed the dispatcher's mode: no update, no
// interrupts.
[[gnu::noinline]] void mode_changed_step(uint32_t cycles_before);

// What follows the handler in every executed step: the time and the
// peripherals (one comparison unless something is due), the SCI, then the
// interrupts. False when the handler changed the dispatcher's mode (then
// nothing else).
[[gnu::always_inline]] inline bool finish_step(uint32_t before) {
  if (dispatch.instruct_flag != EXECUTE) [[unlikely]] {
    mode_changed_step(before);
    return false;
  }
  if (peripherals_due()) [[unlikely]] peripherals_update(before);
  if (sci_active) [[unlikely]] sci_update();
  interrupts_after_step();
  return true;
}

// Whether the next step would not run its instruction: a reset pending, the
// processor stopped or waiting.
inline bool step_halted() {
  const bool reset = (std::bit_cast<uint16_t>(interrupt_flags) & RESET_INTERRUPT) != 0;
  return reset | halt.stop_processing_flag | halt.waiting_for_interrupt;
}

// The step in execute mode (instruct_flag = EXECUTE, instruct_mem = `at`).
inline void execute_instruction(uint16_t at = dispatch.instruct_mem) {
  if (!step_halted()) [[likely]] {
    const uint32_t before = current.CYCLES;
    dispatch_instruction(at);
    finish_step(before);
    return;
  }
  halted_step();
}

// Where a run keeps the step in progress, for its warnings: the step's
// address and its cycles at its start. A stretch writes them whenever
// anything but its own steps may look (a register access, a warning, a call
// through a table, the end).
struct StepStart {
  uint16_t pc = 0;
  uint32_t cycles = 0;
};
extern StepStart step_start;

// Nonzero where a stretch ends before the instruction at the address, as the
// run that calls it fills it (the run's stop addresses, its breakpoints, the
// lines it must list). Fixed in place, like step_start, so that the steps
// of a stretch find both at constant addresses.
extern uint8_t run_stops[0x10000];

// A stretch of steps for a run loop: the run's own checks between its steps
// held in one place, so that the steps of a loop that nothing interrupts go
// one after another.
struct Stretch {
  uint64_t max_steps;   // at least one
  uint32_t max_cycles;  // ends before a step once this many cycles are counted (at most 2^31)
  // For a run that keeps a listing: called where run_stops would end the
  // stretch before a step (not after its last step), with the new PC; true
  // lets the stretch go on there. (The last step of a stretch is the run's
  // to list, whatever this said.) It may look at the image and the
  // listing, not at the registers or the step's start.
  bool (*listed)(uint16_t pc) = nullptr;
  // The event flags that also end the stretch after a step that raises
  // one of them (those the run stops on); none: the flags are the run's
  // to look at when the stretch ends.
  EVENT_FLAGS end_events{};
};
struct StretchDone {
  uint64_t steps = 0;
  uint32_t cycles = 0;  // counted by the steps
};

// Up to s.max_steps steps, each exactly what execute_instruction does in
// execute mode (instruct_mem set to the PC first), for as long as nothing
// needs the run's own attention: it ends before an instruction marked in
// run_stops (unless `listed` lets it go on), once the cycles are counted,
// after a step that halts the processor, leaves a reset pending, starts the
// SCI, changes the dispatcher's mode or raises ATTENTION_RUN (or one of
// `end_events`). It takes no step when the
// processor is halted, a reset is pending, the SCI runs or the mode is not
// EXECUTE: the run then steps as ever. The run's checks after a step are
// owed only to the last step of a stretch. The handlers of the standard
// tables run inline, on a copy of the registers every step changes (which
// `current` gets back before anything else runs); any other handler a
// table holds is called.
StretchDone execute_stretch(const Stretch& s);
