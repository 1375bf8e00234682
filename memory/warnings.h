// The one way the core, the memory path and the peripherals reach the user:
// a warning code (1 to 15). The interactive program installs the warning box;
// the headless runner and the tests install their own handler.
#pragma once
#include <cstdint>

#include "core/types.h"

// The warning codes; the warning box has a text for each (machine/warning_texts.h).
// 3 is not used.
enum WARNING_CODE : uint8_t {
  WARN_NONE = 0,            // a register that raises none
  WARN_NO_MEMORY = 1,       // a read where there is no memory ("Assuming 0")
  WARN_WRITE_REFUSED = 2,   // a write to ROM, to no memory or to a read-only register
  WARN_AD = 4,              // the A/D subsystem
  WARN_SCI = 5,             // the SCI registers while the SCI is off
  WARN_SPI = 6,             // the SPI subsystem
  WARN_PPROG = 7,           // programming EEPROM
  WARN_BPROT = 8,
  WARN_EPROG = 9,
  WARN_OPTION = 10,
  WARN_COPRST = 11,         // the COP system
  WARN_CONFIG = 12,
  WARN_HPRIO = 13,
  WARN_INIT = 14,
  WARN_PIOC = 15,           // the parallel I/O system
};

// What a step raised for the run that made it to look at: the run stops on
// them as the run options say, and clears them before its next step.
struct EVENT_FLAGS {
  BOOLEAN error_occurred = FALSE;      // raised by every error or warning
  BOOLEAN watch_modified = FALSE;      // raised by a write to a watched address
  BOOLEAN interrupt_occurred = FALSE;  // raised when registers are stacked
  BOOLEAN processor_halted = FALSE;    // raised by a step spent stopped (STOP) or waiting (WAI)
};
extern EVENT_FLAGS events;

// Whether any of the flags of `f` is set, in one test.
inline bool any_event_flag(const EVENT_FLAGS& f) {
  uint64_t all;
  static_assert(sizeof all == sizeof f);
  __builtin_memcpy(&all, &f, sizeof all);
  return all != 0;
}
// Whether any of the flags is raised.
inline bool any_event_raised() { return any_event_flag(events); }

// Whether any of the flags raised is one of those set in `which`.
inline bool event_raised_of(const EVENT_FLAGS& which) {
  return (events.error_occurred && which.error_occurred) || (events.watch_modified && which.watch_modified) ||
         (events.interrupt_occurred && which.interrupt_occurred) || (events.processor_halted && which.processor_halted);
}

// Nonzero once a step has done something a run must look at after it.
// ATTENTION_STEP: the checks after the step (the peripherals, the
// interrupts, the halt states) must run: an access outside plain memory
// (the register block but for a register read as a plain byte, no memory, a
// refused or watched write), an interrupt
// looked at, a handler that may clear I or halt (CLI, TAP, RTI, SWI, WAI,
// STOP). ATTENTION_RUN: the run itself must look: a warning, an output
// that cannot be written, a handler called through a replaced table entry,
// a trap. Runs of plain steps
// (execute_stretch, core/step.h) clear it, skip the checks after a step
// that leaves it clear, and end after a step that raises ATTENTION_RUN.
constexpr uint8_t ATTENTION_STEP = 1;
constexpr uint8_t ATTENTION_RUN = 2;
extern uint8_t run_attention;
// The cycle count from which the steps of a stretch owe the checks after
// them (the stretch's quiet end, as an unsigned CYCLES never past
// 2^32 - 64, so that no step that reaches it wraps; 0 near the wrap).
// Asking for attention sets it to 0: the step that asked is checked,
// whatever its cycles. The stretch then needs one comparison after a step
// instead of two.
extern uint32_t quiet_until;
// Asks for the checks after the step (ATTENTION_STEP) or for the run's own
// look (ATTENTION_RUN).
inline void ask_attention(uint8_t bits) {
  run_attention |= bits;
  quiet_until = 0;
}

// What the flags were raised for, the last time each was: kept for the run
// that stops on them to say why. Nothing clears them; a flag tells whether
// its detail is this step's.
struct EVENT_DETAILS {
  uint16_t watch_address = 0;     // the watched address written
  uint16_t interrupt_vector = 0;  // the vector of the source taken ($FFF2 IRQ ... $FFF6 SWI)
  int warning_code = 0;
  int warning_address = -1;       // the address of the access that raised it; -1 none
};
extern EVENT_DETAILS event_details;

typedef void (*WARNING_HANDLER)(int code);

// Installs the handler; nullptr restores the default, which only raises
// error_occurred.
void set_warning_handler(WARNING_HANDLER handler);

// Raises warning `code` through the installed handler, for an access to
// `address` (-1: not an access to memory); the handler finds both in
// event_details.
void raise_warning(int code, int address = -1);

// Ends the program: runs the installed cleanup (the console restores the
// terminal), writes "FATAL ERROR: code %d\n" to standard error, exits with 1.
[[noreturn]] void fatal_error(int code);
void set_fatal_cleanup(void (*cleanup)());
// Runs the installed cleanup now, for a program that ends in its own words.
void run_fatal_cleanup();
