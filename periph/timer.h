// The timer system: free-running counter, output compares, input captures,
// real-time interrupt and pulse accumulator.
//
// Time inside the timer is kept in exact integers. The processor's CYCLES and
// us are 32-bit and wrap (CYCLES after 2^32 cycles, which is about 71 minutes
// at 4 MHz); the timer extends the wrapping count to a 64-bit elapsed time in
// microseconds, peripheral_us(), so the counter, the real-time interrupt and
// the gated accumulator go on counting across the wrap as if nothing had
// happened. A reset (and so every program load) starts the timer afresh: TCNT,
// the real-time interrupt and the gated accumulation count from the reset on,
// as on the chip. The user's "reset Cycles" only sets the processor's count
// back: the timer counts on from where it was.
//
// With a crystal code outside 1 to 3 (which the settings never hold) us stands
// still, and the counter, the gated accumulation and the real-time interrupt
// do not advance; the real-time interrupt runs at crystals 1 and 2 only.
// Every update is a closed-form count (whole periods between two times), so
// no update loops, whatever the gap between two steps.
#pragma once
#include <cstdint>
#include <cstring>

#include "core/cpu.h"
#include "core/crystal.h"
#include "core/types.h"
#include "memory/memory.h"
#include "memory/registers.h"

// The timer's bookkeeping between steps.
struct TIMER_STATE {
  WORD_SPLIT tcnt_start = {};   // TCNT before this step's advance
  uint8_t tcnt_overflow = 0;    // 1 when TCNT wrapped during this step
  uint8_t write_to_cforc = 0;   // set by a CFORC write, cleared by output_compares
  BYTE_SPLIT porta_saved = {};  // PORTA as the edge detector saw it last
  // Time of the counter's last count, in 1/42 us (TIMER_TICKS_PER_US).
  uint64_t tcnt_time = 0;
  // Time of the next real-time interrupt in us; 0 = not started yet.
  uint64_t next_rti = 0;
  // The 64-bit elapsed time behind peripheral_us(): CYCLES as it saw it
  // last, and the time of the completed 2^32-cycle laps, in whole us and in
  // 1/1000 us.
  uint32_t peripheral_seen_cycles = 0;
  uint64_t peripheral_laps_us = 0;
  uint64_t laps_milli_us = 0;
  bool tcnt_full_lap = false;  // the counter made a whole lap this step
  // peripheral_us() less the processor's count extended past its wrap: what
  // reset Cycles took off (0 after a reset), for the timed port transfers.
  uint64_t cycles_set_back_us = 0;
};
extern TIMER_STATE timer_state;

// Pulse accumulator bookkeeping.
struct PACNT_VAR {
  uint64_t nextinc;  // time of the next gated count, in 1/100 us (PACNT_TICKS_PER_US)
  uint8_t oldb7;     // PA7 as event counting saw it last
};
extern PACNT_VAR pacnt;

// The per-step updates, called after every executed step in this order by
// the dispatcher, with `now_us` = peripheral_us() of the step. The checks
// inline here return at once when the step changes nothing, and the work is
// done out of line. Every check reads the registers and the settings afresh,
// so a register or setting changed between steps (by a program, the screen or
// a test) is seen on the next step, exactly as by the full update.
inline void update_TCNT_at(uint64_t now_us);
inline void output_compares();
inline void input_captures();
inline void pulse_accumulator();
inline void real_time_interrupt_at(uint64_t now_us);

// Elapsed simulated time in microseconds as the timer sees it: current.us
// extended past the 32-bit wrap of CYCLES.
inline uint64_t peripheral_us();
// The same for a step that ends at `cycles`, `us` being its us.
inline uint64_t peripheral_us_at(uint32_t cycles, uint32_t us);
// The cycle count has been set back (the user's "reset Cycles"): the
// timer's elapsed time goes on from where it was, so TCNT, the real-time
// interrupt and the gated accumulation count on without a pause.
void restart_peripheral_time();
// The timer's part of the reset: CYCLES and us are 0 again and every time
// the timer keeps starts again from there (the next count one period on, the
// real-time interrupt not started, the next gated count one gated period on).
void timer_reset();

