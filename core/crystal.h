// What the crystal code (simulation.crystal_freq) means for simulated time:
// one row per code 1 to 3, and the only place these figures are written.
// Every conversion of the processor's cycles and every timer period comes
// from here.
#pragma once
#include <cstdint>

// Sub-microsecond units of the rows below. 1/42 us makes every counter period
// (prescale x 1 us, x 0.5 us or x 1/2.1 us) a whole number of ticks.
constexpr uint64_t TIMER_TICKS_PER_US = 42;   // the free-running counter
constexpr uint64_t PACNT_TICKS_PER_US = 100;  // the gated pulse accumulator
constexpr uint64_t CYCLE_MILLI_US = 1000;     // the E cycle

struct CRYSTAL_TIMING {
  uint32_t cycle;        // one E cycle, in 1/1000 us: us = CYCLES x cycle / 1000, truncated
  uint32_t count;        // TCNT period at prescale 1, in 1/42 us
  uint32_t gated;        // the pulse accumulator's gated period, in 1/100 us
  uint32_t rti_base_us;  // the real-time interrupt's period at RTR = 00; 0: none
};

constexpr CRYSTAL_TIMING crystal_timings[3] = {
    {1000, 42, 6400, 8192},  // 1: 4 MHz crystal, 1 MHz E clock
    {500, 21, 3200, 4096},   // 2: 8 MHz crystal, 2 MHz E clock
    {477, 20, 3052, 0},      // 3: a 0.477 us cycle; the counter counts at 2.1 MHz
};

// The row of a crystal code; nullptr for a code without one (the settings
// never hold such a code; us and the timer then stand still).
constexpr const CRYSTAL_TIMING* crystal_timing(uint8_t code) {
  return static_cast<unsigned>(code) - 1u < 3u ? &crystal_timings[code - 1] : nullptr;
}

// us after `cycles` E cycles, as the per-step path computes it: the cycle
// count times a multiplier, shifted, without a branch between the crystals.
// The multiplier is the cycle length scaled by 2^42 and rounded up; it is
// exact for 1 us and 0.5 us, and for any other length it exceeds the exact
// product by less than 2^32 / 2^42 < 1/1000 us, less than the distance of a
// count of thousandths from the next whole microsecond, so the truncated
// result is the exact one for every 32-bit count.
constexpr int US_SHIFT = 42;
constexpr uint64_t us_multiplier(uint32_t cycle) {
  return ((uint64_t{cycle} << US_SHIFT) + CYCLE_MILLI_US - 1) / CYCLE_MILLI_US;
}
constexpr uint64_t us_multipliers[3] = {us_multiplier(crystal_timings[0].cycle), us_multiplier(crystal_timings[1].cycle),
                                        us_multiplier(crystal_timings[2].cycle)};
constexpr uint32_t cycles_to_us_by(uint64_t multiplier, uint32_t cycles) {
  return static_cast<uint32_t>((static_cast<unsigned __int128>(cycles) * multiplier) >> US_SHIFT);
}
static_assert(cycles_to_us_by(us_multipliers[0], 0xFFFFFFFFu) == 0xFFFFFFFFu);
static_assert(cycles_to_us_by(us_multipliers[1], 0xFFFFFFFFu) == 0x7FFFFFFFu);

// The crystal codes with a real-time interrupt rate, one bit per code.
constexpr unsigned RTI_CRYSTALS = (crystal_timings[0].rti_base_us ? 2u : 0u) |
                                  (crystal_timings[1].rti_base_us ? 4u : 0u) |
                                  (crystal_timings[2].rti_base_us ? 8u : 0u);
constexpr bool crystal_has_rti(uint8_t code) { return code < 32 && ((RTI_CRYSTALS >> code) & 1u) != 0; }
