#include "periph/timer.h"

#include "core/cpu.h"
#include "core/crystal.h"
#include "memory/access.h"
#include "memory/memory.h"
#include "memory/registers.h"
#include "periph/clock.h"

TIMER_STATE timer_state;
PACNT_VAR pacnt = {};

namespace {

using timer_fast::word_at;

// --- the 64-bit elapsed time ------------------------------------------------
// A smaller CYCLES than last seen is a completed lap of the 32-bit count when
// the count moved forward by less than this many cycles across the wrap (one
// instruction adds at most 41); any larger backward move is a restart.
constexpr uint32_t LAP_WINDOW = 1u << 24;

}  // namespace

namespace {

// The elapsed time the timer saw last, in 1/1000 us. With a crystal code
// outside 1 to 3 us stands still and the lap time alone is taken.
uint64_t last_seen_milli_us() {
  return timer_state.laps_milli_us + uint64_t{cycles_to_us(timer_state.peripheral_seen_cycles, simulation.crystal_freq, 0)} * CYCLE_MILLI_US;
}

}  // namespace

void peripheral_cycles_went_back(uint32_t cycles) {
  if (static_cast<uint32_t>(cycles - timer_state.peripheral_seen_cycles) < LAP_WINDOW) {
    // One lap of 2^32 cycles at the crystal now in use (us stands still for
    // a code without a conversion, so the lap adds nothing then). Kept in
    // 1/1000 us so that crystal 3's 0.32 us per lap is carried, not dropped:
    // the extended time stays within 1 us of the exact product.
    const CRYSTAL_TIMING* t = crystal_timing(simulation.crystal_freq);
    if (t) timer_state.laps_milli_us += uint64_t{t->cycle} << 32;
  } else {
    // Set back by someone who did not say so: taken as set back to 0 before
    // this step, so the timer counts on from where it was.
    timer_state.laps_milli_us = last_seen_milli_us();
  }
  timer_state.peripheral_laps_us = timer_state.laps_milli_us / CYCLE_MILLI_US;
}

void restart_peripheral_time() {
  const uint64_t last = last_seen_milli_us();
  const uint64_t now = uint64_t{current.us} * CYCLE_MILLI_US;
  timer_state.laps_milli_us = last > now ? last - now : 0;
  timer_state.peripheral_laps_us = timer_state.laps_milli_us / CYCLE_MILLI_US;
  timer_state.peripheral_seen_cycles = current.CYCLES;
  // The port transfers count with the processor: their times wait until the
  // count passes them again.
  timer_state.cycles_set_back_us = timer_state.peripheral_laps_us;
  peripherals_restart();
}

void timer_reset() {
  timer_state.peripheral_seen_cycles = current.CYCLES;
  timer_state.laps_milli_us = 0;
  timer_state.peripheral_laps_us = 0;
  timer_state.cycles_set_back_us = 0;
  const uint64_t now_us = current.us;  // 0 after the reset
  timer_state.tcnt_time = now_us * TIMER_TICKS_PER_US;
  timer_state.tcnt_start.all = 0;
  timer_state.tcnt_overflow = 0;
  timer_state.tcnt_full_lap = false;
  timer_state.write_to_cforc = 0;
  timer_state.next_rti = 0;
  const uint64_t gated = gated_period(simulation.crystal_freq);
  if (gated != 0) pacnt.nextinc = now_us * PACNT_TICKS_PER_US + gated;
  peripherals_restart();
}

uint64_t gated_period(uint8_t crystal_freq) {
  const CRYSTAL_TIMING* t = crystal_timing(crystal_freq);
  return t ? t->gated : 0;
}

void timer_startup_state() {
  timer_state = TIMER_STATE{};
  pacnt = PACNT_VAR{};
  peripheral_clock_startup_state();
}