// The next time, after an update, at which the timer's part of an update can
// change anything: TCNT reaching a compare value that sets a flag or drives a
// pin, or wrapping (TOF); the next real-time interrupt; the next gated
// pulse-accumulator count. false when the next update must run whatever the
// time (a CFORC write, a PORTA change not yet seen by the edge detectors, an
// RTI not started); otherwise *at_us is the elapsed time (peripheral_us) from
// which it is due, UINT64_MAX for never.
bool next_timer_event(uint64_t* at_us);

// The gated accumulation period in 1/100 us for a crystal code, 0 for a code
// without one.
uint64_t gated_period(uint8_t crystal_freq);

// Puts the timer's own bookkeeping back to its program start-up values
// (the records that nothing but a program start sets).
void timer_startup_state();

// --- the inline fast paths ----------------------------------------------------
// The out-of-line halves behind the inline functions above.
// Kept out of line even by link-time optimisation, so that the common step
// stays a short run of comparisons.
[[gnu::noinline]] void peripheral_cycles_went_back(uint32_t cycles);
// `passed`: the compares this step's counts passed, by their TFLG1 bits, as
// compares_passed finds them; not looked at after a CFORC write or a whole
// lap.
[[gnu::noinline]] void output_compares_work(uint8_t passed);
[[gnu::noinline]] void input_captures_work();
[[gnu::noinline]] void real_time_interrupt_work();
[[gnu::noinline]] void pulse_accumulator_work();

namespace timer_fast {
// The counter's period in 1/42 us by crystal code 1..3 and prescale bits,
// with its reciprocal for a division by multiplication: for a period p below
// 2^10 and m = floor(2^64 / p) + 1, the high half of n * m is n / p exactly for
// every n below 2^54 (m * p - 2^64 is at most p, so the error stays below 1/p).
constexpr uint64_t RECIPROCAL_LIMIT = uint64_t{1} << 54;
// `span` is RECIPROCAL_LIMIT - ticks: an elapsed time of at least one period
// and below the limit is one with (elapsed - ticks) below span, one compare.
struct alignas(32) TcntPeriod {  // a power-of-two size makes the table index a shift
  uint64_t ticks;
  uint64_t reciprocal;
  uint64_t span;
};
constexpr TcntPeriod period_of(uint64_t ticks) { return {ticks, UINT64_MAX / ticks + 1, RECIPROCAL_LIMIT - ticks}; }
// Prescale 1, 4, 8, 16 for PR1:PR0 = 00, 01, 10, 11.
constexpr TcntPeriod period_at(int crystal, int prescale_bits) {
  return period_of(uint64_t{crystal_timings[crystal].count} << (prescale_bits == 0 ? 0 : prescale_bits + 1));
}
constexpr TcntPeriod tcnt_periods[3][4] = {
    {period_at(0, 0), period_at(0, 1), period_at(0, 2), period_at(0, 3)},
    {period_at(1, 0), period_at(1, 1), period_at(1, 2), period_at(1, 3)},
    {period_at(2, 0), period_at(2, 1), period_at(2, 2), period_at(2, 3)}};
// A 16-bit register (high byte first) as one access; TCNT is read and
// written that way each step, so that the next step's read is served
// straight from the write.
inline uint16_t word_at(const uint8_t* block, uint8_t offset) {
  uint16_t v;
  std::memcpy(&v, block + offset, 2);
  return __builtin_bswap16(v);
}
inline uint16_t tcnt(const uint8_t* block) { return word_at(block, TCNT); }
inline void set_tcnt(uint8_t* block, uint16_t value) {
  const uint16_t v = __builtin_bswap16(value);
  std::memcpy(block + TCNT, &v, 2);
}
// The compares this step's counts, tcnt_start + 1 .. TCNT (modulo 2^16,
// across a wrap too; not a whole lap), passed, by their TFLG1 bits: TOC1 to
// TOC4, and TI4/O5 while it is OC5. No branch between the five compares.
inline uint8_t compares_passed(const uint8_t* block) {
  const uint16_t start = timer_state.tcnt_start.all;
  const uint16_t counted = static_cast<uint16_t>(tcnt(block) - start);
  // Each test as 0 or 1, combined with | so that no compare branches.
  auto passed = [&](uint8_t offset) {
    return static_cast<unsigned>(static_cast<uint16_t>(word_at(block, offset) - start - 1) < counted);
  };
  const unsigned oc5 = (block[PACTL] & PACTL_I4O5) == 0;
  return static_cast<uint8_t>(passed(TOC1) << 7 | passed(TOC2) << 6 | passed(TOC3) << 5 | passed(TOC4) << 4 |
                              (oc5 & passed(TI4O5)) << 3);
}
}  // namespace timer_fast

