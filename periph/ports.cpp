#include "periph/port_files.h"
#include "periph/ports.h"

#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "core/cpu.h"
#include "core/crystal.h"
#include "memory/access.h"
#include "memory/memory.h"
#include "memory/port_hooks.h"
#include "memory/registers.h"
#include "periph/clock.h"
#include "periph/timer.h"

PORT_INFO porta_info, portb_info, portc_info, portd_info, porte_info;
PORT_INFO* const all_port_records[5] = {&porta_info, &portb_info, &portc_info, &portd_info, &porte_info};
bool timed_port_links_active = false;

namespace {

// ---- the random generator ----
// A linear congruential generator whose fifteen bits 30..16 are the number
// (the classic portable rand()); the state starts at 1 and is never seeded.
constexpr uint32_t RANDOM_START = 1;
uint32_t random_state = RANDOM_START;

void defaults(PORT_INFO& p, uint16_t address) {
  p = PORT_INFO{};
  p.address = address;
  std::strcpy(p.input_filename, "none");
  std::strcpy(p.output_filename, "none");
  p.input = nullptr;
  p.output = nullptr;
  p.input_method = PORT_VERBOSE;
  p.output_method = PORT_VERBOSE;
  p.input_interval = 0.0001f;
  p.input_range[0] = 0.0001f;
  p.input_range[1] = 0.0005f;
  p.output_interval = 1.0f;
  p.output_range[0] = 1.0f;
  p.output_range[1] = 5.0f;
}

// ---- timed transfers ----
constexpr double NS_PER_SECOND = 1e9;
// Larger gaps (over a century) count as this one, so that a time plus a gap
// never overflows.
constexpr uint64_t LONGEST_GAP_NS = uint64_t{1} << 62;
// "Random" gaps are drawn one by one; a step that passes this many (a range
// far shorter than the step, or a link made long after time 0) stops
// drawing and carries the schedule on from the step's time.
constexpr uint64_t RANDOM_DRAWS_PER_STEP = uint64_t{1} << 20;

uint64_t gap_ns(float seconds) {
  if (!(seconds > 0.0f)) return 0;  // zero, negative, not a number
  const double ns = std::nearbyint(static_cast<double>(seconds) * NS_PER_SECOND);
  if (!(ns < static_cast<double>(LONGEST_GAP_NS))) return LONGEST_GAP_NS;
  return static_cast<uint64_t>(ns);
}

float seconds_of(uint64_t ns) { return static_cast<float>(static_cast<double>(ns) / NS_PER_SECOND); }

// The number of "Time" gaps that end before `now`: the loop "while now > t:
// t += gap" in closed form. Not started (t = 0): the first gap ends one gap
// after time 0.
uint64_t passed_time_gaps(uint64_t& t, uint64_t now, uint64_t gap) {
  if (t == 0) t = gap;
  if (now <= t) return 0;
  if (gap == 0) {
    t = now;
    return 1;
  }
  const uint64_t n = (now - t - 1) / gap + 1;
  t += n * gap;
  return n;
}

uint64_t random_gap(const float range[2]) { return gap_ns(random_float(range[0], range[1])); }

uint64_t passed_random_gaps(uint64_t& t, uint64_t now, const float range[2]) {
  if (t == 0) t = random_gap(range);
  uint64_t n = 0;
  while (now > t) {
    ++n;
    const uint64_t gap = random_gap(range);
    if (gap == 0 || n == RANDOM_DRAWS_PER_STEP) {
      t = gap == 0 ? now : now + gap;
      break;
    }
    t += gap;
  }
  return n;
}

// How many input transfers are due in this step (0 for "Verbose", "At" and
// for an unknown method).
uint64_t input_transfers_due(PORT_INFO& p, uint64_t now) {
  uint64_t n = 0;
  if (p.input_method == PORT_TIME) {
    n = passed_time_gaps(p.ininterval_ns, now, gap_ns(p.input_interval));
    p.next_ininterval_time = seconds_of(p.ininterval_ns);
  } else if (p.input_method == PORT_RANDOM) {
    n = passed_random_gaps(p.randin_ns, now, p.input_range);
    p.next_randin = seconds_of(p.randin_ns);
  }
  return n;
}

bool output_line_due(PORT_INFO& p, uint64_t now) {
  uint64_t n = 0;
  if (p.output_method == PORT_TIME) {
    n = passed_time_gaps(p.outinterval_ns, now, gap_ns(p.output_interval));
    p.next_outinterval_time = seconds_of(p.outinterval_ns);
  } else if (p.output_method == PORT_RANDOM) {
    n = passed_random_gaps(p.randout_ns, now, p.output_range);
    p.next_randout = seconds_of(p.randout_ns);
  }
  return n != 0;
}

bool timed_input(const PORT_INFO& p) {
  return p.input != nullptr && p.input_method != PORT_VERBOSE && p.input_method < PORT_INPUT_METHODS;
}
bool timed_output(const PORT_INFO& p) {
  return p.output != nullptr && p.output_method != PORT_VERBOSE && p.output_method < PORT_OUTPUT_METHODS;
}

uint64_t now_ns() { return port_time_us() * 1000; }
// The port time's offset from the timer's, in ns: a port time plus this is
// the timer's time of the same moment.
uint64_t port_time_offset_ns() { return timer_state.cycles_set_back_us * 1000; }

// "At": every pair whose time the step has passed; the last one's value is
// the one the pins take. The next pair is read ahead and held.
bool take_stimuli(PORT_INFO& p, uint64_t now, uint8_t* value) {
  bool got = false;
  PortFileWork work;
  for (;;) {
    if (!p.at_held) {
      if (p.at_done) break;
      if (!take_port_stimulus(p, &p.at_ns, &p.at_value)) {
        p.at_done = true;
        break;
      }
      p.at_held = true;
    }
    if (now <= p.at_ns) break;
    *value = p.at_value;
    got = true;
    p.at_held = false;
  }
  return got;
}

// Reads every number due; the last one read is the one the pins take.
// false when none was due or none could be read (the file's end, or a
// token that is not a number): the pins then keep their values.
bool take_input(PORT_INFO& p, uint64_t now, uint8_t* value) {
  if (p.input_method == PORT_AT) return take_stimuli(p, now, value);
  uint64_t due = input_transfers_due(p, now);
  if (due == 0) return false;
  PortFileWork work;
  bool got = false;
  for (uint8_t v; due > 0 && take_port_value(p, &v); --due) {
    *value = v;
    got = true;
  }
  return got;
}

void write_line(PORT_INFO& p, uint8_t value) {
  {
    PortFileWork work;
    write_port_line(p.output, current.us, value, 8);
    port_line_written(p);
  }
  check_port_output(p);
}

inline uint8_t merge(uint8_t old, uint8_t value, uint8_t mask) {
  return static_cast<uint8_t>((old & ~mask) | (value & mask));
}

bool expanded() { return simulation.mode == MODE_EXPANDED; }

}  // namespace

