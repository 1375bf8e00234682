#include "periph/clock.h"

#include <cassert>

#include "core/cpu.h"
#include "core/crystal.h"
#include "memory/memory.h"
#include "periph/interrupts.h"
#include "periph/ports.h"
#include "periph/timer.h"

PERIPHERAL_CLOCK peripheral_clock = {};

namespace {

// The timer as the updates of the steps up to one that ended at `cycles`
// would have left it, over a stretch in which the schedule says that nothing
// but the counter moves: its count, the time of its last count and the
// elapsed time it has seen. No wrap can fall into such a stretch (the wrap
// is an event), so no flag changes. A second call for the same step does
// nothing: the registers may have changed since the first (a write to TMSK2
// brings the counter forward under the old prescale, then changes it).
void bring_to(uint32_t cycles) {
  PERIPHERAL_CLOCK& c = peripheral_clock;
  if (cycles == c.synced) return;
  const uint32_t us = cycles_to_us(cycles, simulation.crystal_freq, current.us);
  update_TCNT_at(peripheral_us_at(cycles, us));
  assert(timer_state.tcnt_overflow == 0 && "the counter wrapped between two events");
  c.synced = cycles;
}

// The smallest CYCLES after `now` at which the elapsed time reaches `at_us`
// (peripheral_us), as a span from `now`, no further than the wrap of the
// 32-bit count, which the lap bookkeeping must see step by step.
uint32_t span_until(uint32_t now, uint64_t at_us) {
  const uint64_t to_wrap = (uint64_t{1} << 32) - now;
  const uint64_t lap = timer_state.peripheral_laps_us;
  if (at_us < lap) return 0;  // before this lap of the count began: due already
  uint64_t cycles = to_wrap;
  if (at_us != UINT64_MAX && at_us - lap < (uint64_t{1} << 32)) {
    const uint64_t us = at_us - lap;  // the count of this lap that reaches it
    switch (simulation.crystal_freq) {
      case 1: cycles = us; break;
      case 2: cycles = us * 2; break;
      case 3: cycles = (us * CYCLE_MILLI_US + crystal_timings[2].cycle - 1) / crystal_timings[2].cycle; break;
      default: break;  // no conversion: the time stands still
    }
    cycles = cycles > now ? cycles - now : 0;
    if (cycles > to_wrap) cycles = to_wrap;
  }
  return cycles > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(cycles);
}

// The elapsed time (peripheral_us) of the next event anywhere, the timer's
// or a timed port transfer's, whichever comes first; false when one is due
// whatever the time.
bool next_event(uint64_t* at_us) {
  if (!next_timer_event(at_us)) return false;
  if (!timed_port_links_active) return true;
  uint64_t after_ns;
  if (!next_timed_port_transfer(&after_ns)) return false;
  // Due in the first step whose us x 1000 is past it.
  if (after_ns != UINT64_MAX && after_ns / 1000 + 1 < *at_us) *at_us = after_ns / 1000 + 1;
  return true;
}

// The next event after an update at `now_us`, and the span until it.
void schedule_next(uint64_t now_us) {
  PERIPHERAL_CLOCK& c = peripheral_clock;
  c.from = current.CYCLES;
  uint64_t at_us;
  const bool known = next_event(&at_us);
  c.span = known && at_us > now_us ? span_until(current.CYCLES, at_us) : 0;
}

}  // namespace

// The next event from the registers as they are now, with the timer as the
// last update or bringing forward left it: false when it falls within the
// step or before (or one is due whatever the time), which then updates as
// any other. The counter only counts between two updates, so its count and
// the time of its last count give the same time for every compare value as
// at the start of the step would, but for a value it passed since, which
// comes out as already due.
bool reschedule_from_step_start() {
  uint64_t at_us;
  if (!next_event(&at_us)) return false;
  const uint32_t span = span_until(current.CYCLES, at_us);
  if (span == 0) return false;
  PERIPHERAL_CLOCK& c = peripheral_clock;
  c.from = current.CYCLES;
  c.span = span;
  return true;
}

void peripherals_update(uint32_t cycles_before) {
  PERIPHERAL_CLOCK& c = peripheral_clock;
  if (c.reschedule) {
    // The step wrote a register the next event depends on. Unless that
    // event falls within the step, the update has nothing to do but find it.
    c.reschedule = false;
    // (A step across the wrap of CYCLES updates: the lap is counted there.)
    if (c.lazy && halt.stop_processing_flag == 0 && !interrupt_flags.reset && current.CYCLES >= cycles_before &&
        reschedule_from_step_start())
      return;
  }
  // The steps since the last update, as their own updates would have left
  // the timer: this step's update then starts where the last step ended.
  if (c.lazy) bring_to(cycles_before);
  c.lazy = false;
  c.synced = current.CYCLES;
  c.from = current.CYCLES;
  c.span = 0;
  // (The registers may have been changed from outside since the last step:
  // the timer's interrupt sources are looked at again, here when the update
  // stops short, otherwise at its end.)
  if (interrupt_flags.reset) [[unlikely]] {  // the reset comes next; time does not advance
    refresh_timer_interrupts();
    return;
  }
  current.us = cycles_to_us(current.CYCLES, simulation.crystal_freq, current.us);
  if (halt.stop_processing_flag != 0) {  // STOP: no update until the processor runs again
    refresh_timer_interrupts();
    return;
  }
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
  refresh_timer_interrupts();
  c.reschedule = false;  // (a write made by the update itself: the schedule below sees it)
  if (c.scheduled) {
    schedule_next(now_us);
    c.lazy = true;
  }
}

void peripherals_changed() {
  PERIPHERAL_CLOCK& c = peripheral_clock;
  // During a run, found again at the end of the step (once for the two
  // bytes of a 16-bit write); otherwise the next step updates anyway.
  c.reschedule = c.scheduled && c.lazy;
  peripherals_due_now();
}

void peripherals_skipped(uint32_t cycles_before) {
  PERIPHERAL_CLOCK& c = peripheral_clock;
  if (c.lazy) {
    bring_to(cycles_before);
    current.us = cycles_to_us(cycles_before, simulation.crystal_freq, current.us);
  }
  c.lazy = false;
  c.synced = current.CYCLES;
  peripherals_due_now();
}

void peripherals_bring_forward() {
  PERIPHERAL_CLOCK& c = peripheral_clock;
  if (!c.lazy) return;  // nothing moves between updates
  bring_to(current.CYCLES);
  current.us = cycles_to_us(current.CYCLES, simulation.crystal_freq, current.us);
}

void peripherals_begin_run() {
  PERIPHERAL_CLOCK& c = peripheral_clock;
  c.scheduled = true;
  c.lazy = false;  // the first step updates as a single step does
  c.reschedule = false;
  peripherals_due_now();
}

void peripherals_end_run() {
  PERIPHERAL_CLOCK& c = peripheral_clock;
  peripherals_sync();
  c.scheduled = false;
  c.lazy = false;
  c.reschedule = false;
  peripherals_due_now();
}

void peripherals_restart() {
  PERIPHERAL_CLOCK& c = peripheral_clock;
  c.lazy = false;
  c.reschedule = false;
  c.synced = current.CYCLES;
  peripherals_due_now();
}

void peripheral_clock_startup_state() { peripheral_clock = PERIPHERAL_CLOCK{}; }