inline uint64_t peripheral_us_at(uint32_t cycles, uint32_t us) {
  if (cycles < timer_state.peripheral_seen_cycles) [[unlikely]] peripheral_cycles_went_back(cycles);
  timer_state.peripheral_seen_cycles = cycles;
  return timer_state.peripheral_laps_us + us;
}

inline uint64_t peripheral_us() { return peripheral_us_at(current.CYCLES, current.us); }

// One count per period of prescale x (1 us, 0.5 us or 1/2.1 us by crystal);
// the counts are the whole periods between the last count and now, so a step
// of any length costs the same and nothing is summed in floating point.
// Everything is read before the first byte-sized store, which would make the
// compiler read it all again.
inline void update_TCNT_at(uint64_t now_us) {
  uint8_t* const r = register_block();
  const uint16_t start = timer_fast::tcnt(r);
  const unsigned crystal = simulation.crystal_freq - 1u;
  const unsigned prescale = r[TMSK2] & TMSK2_PR;
  const uint64_t last = timer_state.tcnt_time;
  timer_state.tcnt_start.all = start;
  timer_state.tcnt_full_lap = false;
  timer_state.tcnt_overflow = 0;
  if (crystal >= 3) return;  // no clock, no counting
  const uint64_t now = now_us * TIMER_TICKS_PER_US;
  const timer_fast::TcntPeriod& period = timer_fast::tcnt_periods[crystal][prescale];
  const uint64_t elapsed = now - last;
  uint64_t counts;
  if (elapsed - period.ticks < period.span) [[likely]] {
    // At least one count due, and few enough for the reciprocal. A time
    // before the last count wraps elapsed to 2^64 - (last - now), above span
    // for any last count below 2^64 - 2^54 ticks (over 10^4 years).
    counts = static_cast<uint64_t>((static_cast<unsigned __int128>(elapsed) * period.reciprocal) >> 64);
  } else {
    if (now < last + period.ticks) return;  // no count due
    counts = elapsed / period.ticks;
  }
  timer_state.tcnt_time = last + counts * period.ticks;

  const uint64_t sum = start + counts;
  timer_fast::set_tcnt(r, static_cast<uint16_t>(sum));
  if (sum > 0xFFFF) [[unlikely]] {
    r[TFLG2] |= TFLG2_TOF;
    timer_state.tcnt_overflow = 1;
    timer_state.tcnt_full_lap = counts > 0xFFFF;
  }
}

// A match sets its flag whether or not the compare drives a pin, so a
// compare without a pin action still works as a software timer.
inline void output_compares() {
  if (timer_state.write_to_cforc == 0) [[likely]] {
    const uint8_t* const r = register_block();
    if (((r[OC1M] & 0xF8) | r[TCTL1]) == 0) [[likely]] {
      // No pin action: a match can only set a flag, so there is nothing to
      // do while every compare flag is set (OC5F counts as set while its
      // channel is IC4). (The lap mark is only ever set together with the
      // overflow, so it is already clear when the counter stood.)
      const uint8_t flags = r[TFLG1];
      if ((flags & 0xF8) == 0xF8 || ((flags & 0xF0) == 0xF0 && (r[PACTL] & PACTL_I4O5))) [[likely]] {
        timer_state.tcnt_full_lap = false;
        return;
      }
    }
    if (!timer_state.tcnt_full_lap) {
      const uint8_t passed = timer_fast::compares_passed(r);
      if (passed == 0) [[likely]] return;
      output_compares_work(passed);
      return;
    }
  }
  output_compares_work(0);
}

inline void input_captures() {
  if (register_byte(PORTA) == timer_state.porta_saved.all) [[likely]] return;  // no pin changed
  input_captures_work();
}

inline void real_time_interrupt_at(uint64_t now_us) {
  if (!crystal_has_rti(simulation.crystal_freq)) [[unlikely]] return;  // no rate for this crystal
  const uint64_t due = timer_state.next_rti;
  if (due != 0 && due > now_us) [[likely]] return;  // started and not due
  real_time_interrupt_work();
}

inline void pulse_accumulator() {
  if (!(register_byte(PACTL) & PACTL_PAEN)) [[likely]] return;
  pulse_accumulator_work();
}
