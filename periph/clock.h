// The chip's peripheral clock: one schedule for the timer, the output
// compares, the input captures, the pulse accumulator, the real-time
// interrupt and the timed port transfers.
//
// After every executed instruction the peripherals are updated in their fixed
// order (update_TCNT, output_compares, porta_update, input_captures,
// portb_update .. porte_update, pulse_accumulator, real_time_interrupt).
// Most of those updates change nothing but the free-running counter and the
// elapsed time, which are closed forms of the cycle count. So during a run
// (fastrun, zorbu-run) the clock keeps the cycle count at which the next
// update can do something visible anywhere on the chip:
//   - TCNT reaching a compare value that matters (its flag is clear, or it
//     drives a pin) or wrapping to $0000 (TOF),
//   - the next real-time interrupt,
//   - the next gated pulse-accumulator count,
//   - the next timed port transfer,
//   - and the 32-bit wrap of CYCLES itself;
// and the step does one comparison until then. Anything that changes what
// the schedule depends on finds the next event again: a write to the
// register block (other than the data of ports B, C and D); a "Verbose" input
// into PORTA, a STOP, a reset or a load make the next step an update step. Whatever reads a time-dependent
// value first brings the timer up to the present (peripherals_sync): a read
// of the register block, the screen, the end of a run. Between updates
// nothing moves but the counter, so bringing it forward by the closed form
// gives exactly the counts and times that updating after every step would
// have given.
//
// Outside a run (single steps, the tests) every step is an update step, so a
// register or a setting changed between two steps (by the screen, a dialog or
// a test) is seen on the next step as before, and the image is always up to
// date.
#pragma once
#include <array>
#include <cstdint>

#include "core/cpu.h"
#include "memory/registers.h"

struct PERIPHERAL_CLOCK {
  uint32_t from;    // CYCLES when the schedule was made
  uint32_t span;    // cycles from `from` to the first step that updates; 0: every step
  uint32_t synced;  // CYCLES of the last update or bringing forward
  bool scheduled;   // a run is in progress: steps before the next event do not update
  bool lazy;        // steps have passed without an update since `synced` and may be brought forward
  bool reschedule;  // this step wrote a register the next event depends on
};
extern PERIPHERAL_CLOCK peripheral_clock;

// The step's one comparison: whether the step that has just run must update
// the peripherals.
inline bool peripherals_due() {
  return static_cast<uint32_t>(current.CYCLES - peripheral_clock.from) >= peripheral_clock.span;
}

// The update of one executed step (the time, the peripherals unless the
// processor is stopped), `cycles_before` being CYCLES before the step; then
// the next event, during a run. The interrupts are the caller's.
[[gnu::noinline]] void peripherals_update(uint32_t cycles_before);
// A step that ran no update of its own although it executed (the handler
// changed the mode of the dispatcher): the timer is held where the last
// update left it.
void peripherals_skipped(uint32_t cycles_before);

// The next step updates, whatever the schedule says.
inline void peripherals_due_now() {
  peripheral_clock.from = current.CYCLES;
  peripheral_clock.span = 0;
}

// The registers whose value the next event depends on: PORTA (the input
// captures and the pulse accumulator's edges), CFORC, OC1M, TCNT, the compare
// registers TOC1 to TI4/O5, TCTL1, TFLG1 (a compare whose flag is set and
// drives no pin changes nothing), TMSK2 (the prescale), PACTL (the real-time
// rate, the pulse accumulator's modes, I4/O5). The others are only looked at
// when something happens (OC1D, TCTL2, PACNT), by the interrupts after every
// step (TMSK1, TFLG2), or not by the timer at all.
constexpr uint64_t register_bit(unsigned offset) { return uint64_t{1} << offset; }
constexpr uint64_t SCHEDULE_REGISTERS =
    register_bit(PORTA) | register_bit(CFORC) | register_bit(OC1M) | register_bit(TCNT) | register_bit(TCNT + 1) |
    register_bit(TOC1) | register_bit(TOC1 + 1) | register_bit(TOC2) | register_bit(TOC2 + 1) | register_bit(TOC3) |
    register_bit(TOC3 + 1) | register_bit(TOC4) | register_bit(TOC4 + 1) | register_bit(TI4O5) |
    register_bit(TI4O5 + 1) | register_bit(TCTL1) | register_bit(TFLG1) | register_bit(TMSK2) | register_bit(PACTL);
