// Interrupts, traps and reset of the simulated chip, and the WAI/STOP run
// states.
#pragma once
#include <bit>
#include <cstdint>

#include "core/cpu.h"
#include "core/types.h"
#include "memory/memory.h"
#include "memory/registers.h"
#include "memory/warnings.h"

// Pending internal interrupt sources, one bit each from bit 0 up.
// SCI_serial_system is the SCI's interrupt request while the SCI is on
// (periph/sci.h keeps it); it stays set while the request lasts.
struct INTERRUPT_FLAGS {
  uint16_t SCI_serial_system : 1;
  uint16_t SPI_serial_transfer_complete : 1;
  uint16_t irq : 1;
  uint16_t xirq : 1;
  uint16_t software_interrupt : 1;
  uint16_t illegal_opcode_trap : 1;
  uint16_t cop_failure : 1;
  uint16_t clock_monitor_fail : 1;
  uint16_t reset : 1;
  uint16_t unused : 7;
};

extern INTERRUPT_FLAGS interrupt_flags;
// The WAI and STOP states of the processor.
struct HALT_STATES {
  uint8_t waiting_for_interrupt = 0;  // set by WAI
  uint8_t stop_processing_flag = 0;   // set by STOP with S clear
};
extern HALT_STATES halt;

// One decision per executed step: reset, trap or interrupt. Inline below:
// the common step, with nothing that could be taken, costs a few tests.
inline void interrupts();
// Pushes the nine-byte frame through memwrite.
void stack_cpu_registers();
// The register reset of the processor and the register block.
void set_register_defaults();
// Start-up clearing of the interrupt and timing bookkeeping.
void interrupt_defaults();
// No source pending, not waiting, not stopped: the processor that a newly
// loaded program starts on.
void clear_processor_states();
// Where the vector for `vector` ($FFFE, $FFF2 ...) is read with HPRIO holding
// `hprio`: the bootstrap table lies $4000 lower while RBOOT is set in
// bootstrap mode.
uint16_t vector_address(uint16_t vector, uint8_t hprio);

// The source a vector serves, by its normal address: "RTI", "SWI", "IRQ" ...
// ("interrupt" for an address that is no vector).
const char* interrupt_source_name(uint16_t vector);
// The vector of the software interrupt, at its normal address.
constexpr uint16_t SWI_VECTOR = 0xFFF6;
// Whether an interrupt source inside the chip could still end a WAI: the I
// bit is clear and a timer or pulse-accumulator interrupt is enabled, or the
// SCI's interrupt is enabled with something still to come.
bool internal_source_can_end_wait();
// The decision itself, once interrupts() has found something that may be
// taken; out of line even under link-time optimisation.
[[gnu::noinline]] void interrupts_work();

// The bits of interrupt_flags viewed as one word (the fields from bit 0 up),
// and groups of them, for testing the flags at once. Written out rather than
// computed by a constexpr bit_cast of the bit-field record, which not every
// compiler accepts (clang 14 does not); the periph tests hold each against
// the record's own layout.
enum : uint16_t {
  SCI_INTERRUPT_BIT = 1u << 0,
  SPI_INTERRUPT_BIT = 1u << 1,
  IRQ_INTERRUPT_BIT = 1u << 2,
  XIRQ_INTERRUPT_BIT = 1u << 3,
  SWI_INTERRUPT_BIT = 1u << 4,
  ILLEGAL_OPCODE_INTERRUPT_BIT = 1u << 5,
  COP_INTERRUPT_BIT = 1u << 6,
  CLOCK_MONITOR_INTERRUPT_BIT = 1u << 7,
  RESET_INTERRUPT_BIT = 1u << 8,
};
constexpr uint16_t UNMASKABLE_INTERRUPTS =
    XIRQ_INTERRUPT_BIT | SWI_INTERRUPT_BIT | ILLEGAL_OPCODE_INTERRUPT_BIT | RESET_INTERRUPT_BIT;
constexpr uint16_t RESET_INTERRUPT = RESET_INTERRUPT_BIT;
// The maskable sources that are flags of their own, not timer register bits.
constexpr uint16_t FLAGGED_MASKABLE_INTERRUPTS = IRQ_INTERRUPT_BIT | SPI_INTERRUPT_BIT | SCI_INTERRUPT_BIT;
static_assert(sizeof(INTERRUPT_FLAGS) == sizeof(uint16_t));

// The timer system's maskable sources, flagged and enabled, as the registers
// were when refresh_timer_interrupts() last looked: nonzero when one may be
// pending. The step refreshes it wherever a flag or a mask can change (after
// every update of the peripherals, after every write to the register block,
// in every halted step), so that the check after a step need not read the
// four registers.
extern uint8_t timer_interrupts;
inline void refresh_timer_interrupts() {
  const uint8_t* r = register_block();
  timer_interrupts = static_cast<uint8_t>((r[TFLG1] & r[TMSK1]) | (r[TFLG2] & r[TMSK2] & TMSK2_FLAG_ENABLES));
}

// interrupts() at the end of a step, with the registers seen through
// timer_interrupts.
inline void interrupts_after_step() {
  const uint16_t f = std::bit_cast<uint16_t>(interrupt_flags);
  if (!(f & UNMASKABLE_INTERRUPTS)) {
    if (current.CCR.I) return;
    if (!(f & FLAGGED_MASKABLE_INTERRUPTS) && timer_interrupts == 0) return;
  }
  interrupts_work();
}

// Returns at once when nothing unmaskable is pending and either I is set or
// no maskable source is both flagged and enabled.
inline void interrupts() {
  const uint16_t f = std::bit_cast<uint16_t>(interrupt_flags);
  if (!(f & UNMASKABLE_INTERRUPTS)) {
    if (current.CCR.I) return;
    const uint8_t* r = register_block();
    if (!(f & FLAGGED_MASKABLE_INTERRUPTS) && !(r[TFLG1] & r[TMSK1]) && !(r[TFLG2] & r[TMSK2] & TMSK2_FLAG_ENABLES))
      [[likely]] return;
  }
  interrupts_work();
}