void update_timed_port_links() {
  bool any = false;
  for (const PORT_INFO* p : all_port_records) any = any || timed_input(*p) || timed_output(*p);
  timed_port_links_active = any;
  peripherals_due_now();
}

namespace {

// One direction of a link for next_timed_port_transfer: a "Time" or
// "Random" schedule not started yet acts at its next update (it starts
// there: a "Random" one draws its first gap), a started one in the first
// update whose time is past it.
void note_due(uint8_t method, uint64_t t, bool& at_next_update, uint64_t& after_ns) {
  if (method != PORT_TIME && method != PORT_RANDOM) return;  // nothing is ever due
  if (t == 0) {
    at_next_update = true;
  } else if (t < after_ns) {
    after_ns = t;
  }
}

// An "At" input: its first pair is read at the next update; a held pair is
// due in the first update past its time; after the last one nothing is.
void note_stimulus_due(const PORT_INFO& p, bool& at_next_update, uint64_t& after_ns) {
  if (p.at_held) {
    if (p.at_ns < after_ns) after_ns = p.at_ns;
  } else if (!p.at_done) {
    at_next_update = true;
  }
}

}  // namespace

bool next_timed_port_transfer(uint64_t* after_ns) {
  bool at_next_update = false;
  uint64_t t = UINT64_MAX;
  auto input = [&](const PORT_INFO& p) {
    if (p.input_method == PORT_AT) note_stimulus_due(p, at_next_update, t);
    else note_due(p.input_method, p.input_method == PORT_TIME ? p.ininterval_ns : p.randin_ns, at_next_update, t);
  };
  auto output = [&](const PORT_INFO& p) {
    note_due(p.output_method, p.output_method == PORT_TIME ? p.outinterval_ns : p.randout_ns, at_next_update, t);
  };
  // The directions that porta_update .. porte_update serve.
  if (timed_input(porta_info)) input(porta_info);
  if (timed_output(porta_info)) output(porta_info);
  if (timed_output(portb_info) && !expanded()) output(portb_info);
  if (timed_input(portc_info) && !expanded()) input(portc_info);
  if (timed_output(portc_info)) output(portc_info);
  if (timed_input(portd_info)) input(portd_info);
  if (timed_output(portd_info)) output(portd_info);
  if (timed_input(porte_info)) input(porte_info);
  // In the timer's time, which the clock counts in.
  const uint64_t offset = port_time_offset_ns();
  *after_ns = t == UINT64_MAX || t > UINT64_MAX - offset ? UINT64_MAX : t + offset;
  return !at_next_update;
}

