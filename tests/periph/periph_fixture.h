// Shared fixture of the peripheral tests: register access by offset, distinct
// vectors, and a stand-in instruction that only adds a chosen number of
// cycles, so that time can be advanced through the dispatcher in steps of any
// size.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>

#include "core/cpu.h"
#include "memory/access.h"
#include "memory/memory.h"
#include "periph/interrupts.h"
#include "periph/timer.h"
#include "tests/support/machine.h"

namespace periph_test {

enum : uint16_t {
  PORTA = 0x00, CFORC = 0x0B, OC1M = 0x0C, OC1D = 0x0D, TCNT = 0x0E, TIC1 = 0x10, TIC2 = 0x12,
  TIC3 = 0x14, TOC1 = 0x16, TOC2 = 0x18, TOC3 = 0x1A, TOC4 = 0x1C, TI4O5 = 0x1E, TCTL1 = 0x20,
  TCTL2 = 0x21, TMSK1 = 0x22, TFLG1 = 0x23, TMSK2 = 0x24, TFLG2 = 0x25, PACTL = 0x26,
  PACNT = 0x27, HPRIO = 0x3C, CONFIG = 0x3F
};

// The address the stand-in instruction is executed from.
constexpr uint16_t STEP_AT = 0x0180;

inline uint32_t step_cycles = 0;
inline void add_step_cycles() { current.CYCLES += step_cycles; }

class PeriphTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    instructions[0x00] = add_step_cycles;  // opcode $00 has no instruction of its own
  }

  static uint8_t& reg(uint16_t offset) { return emul_ptr[0x1000 + offset]; }
  static uint16_t reg_word(uint16_t offset) {
    return static_cast<uint16_t>(reg(offset) << 8 | reg(static_cast<uint16_t>(offset + 1)));
  }
  static void set_reg_word(uint16_t offset, uint16_t value) {
    reg(offset) = static_cast<uint8_t>(value >> 8);
    reg(static_cast<uint16_t>(offset + 1)) = static_cast<uint8_t>(value);
  }

  // One executed step of `cycles` cycles through the dispatcher: time, every
  // peripheral update and the interrupts, in their order.
  static void step(uint32_t cycles) {
    step_cycles = cycles;
    emul_ptr[STEP_AT] = 0x00;
    dispatch.instruct_flag = EXECUTE;
    dispatch.instruct_mem = STEP_AT;
    call_instruction();
  }
};

}  // namespace periph_test
