// Interrupts, traps and reset of the simulated chip, and the WAI/STOP run
// states.
#pragma once
#include <cstdint>

#include "core/types.h"

// Pending internal interrupt sources, one bit each from bit 0 up.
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
extern uint8_t waiting_for_interrupt;  // set by WAI
extern uint8_t stop_processing_flag;   // set by STOP with S clear
extern BOOLEAN interrupt_occurred;     // raised when registers are stacked

// One decision per executed step: reset, trap or interrupt.
void interrupts();
// Pushes the nine-byte frame through memwrite.
void stack_cpu_registers();
// The register reset of the processor and the register block.
void set_register_defaults();
// Start-up clearing of the interrupt and timing bookkeeping.
void interrupt_defaults();