uint64_t port_time_us() { return peripheral_us() - timer_state.cycles_set_back_us; }

bool parse_port_time(const char* text, double plain_unit, double* seconds) {
  if (text == nullptr) return false;
  const std::string_view t = text;
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  // A digit or a point first: no "inf", "nan" or hexadecimal float.
  if (i == t.size() || !(std::isdigit(static_cast<unsigned char>(t[i])) || t[i] == '.')) return false;
  double number = 0.0;
  const char* first = text + (t[0] == '+' ? 1 : 0);
  const auto [end, ec] = std::from_chars(first, text + t.size(), number, std::chars_format::general);
  if (ec != std::errc{} || !std::isfinite(number)) return false;
  const std::string_view unit = t.substr(static_cast<size_t>(end - text));
  double scale;
  if (unit.empty()) {
    scale = plain_unit;
  } else if (unit == "s") {
    scale = 1.0;
  } else if (unit == "ms") {
    scale = 1e-3;
  } else if (unit == "us") {
    scale = 1e-6;
  } else if (unit == "ns") {
    scale = 1e-9;
  } else if (unit == "cycles" || unit == "cycle") {
    const CRYSTAL_TIMING* c = crystal_timing(simulation.crystal_freq);
    if (!c) return false;
    scale = c->cycle * 1e-9;  // the cycle is in 1/1000 us
  } else {
    return false;
  }
  *seconds = number * scale;
  return std::isfinite(*seconds);
}

bool port_input_unused(const PORT_INFO& port) { return &port == &portb_info; }
bool port_output_unused(const PORT_INFO& port) { return &port == &porte_info; }

void port_defaults() {
  close_all_port_files();
  defaults(porta_info, PORTA_OFFSET);
  defaults(portb_info, PORTB_OFFSET);
  defaults(portc_info, PORTC_OFFSET);
  defaults(portd_info, PORTD_OFFSET);
  defaults(porte_info, PORTE_OFFSET);
  random_state = RANDOM_START;
  update_timed_port_links();
}

int port_random() {
  random_state = random_state * 1103515245u + 12345u;
  return static_cast<int>((random_state >> 16) & 0x7FFF);
}

float random_float(float low, float high) {
  const double r = port_random();
  return static_cast<float>(low + (r / 32767.0) * (static_cast<double>(high) - low));
}

// ---- the five updates ----
// Each does its input part, then its output part, with the pins as the
// input part left them.

void porta_update() {
  PORT_INFO& p = porta_info;
  const bool in = timed_input(p), out = timed_output(p);
  if (!in && !out) return;
  const uint64_t now = now_ns();
  uint8_t& r = register_byte(PORTA);
  uint8_t v;
  if (in && take_input(p, now, &v)) {
    timer_state.porta_saved.all = r;  // the edge detector compares with the old pins
    r = merge(r, v, porta_input_mask());
  }
  if (out && output_line_due(p, now)) write_line(p, r);
}

void portb_update() {
  // Port B is output only; in expanded mode it is the address bus.
  PORT_INFO& p = portb_info;
  if (!timed_output(p) || expanded()) return;
  if (output_line_due(p, now_ns())) write_line(p, register_byte(PORTB));
}

void portc_update() {
  PORT_INFO& p = portc_info;
  const bool in = timed_input(p) && !expanded(), out = timed_output(p);
  if (!in && !out) return;
  const uint64_t now = now_ns();
  uint8_t& r = register_byte(PORTC);
  uint8_t v;
  if (in && take_input(p, now, &v)) r = merge(r, v, static_cast<uint8_t>(~register_byte(DDRC)));
  if (out && output_line_due(p, now)) write_line(p, r);
}

void portd_update() {
  PORT_INFO& p = portd_info;
  const bool in = timed_input(p), out = timed_output(p);
  if (!in && !out) return;
  const uint64_t now = now_ns();
  uint8_t& r = register_byte(PORTD);
  uint8_t v;
  if (in && take_input(p, now, &v)) r = merge(r, v, static_cast<uint8_t>(~register_byte(DDRD) & 0x3F));
  if (out && output_line_due(p, now)) write_line(p, r);  // all eight bits
}