bool next_timer_event(uint64_t* at_us) {
  const uint8_t* r = register_block();
  if (timer_state.write_to_cforc != 0 || r[PORTA] != timer_state.porta_saved.all) return false;
  const uint8_t pactl = r[PACTL];
  const bool event_counting = (pactl & (PACTL_PAEN | PACTL_PAMOD)) == PACTL_PAEN;
  if (event_counting && (r[PORTA] >> 7) != pacnt.oldb7) return false;
  uint64_t at = UINT64_MAX;
  const CRYSTAL_TIMING* t = crystal_timing(simulation.crystal_freq);
  if (t) {
    // The counter: the fewest counts to the wrap or to a compare value that
    // matters, one whose flag is clear or that drives a pin (a compare that
    // only sets a flag already set changes nothing when it is passed).
    const uint16_t tcnt = word_at(r, TCNT);
    const uint8_t tflg1 = r[TFLG1], tctl1 = r[TCTL1];
    uint32_t counts = 0x10000 - tcnt;
    auto consider = [&](uint8_t toc) {
      const uint32_t d = static_cast<uint16_t>(word_at(r, toc) - tcnt);
      if (d != 0 && d < counts) counts = d;  // 0: a whole lap on, as the wrap
    };
    if (!(tflg1 & 0x80) || (r[OC1M] & 0xF8)) consider(TOC1);
    for (unsigned x = 2; x <= 5; ++x) {
      const uint8_t bit = static_cast<uint8_t>(0x80 >> (x - 1));
      if (x == 5 && (pactl & PACTL_I4O5)) break;  // the fifth channel is IC4
      const unsigned mode = (tctl1 >> (2 * (5 - x))) & 3;
      if (!(tflg1 & bit) || mode != 0) consider(static_cast<uint8_t>(TOC1 + 2 * (x - 1)));
    }
    const uint64_t period = timer_fast::tcnt_periods[simulation.crystal_freq - 1][r[TMSK2] & TMSK2_PR].ticks;
    const uint64_t ticks = timer_state.tcnt_time + counts * period;
    at = (ticks + TIMER_TICKS_PER_US - 1) / TIMER_TICKS_PER_US;
    if (t->rti_base_us != 0) {
      if (timer_state.next_rti == 0) return false;
      if (timer_state.next_rti < at) at = timer_state.next_rti;
    }
    if ((pactl & (PACTL_PAEN | PACTL_PAMOD)) == (PACTL_PAEN | PACTL_PAMOD)) {
      const uint64_t gated = pacnt.nextinc / PACNT_TICKS_PER_US + 1;  // due once now x 100 is past it
      if (gated < at) at = gated;
    }
  }
  *at_us = at;
  return true;
}

// --- output compares ---------------------------------------------------------
namespace {

inline void oc1_action(uint8_t& porta, uint8_t pin, uint8_t oc1d) {
  porta = static_cast<uint8_t>((porta & ~pin) | (oc1d & pin));
}

inline void channel_action(uint8_t& porta, uint8_t pin, unsigned mode) {
  switch (mode) {
    case 1: porta ^= pin; break;
    case 2: porta = static_cast<uint8_t>(porta & ~pin); break;
    case 3: porta |= pin; break;
    default: break;
  }
}

// Every case output_compares_work leaves out: a CFORC write, a whole lap,
// OC1 driving pins (whose actions and the channels' own are ordered by when
// each happened).
[[gnu::noinline]] void output_compares_in_order();

}  // namespace

// Called when a CFORC write forces actions, the counter made a whole lap, or
// a compare value was passed (the inline output_compares looked).
void output_compares_work(uint8_t passed) {
  uint8_t* r = register_block();
  if (timer_state.write_to_cforc != 0 || timer_state.tcnt_full_lap || (r[OC1M] & 0xF8) != 0) [[unlikely]] {
    output_compares_in_order();
    return;
  }
  // Nothing forced, less than a lap counted and OC1 drives no pin: every
  // compare passed in this step sets its flag, and OC2..OC5 each act on
  // their own pin alone, so the order of the matches does not matter.
  r[TFLG1] |= passed;
  const PinActions& actions = pin_actions_by_tctl1[r[TCTL1]];
  const uint8_t toggled = actions.toggled & passed, cleared = actions.cleared & passed, set = actions.set & passed;
  if ((toggled | cleared | set) == 0) return;
  memwrite(REGISTER_BLOCK + PORTA, static_cast<uint8_t>(((r[PORTA] ^ toggled) & ~cleared) | set));
}

