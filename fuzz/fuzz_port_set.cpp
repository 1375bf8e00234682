// The saved port set: any bytes as the file's records, then timed transfers
// with those records' methods, intervals and ranges (any floats: zero,
// negative, huge, not a number) over streams in memory, across jumps of
// simulated time. Invariants: each record keeps its port's address, a known
// method, terminated names and zeroed times; a record encodes and decodes to
// itself; no named file is opened; every timed loop ends, at most one line a
// step goes to each output, every line is "<us> us <8 bits>", and input
// reaches only the pins the port's rule allows.
#include <cmath>

#include "core/cpu.h"
#include "fuzz/fuzz_support.h"
#include "memory/memory.h"
#include "memory/registers.h"
#include "periph/port_files.h"
#include "periph/ports.h"
#include "periph/timer.h"
#include "machine/port_set.h"
#include "machine/startup.h"

namespace {

// Compares bit patterns rather than values, so a NaN equals itself and 0.0 differs from -0.0. With
// == a record holding a NaN would never match its own copy.
bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Leaves out the streams and the times. Names count only up to their terminator, so both records
// must hold terminated names.
bool same_record(const PORT_INFO& a, const PORT_INFO& b) {
  return a.address == b.address && std::strcmp(a.input_filename, b.input_filename) == 0 &&
         a.input_method == b.input_method && same_bits(a.input_interval, b.input_interval) &&
         same_bits(a.input_range[0], b.input_range[0]) && same_bits(a.input_range[1], b.input_range[1]) &&
         std::strcmp(a.output_filename, b.output_filename) == 0 && a.output_method == b.output_method &&
         same_bits(a.output_interval, b.output_interval) && same_bits(a.output_range[0], b.output_range[0]) &&
         same_bits(a.output_range[1], b.output_range[1]);
}

// Counts line feeds, so text after the last feed does not count as a line.
size_t count_lines(const char* text, size_t size) {
  size_t n = 0;
  for (size_t i = 0; i < size; ++i) n += text[i] == '\n';
  return n;
}

// Takes a line without its feed. "120 us 01010101" passes: the separator is found at 3 and the
// length is 3 + 4 + 8 = 15. A separator at 0 means the number is absent.
bool line_is_well_formed(const std::string& line) {
  const size_t us = line.find(" us ");
  if (us == 0 || us == std::string::npos || line.size() != us + 4 + 8) return false;
  for (size_t i = 0; i < us; ++i)
    if (line[i] < '0' || line[i] > '9') return false;
  for (size_t i = us + 4; i < line.size(); ++i)
    if (line[i] != '0' && line[i] != '1') return false;
  return true;
}

}  // namespace