inline bool register_moves_schedule(uint8_t offset) { return offset < 64 && ((SCHEDULE_REGISTERS >> offset) & 1); }
// The pin actions of OC2..OC5 by TCTL1, each a mask of the pins (PA6..PA3,
// the channels' own TFLG1 bits) whose OMx:OLx pair is 01, 10 or 11.
struct PinActions {
  uint8_t toggled, cleared, set;
};
inline constexpr std::array<PinActions, 256> pin_actions_by_tctl1 = [] {
  std::array<PinActions, 256> table{};
  for (unsigned tctl1 = 0; tctl1 < 256; ++tctl1) {
    PinActions& a = table[tctl1];
    for (unsigned x = 2; x <= 5; ++x) {
      const uint8_t pin = static_cast<uint8_t>(0x80 >> (x - 1));
      const unsigned mode = (tctl1 >> (2 * (5 - x))) & 3;
      if (mode == 1) a.toggled |= pin;
      if (mode == 2) a.cleared |= pin;
      if (mode == 3) a.set |= pin;
    }
  }
  return table;
}();
// Whether clearing these compare flags of TFLG1 (`before` to `after`) can
// move the next event: only for a compare that drives no pin, which counts
// for the schedule while its flag is clear (one that drives a pin counts
// always; the capture flags never do).
inline bool compare_flags_cleared_matter(uint8_t before, uint8_t after, const uint8_t* r) {
  const uint8_t cleared = static_cast<uint8_t>(before & ~after & 0xF8);
  if (cleared == 0) return false;
  const PinActions& pins = pin_actions_by_tctl1[r[TCTL1]];
  uint8_t drives = static_cast<uint8_t>(pins.toggled | pins.cleared | pins.set);  // OC2..OC5
  if (r[OC1M] & 0xF8) drives |= 0x80;         // OC1
  if (r[PACTL] & PACTL_I4O5) drives |= 0x08;  // the fifth channel is IC4: no compare
  return (cleared & ~drives) != 0;
}

// A register the schedule depends on has been written: during a run the
// next event is found again at the end of the step, from the registers as
// they are then; otherwise the next step updates.
void peripherals_changed();
// The writes that need the timer brought to the present first: TMSK2 (the
// counts so far are at the old prescale), TCNT (counting goes on from the
// value written) and the port data registers (a "Verbose" line carries us).
constexpr uint64_t SYNC_BEFORE_WRITE = register_bit(TMSK2) | register_bit(TCNT) | register_bit(TCNT + 1) |
                                       register_bit(PORTA) | register_bit(PORTB) | register_bit(PORTC) |
                                       register_bit(PORTD);
inline bool write_needs_sync(uint8_t offset) { return offset < 64 && ((SYNC_BEFORE_WRITE >> offset) & 1); }

// Brings TCNT, us and the timer's bookkeeping to the present (CYCLES), as the
// updates of the steps since the last one would have left them. Cheap when
// there is nothing to bring.
inline void peripherals_sync();
[[gnu::noinline]] void peripherals_bring_forward();

// A run starts (the schedule is kept from its first step on) and ends (every
// value brought to the present, and every later step updates again).
void peripherals_begin_run();
void peripherals_end_run();
// The timer's state has been set afresh (a reset, the start-up): nothing is
// to be brought forward, and the next step updates.
void peripherals_restart();

// Start-up state of the clock.
void peripheral_clock_startup_state();

inline void peripherals_sync() {
  if (peripheral_clock.synced != current.CYCLES) peripherals_bring_forward();
}