namespace {

void output_compares_in_order() {
  const uint8_t forced = timer_state.write_to_cforc;
  uint8_t* r = register_block();
  const uint16_t start = timer_state.tcnt_start.all;
  const uint16_t now = word_at(r, TCNT);
  const bool full_lap = timer_state.tcnt_full_lap;
  timer_state.tcnt_full_lap = false;
  const uint8_t oc1m = r[OC1M] & 0xF8;
  const uint8_t tctl1 = r[TCTL1];

  // The counts of this step are start + 1 .. now (modulo 2^16, across a wrap
  // too): C is passed when it lies that many counts or fewer above start;
  // after a whole lap every value is.
  const uint16_t counted = static_cast<uint16_t>(now - start);
  auto passed = [&](uint16_t c) { return full_lap | (static_cast<uint16_t>(c - start - 1) < counted); };
  const uint16_t toc1 = word_at(r, TOC1);
  const bool oc5_enabled = (r[PACTL] & PACTL_I4O5) == 0;
  auto channel_mode = [&](unsigned x) {  // OC2..OC5: the OMx:OLx pair, 0 for OC5 while I4/O5 is set
    const unsigned mode = (tctl1 >> (2 * (5 - x))) & 3;
    return x != 5 || oc5_enabled ? mode : 0u;
  };
  auto toc = [&](unsigned x) { return word_at(r, static_cast<uint8_t>(TOC1 + 2 * (x - 1))); };

  const uint8_t foc = forced ? r[CFORC] : 0;
  const bool toc1_passed = passed(toc1);
  const bool oc1 = oc1m != 0 && (toc1_passed || (foc & 0x80));
  const uint8_t oc1d = r[OC1D];
  // When an action happened, in counts before the end of the step: a forced
  // one at the CFORC write, which ends its instruction; a passed compare at
  // the last count that reached it, how far it lies below now. So a step
  // across the wrap orders its compares by when they were passed.
  auto counts_back = [&](uint8_t foc_bit, uint16_t c) {
    return (foc & foc_bit) ? uint16_t{0} : static_cast<uint16_t>(now - c);
  };
  const uint16_t oc1_back = counts_back(0x80, toc1);

  uint8_t porta = r[PORTA];
  uint8_t tflg1 = r[TFLG1];
  bool any = false;

  if (oc1 && (oc1m & 0x80)) {
    oc1_action(porta, 0x80, oc1d);
    any = true;
  }
  // OC2..OC5 drive PA6..PA3 and own TFLG1 bits 6..3: the same bit mask.
  for (unsigned x = 2; x <= 5; ++x) {
    const uint8_t pin = static_cast<uint8_t>(0x80 >> (x - 1));
    const unsigned mode = (tctl1 >> (2 * (5 - x))) & 3;
    const uint16_t tocx = toc(x);
    const bool matched = (x != 5 || oc5_enabled) && passed(tocx);
    const bool channel = channel_mode(x) != 0 && (matched || (foc & pin));
    const bool from_oc1 = oc1 && (oc1m & pin);
    // Every real match sets the channel's flag, with or without a pin action
    // and in a step with a CFORC write too; the forced actions set none.
    if (matched) tflg1 |= pin;
    if (!channel && !from_oc1) continue;
    any = true;
    // The later action decides the pin; OC1 wins when both happen together.
    if (from_oc1 && (!channel || oc1_back > counts_back(pin, tocx))) {
      oc1_action(porta, pin, oc1d);
      channel_action(porta, pin, channel ? mode : 0);
    } else {
      channel_action(porta, pin, mode);
      if (from_oc1) oc1_action(porta, pin, oc1d);
    }
  }
  if (toc1_passed) tflg1 |= 0x80;

  r[TFLG1] = tflg1;
  timer_state.write_to_cforc = 0;
  if (any) memwrite(REGISTER_BLOCK + PORTA, porta);
}

}  // namespace