// The front of the input becomes the port records, which are checked as loaded; the bytes after it
// set up the machine, the time gaps and the input text for the transfers. The records are global
// and outlive a call, so each run resets them first.
extern "C" FUZZ_UNTRACED int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  reset_machine_records();
  // An input no longer than five records leaves nothing for the transfers. Each later read then
  // gives 0, which makes crystal and mode 1 and runs one step with a gap of 0.
  const size_t set_size = size < 5 * PORT_RECORD_SIZE ? size : 5 * PORT_RECORD_SIZE;
  take_port_set_bytes(data, set_size);
  static const uint16_t addresses[5] = {PORTA_OFFSET, PORTB_OFFSET, PORTC_OFFSET, PORTD_OFFSET, PORTE_OFFSET};
  for (int i = 0; i < 5; ++i) {
    PORT_INFO& p = *all_port_records[i];
    FUZZ_CHECK(p.address == addresses[i], "port %d at offset $%02X", i, p.address);
    FUZZ_CHECK(p.input_method <= PORT_AT && p.output_method <= PORT_RANDOM, "port %d methods %u %u", i,
               p.input_method, p.output_method);
    // A length below the buffer size proves there is a NUL inside it. This has to hold before
    // same_record, whose strcmp runs to the terminator.
    FUZZ_CHECK(strnlen(p.input_filename, FILE_NAME_SIZE) < FILE_NAME_SIZE &&
                   strnlen(p.output_filename, FILE_NAME_SIZE) < FILE_NAME_SIZE, "port %d names", i);
    FUZZ_CHECK(p.input == nullptr && p.output == nullptr, "port %d: a stream was opened", i);
    FUZZ_CHECK(p.next_ininterval_time == 0 && p.next_outinterval_time == 0 && p.next_randin == 0 &&
                   p.next_randout == 0 && p.next_inrandom_time == 0 && p.next_outrandom_time == 0,
               "port %d times not cleared", i);
    uint8_t bytes[PORT_RECORD_SIZE];
    encode_port_record(p, bytes);
    // Starts zeroed, so a nonzero field that the encoding or decoding drops shows up as a
    // difference.
    PORT_INFO again{};
    decode_port_record(bytes, again);
    FUZZ_CHECK(same_record(p, again), "port %d does not survive encoding", i);
  }

  // Timed transfers with these records over streams in memory.
  FuzzBytes in(data + set_size, size - set_size);
  simulation.crystal_freq = static_cast<uint8_t>(1 + in.byte() % 3);
  simulation.mode = static_cast<uint8_t>(1 + in.byte() % 3);
  uint8_t* r = register_block();
  r[DDRC] = in.byte();
  r[DDRD] = in.byte();
  r[PACTL] = in.byte();
  r[OC1M] = in.byte();
  const int steps = 1 + in.byte() % 64;
  std::vector<uint32_t> gaps;
  for (int i = 0; i < steps; ++i) {
    const uint8_t kind = in.byte();
    // Kinds below 128 are the gap itself, the next ones reach 65535 * 97 = 6356895 cycles, and 250
    // to 255 take any 32-bit count.
    gaps.push_back(kind < 128 ? kind : kind < 250 ? in.word() * 97u : in.u32());  // small, medium, huge
  }
  // Bytes $0A $FF become "A FF ". The five ports get the same text, each through a stream with its
  // own read position.
  std::string numbers;
  for (uint8_t b; !in.empty();) {
    b = in.byte();
    char text[8];
    std::snprintf(text, sizeof text, "%X ", b);
    numbers += text;
  }
  ByteStream inputs[5] = {ByteStream(numbers), ByteStream(numbers), ByteStream(numbers), ByteStream(numbers),
                          ByteStream(numbers)};
  char* out_text[5] = {};
  size_t out_size[5] = {};
  for (int i = 0; i < 5; ++i) {
    all_port_records[i]->input = inputs[i].file();
    // The text pointer and size are brought up to date only by a flush or a close, hence the
    // fflush before lines are counted.
    all_port_records[i]->output = open_memstream(&out_text[i], &out_size[i]);
  }
  update_timed_port_links();

  for (int step = 0; step < steps; ++step) {
    // Taken before the updates, because the checks below compare each port with its state at the
    // start of the step.
    const uint8_t a = r[PORTA], c = r[PORTC], d = r[PORTD];
    const uint8_t ddrc = r[DDRC], ddrd = r[DDRD];
    current.CYCLES += gaps[static_cast<size_t>(step)];
    current.us = cycles_to_us(current.CYCLES, simulation.crystal_freq, current.us);
    porta_update();
    portb_update();
    portc_update();
    portd_update();
    porte_update();
    FUZZ_CHECK((r[PORTA] & 0x70) == (a & 0x70), "PA6-PA4 changed: $%02X -> $%02X", a, r[PORTA]);
    // A set DDRC bit marks an output: with DDRC at $F0 only the low four bits may change.
    FUZZ_CHECK((r[PORTC] & ddrc) == (c & ddrc), "a PORTC output pin changed: $%02X -> $%02X", c, r[PORTC]);
    if (simulation.mode == MODE_EXPANDED) FUZZ_CHECK(r[PORTC] == c, "PORTC input in expanded mode");
    // Bits 7 and 6 must hold whatever DDRD says; with DDRD at $02 the mask is $C2.
    FUZZ_CHECK((r[PORTD] & (ddrd | 0xC0)) == (d & (ddrd | 0xC0)), "a PORTD output pin changed");
    for (int i = 0; i < 5; ++i) {
      std::fflush(all_port_records[i]->output);
      // The bound is on the running total: at most 3 lines after the third step, however many
      // intervals a gap spanned.
      FUZZ_CHECK(count_lines(out_text[i], out_size[i]) <= static_cast<size_t>(step + 1), "port %d: %zu lines in %d steps",
                 i, count_lines(out_text[i], out_size[i]), step + 1);
    }
  }
  for (int i = 0; i < 5; ++i) {
    PORT_INFO& p = *all_port_records[i];
    // Closing completes the text and its size, so it comes before the copy. The buffer then
    // belongs to this code, which frees it.
    std::fclose(p.output);
    p.output = nullptr;
    p.input = nullptr;  // the ByteStream closes it
    const std::string text(out_text[i], out_size[i]);
    std::free(out_text[i]);
    if (i == 4) FUZZ_CHECK(text.empty(), "port E wrote %zu bytes", text.size());
    if (i == 1 && simulation.mode == MODE_EXPANDED) FUZZ_CHECK(text.empty(), "port B wrote in expanded mode");
    for (size_t at = 0; at < text.size();) {
      const size_t end = text.find('\n', at);
      FUZZ_CHECK(end != std::string::npos, "port %d: a line without its end", i);
      FUZZ_CHECK(line_is_well_formed(text.substr(at, end - at)), "port %d: \"%s\"", i, text.substr(at, end - at).c_str());
      at = end + 1;
    }
  }
  update_timed_port_links();
  return 0;
}
