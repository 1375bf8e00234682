// The timer system: free-running counter, output compares, input captures,
// real-time interrupt and pulse accumulator.
//
// Time inside the timer is kept in exact integers. The processor's CYCLES and
// us are 32-bit and wrap (CYCLES after 2^32 cycles, which is about 71 minutes
// at 4 MHz); the timer extends the wrapping count to a 64-bit elapsed time in
// microseconds, peripheral_us(), so the counter, the real-time interrupt and
// the gated accumulator go on counting across the wrap as if nothing had
// happened. Going back to a smaller CYCLES in any other way (a reset, a program
// load, the user's "reset Cycles") starts that elapsed time again from the new
// us; the timer's absolute times are kept, so each function then stands still
// until the new elapsed time passes the time it holds.
//
// With a crystal code outside 1 to 3 (which the settings never hold) us stands
// still, and the counter, the gated accumulation and the real-time interrupt
// do not advance; the real-time interrupt runs at crystals 1 and 2 only.
// Every update is a closed-form count (whole periods between two times), so
// no update loops, whatever the gap between two steps.
#pragma once
#include <cstdint>

#include "core/types.h"

extern WORD_SPLIT tcnt_start;     // TCNT before this step's advance
extern uint8_t tcnt_overflow;     // 1 when TCNT wrapped during this step
extern uint8_t write_to_cforc;    // set by a CFORC write, cleared by output_compares
extern BYTE_SPLIT porta_saved;    // PORTA as the edge detector saw it last

// Sub-microsecond unit of the counter's time: 1/42 us, so that every count
// period (prescale x 1 us, x 0.5 us, x 1/2.1 us) is a whole number of ticks.
constexpr uint64_t TIMER_TICKS_PER_US = 42;
// Time of the counter's last count, in 1/42 us. 0 at program start only.
extern uint64_t tcnt_time;
// Time of the next real-time interrupt in us; 0 = not started yet.
extern uint64_t next_rti;

// Pulse accumulator bookkeeping.
struct PACNT_VAR {
  uint64_t nextinc;  // time of the next gated count, in 1/100 us
  uint8_t oldb7;     // PA7 as event counting saw it last
};
extern PACNT_VAR pacnt;
constexpr uint64_t PACNT_TICKS_PER_US = 100;

void update_TCNT();
void output_compares();
void input_captures();
void real_time_interrupt();
void pulse_accumulator();

// Elapsed simulated time in microseconds as the timer sees it: current.us
// extended past the 32-bit wrap of CYCLES.
uint64_t peripheral_us();
// Starts the elapsed time again from current.us (the processor reset has set
// CYCLES and us to 0).
void restart_peripheral_time();

// The gated accumulation period in 1/100 us for a crystal code, 0 for a code
// without one.
uint64_t gated_period(uint8_t crystal_freq);

// Puts the timer's own bookkeeping back to its program start-up values
// (the records that nothing but a program start sets).
void timer_startup_state();