// --- input captures ----------------------------------------------------------
void input_captures_work() {
  uint8_t* r = register_block();
  const uint8_t now = r[PORTA];
  const uint8_t was = timer_state.porta_saved.all;
  if (now == was) return;
  timer_state.porta_saved.all = now;

  struct Channel {
    uint8_t pin, edge_shift, capture, flag;
  };
  static constexpr Channel channels[4] = {
      {0x04, 4, TIC1, 0x04}, {0x02, 2, TIC2, 0x02}, {0x01, 0, TIC3, 0x01}, {0x08, 6, TI4O5, 0x08}};
  const uint8_t changed = now ^ was;
  const uint8_t tctl2 = r[TCTL2];
  const int count = (r[PACTL] & PACTL_I4O5) ? 4 : 3;  // IC4 only when I4/O5 is 1
  uint8_t tflg1 = r[TFLG1];
  for (int i = 0; i < count; ++i) {
    const Channel& ch = channels[i];
    if (!(changed & ch.pin)) continue;
    const unsigned edges = (tctl2 >> ch.edge_shift) & 3;
    const bool rising = (now & ch.pin) != 0;
    if (edges == 3 || (edges == 1 && rising) || (edges == 2 && !rising)) {
      r[ch.capture] = r[TCNT];
      r[ch.capture + 1] = r[TCNT + 1];
      tflg1 |= ch.flag;
    }
  }
  r[TFLG1] = tflg1;
}

// --- real-time interrupt -----------------------------------------------------
void real_time_interrupt_work() {
  const CRYSTAL_TIMING* t = crystal_timing(simulation.crystal_freq);
  if (!t || t->rti_base_us == 0) return;  // no rate for this crystal
  uint8_t* r = register_block();
  const uint64_t period = uint64_t{t->rti_base_us} << (r[PACTL] & PACTL_RTR);
  if (timer_state.next_rti == 0) {
    timer_state.next_rti = period;
    return;
  }
  if (timer_state.next_rti <= peripheral_us()) {
    r[TFLG2] |= TFLG2_RTIF;
    timer_state.next_rti += period;
  }
}

// --- pulse accumulator ---------------------------------------------------------
void pulse_accumulator_work() {
  uint8_t* r = register_block();
  const uint8_t pactl = r[PACTL];
  if (!(pactl & PACTL_PAEN)) return;
  const uint8_t pa7 = r[PORTA] >> 7;
  const uint8_t pedge = (pactl & PACTL_PEDGE) ? 1 : 0;

  if (pactl & PACTL_PAMOD) {
    // Gated time accumulation: one sample of PA7 stands for every whole
    // period that ended before now.
    const uint64_t period = gated_period(simulation.crystal_freq);
    if (period == 0) return;
    const uint64_t now = peripheral_us() * PACNT_TICKS_PER_US;
    if (now <= pacnt.nextinc) return;
    const uint64_t gap = now - pacnt.nextinc;
    const uint64_t periods = gap <= period ? 1 : (gap + period - 1) / period;
    pacnt.nextinc += periods * period;
    if (pa7 != pedge) {
      const uint64_t sum = r[PACNT] + periods;
      if (sum > 0xFF) r[TFLG2] |= TFLG2_PAOVF;
      r[PACNT] = static_cast<uint8_t>(sum);
    }
    return;
  }

  // Event counting: the selected edge of PA7.
  if (pa7 == pacnt.oldb7) return;
  pacnt.oldb7 = pa7;
  if (pa7 == pedge) {
    r[PACNT] = static_cast<uint8_t>(r[PACNT] + 1);
    r[TFLG2] |= TFLG2_PAIF;
    if (r[PACNT] == 0) r[TFLG2] |= TFLG2_PAOVF;
  }
}