void porte_update() {
  // Port E is input only: its output link is never written.
  PORT_INFO& p = porte_info;
  if (!timed_input(p)) return;
  uint8_t v;
  if (take_input(p, now_ns(), &v)) register_byte(PORTE) = v;
}

// ---- the saved record ----
namespace {

void put16(uint8_t* out, uint16_t v) {
  out[0] = static_cast<uint8_t>(v);
  out[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}
void put_float(uint8_t* out, float f) { put32(out, std::bit_cast<uint32_t>(f)); }
uint16_t get16(const uint8_t* in) { return static_cast<uint16_t>(in[0] | in[1] << 8); }
uint32_t get32(const uint8_t* in) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(in[i]) << (8 * i);
  return v;
}
float get_float(const uint8_t* in) { return std::bit_cast<float>(get32(in)); }

void put_name(uint8_t* out, const char* name) {
  // Zero-filled after the terminator; a name that fills all its bytes is
  // cut to FILE_NAME_LENGTH characters so that the record always holds its
  // terminator.
  std::memset(out, 0, FILE_NAME_SIZE);
  const size_t n = strnlen(name, FILE_NAME_LENGTH);
  std::memcpy(out, name, n);
}
void get_name(const uint8_t* in, char* name) {
  if (std::memchr(in, 0, FILE_NAME_SIZE) == nullptr) {
    std::strcpy(name, "none");
    return;
  }
  std::memcpy(name, in, FILE_NAME_SIZE);
}

}  // namespace

void encode_port_record(const PORT_INFO& p, uint8_t out[PORT_RECORD_SIZE]) {
  std::memset(out, 0, PORT_RECORD_SIZE);
  put16(out + REC_ADDRESS, p.address);
  put_name(out + REC_INPUT_FILENAME, p.input_filename);
  out[REC_INPUT_METHOD] = p.input_method;
  put_float(out + REC_INPUT_INTERVAL, p.input_interval);
  put_float(out + REC_INPUT_RANGE, p.input_range[0]);
  put_float(out + REC_INPUT_RANGE + 4, p.input_range[1]);
  put_name(out + REC_OUTPUT_FILENAME, p.output_filename);
  out[REC_OUTPUT_METHOD] = p.output_method;
  put_float(out + REC_OUTPUT_INTERVAL, p.output_interval);
  put_float(out + REC_OUTPUT_RANGE, p.output_range[0]);
  put_float(out + REC_OUTPUT_RANGE + 4, p.output_range[1]);
  put_float(out + REC_NEXT_INRANDOM_TIME, p.next_inrandom_time);
  put_float(out + REC_NEXT_ININTERVAL_TIME, p.next_ininterval_time);
  put_float(out + REC_NEXT_OUTRANDOM_TIME, p.next_outrandom_time);
  put_float(out + REC_NEXT_OUTINTERVAL_TIME, p.next_outinterval_time);
  put_float(out + REC_NEXT_RANDOUT, p.next_randout);
  put_float(out + REC_NEXT_RANDIN, p.next_randin);
}

void decode_port_record(const uint8_t in[PORT_RECORD_SIZE], PORT_INFO& p) {
  p.address = get16(in + REC_ADDRESS);
  get_name(in + REC_INPUT_FILENAME, p.input_filename);
  p.input_method = in[REC_INPUT_METHOD];
  p.input_interval = get_float(in + REC_INPUT_INTERVAL);
  p.input_range[0] = get_float(in + REC_INPUT_RANGE);
  p.input_range[1] = get_float(in + REC_INPUT_RANGE + 4);
  get_name(in + REC_OUTPUT_FILENAME, p.output_filename);
  p.output_method = in[REC_OUTPUT_METHOD];
  p.output_interval = get_float(in + REC_OUTPUT_INTERVAL);
  p.output_range[0] = get_float(in + REC_OUTPUT_RANGE);
  p.output_range[1] = get_float(in + REC_OUTPUT_RANGE + 4);
  p.next_inrandom_time = get_float(in + REC_NEXT_INRANDOM_TIME);
  p.next_ininterval_time = get_float(in + REC_NEXT_ININTERVAL_TIME);
  p.next_outrandom_time = get_float(in + REC_NEXT_OUTRANDOM_TIME);
  p.next_outinterval_time = get_float(in + REC_NEXT_OUTINTERVAL_TIME);
  p.next_randout = get_float(in + REC_NEXT_RANDOUT);
  p.next_randin = get_float(in + REC_NEXT_RANDIN);
}
