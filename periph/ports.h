// The parallel ports A to E and their links to text files.
//
// Each port can take its input pins from a text file of hexadecimal numbers
// and log its value to a text file of "<us> us <bits>" lines, by one of three
// methods per direction: "Verbose" (at every read or write of the port by the
// program, done by the memory path through memory/port_hooks.h), "Time"
// (at fixed gaps of simulated time) or "Random" (at random gaps within a
// range), done by porta_update .. porte_update after every executed step.
// An input has a fourth method, "At" (3): its file holds "TIME VALUE" pairs
// (read_port_stimulus), and each value reaches the pins in the first step
// that ends after its time.
//
// Timed transfers compare exact times: whole nanoseconds of the elapsed
// simulated time (port_time_us(): the timer's 64-bit peripheral_us(), which
// goes on across the 32-bit wrap of the cycle count, less what reset Cycles
// took off the processor's count, so that the transfers wait until the
// count passes their times again, as after a reset). A gap is its float value in seconds
// rounded to the nearest nanosecond. The float time fields of the record
// show the same times in seconds for the saved record; nothing compares them.
// A gap of 0 or less (or one that rounds to 0 ns, or is not a number) makes
// one transfer in each step in which the time has moved past the time held,
// which then becomes the step's time: the loop always ends.
#pragma once
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/types.h"
#include "memory/registers.h"

// One port's file links. The fields up to next_randin are those of a saved
// port record, in its order; the 86-byte record layout is written and read
// field by field (encode_port_record / decode_port_record), never by memcpy.
struct PORT_INFO {
  uint16_t address;            // offset of the data register in the block
  char input_filename[FILE_NAME_SIZE];  // "none" when no file is linked
  FILE* input;                 // open input stream, or nullptr
  uint8_t input_method;        // 0 "Verbose", 1 "Time", 2 "Random", 3 "At"
  float input_interval;        // seconds between inputs for "Time"
  float input_range[2];        // lowest and highest gap for "Random"
  char output_filename[FILE_NAME_SIZE];
  FILE* output;
  uint8_t output_method;
  float output_interval;
  float output_range[2];
  float next_inrandom_time;    // not used; kept 0
  float next_ininterval_time;  // next "Time" input in seconds, 0 = not started
  float next_outrandom_time;   // not used; kept 0
  float next_outinterval_time; // next "Time" output line
  float next_randout;          // next "Random" output line
  float next_randin;           // next "Random" input

  // Not part of the saved record: the exact times (ns of elapsed simulated
  // time, 0 = not started) that the four float times above show.
  uint64_t ininterval_ns;
  uint64_t randin_ns;
  uint64_t outinterval_ns;
  uint64_t randout_ns;
  // "At": the pair read ahead (its time in ns and its value), whether one
  // is held, and whether the file has given its last one.
  uint64_t at_ns;
  uint8_t at_value;
  bool at_held;
  bool at_done;
  // The input file's reading place for its notes: the line the reading
  // stands on (from 1), the line of the last value taken (0: none yet), and
  // whether its end or a bad token has been told already.
  uint32_t input_line;
  uint32_t input_value_line;
  bool input_stop_told;
  // Output lines written since the stream was last written out.
  uint32_t unflushed_lines;
};

extern PORT_INFO porta_info, portb_info, portc_info, portd_info, porte_info;

// Offsets of the port data registers from the register block base, by the
// names the port records and dialogs use.
enum : uint16_t { PORTA_OFFSET = PORTA, PORTB_OFFSET = PORTB, PORTC_OFFSET = PORTC,
                  PORTCL_OFFSET = PORTCL, PORTD_OFFSET = PORTD, PORTE_OFFSET = PORTE };

enum : uint8_t { PORT_VERBOSE = 0, PORT_TIME = 1, PORT_RANDOM = 2, PORT_AT = 3 };
// The methods an input (output) link can take; any other reads as Verbose.
constexpr uint8_t PORT_INPUT_METHODS = 4, PORT_OUTPUT_METHODS = 3;

// The elapsed time the timed transfers count in, in us: 0 at start-up and at
// a reset, and set back with the processor's count by reset Cycles.
uint64_t port_time_us();

// A time as the port links take it: a decimal number (a sign, a fraction
// and an exponent allowed), then nothing, for `plain_unit` seconds, or one of
// the units "s", "ms", "us", "ns" or "cycles" (E cycles at the crystal of
// the simulation). false for anything else (also for a count of cycles
// when the crystal code has no cycle length).
bool parse_port_time(const char* text, double plain_unit, double* seconds);
constexpr double SECONDS = 1.0, MICROSECONDS = 1e-6;

// True while any port has a "Time" or "Random" file link, whose transfers
// porta_update .. porte_update make; the dispatcher calls them only then.
// update_timed_port_links() recomputes it; everything that opens or closes a
// link or changes a method calls it.
extern bool timed_port_links_active;
void update_timed_port_links();
// When the next timed transfer is due, for the peripheral clock: false when
// one is due at the next update whatever the time; otherwise *after_ns is
// the time (ns of elapsed simulated time) after which the first one is due,
// UINT64_MAX for none: the update does it in the first step whose time is
// past *after_ns.
bool next_timed_port_transfer(uint64_t* after_ns);

// All five records to their start-up values (open links are closed first),
// and the random generator back to the start of its sequence.
void port_defaults();
void porta_update();
void portb_update();
void portc_update();
void portd_update();
void porte_update();
// The links that act on nothing: port B has no input pins and port E no
// output ones; such a link is kept (and saved) but never used.
bool port_input_unused(const PORT_INFO& port);
bool port_output_unused(const PORT_INFO& port);

// low + (r / 32767) x (high - low), r drawn uniformly from 0 to 32767 by a
// generator that is never seeded: every run draws the same sequence.
float random_float(float low, float high);
// The generator's integer, 0 to 32767.
int port_random();

// ---- the saved record ----
constexpr size_t PORT_RECORD_SIZE = 86;
// Byte offsets of the fields in a saved record (little-endian, no padding).
enum : size_t {
  REC_ADDRESS = 0, REC_INPUT_FILENAME = 2, REC_INPUT = 15, REC_INPUT_METHOD = 19,
  REC_INPUT_INTERVAL = 20, REC_INPUT_RANGE = 24, REC_OUTPUT_FILENAME = 32, REC_OUTPUT = 45,
  REC_OUTPUT_METHOD = 49, REC_OUTPUT_INTERVAL = 50, REC_OUTPUT_RANGE = 54,
  REC_NEXT_INRANDOM_TIME = 62, REC_NEXT_ININTERVAL_TIME = 66, REC_NEXT_OUTRANDOM_TIME = 70,
  REC_NEXT_OUTINTERVAL_TIME = 74, REC_NEXT_RANDOUT = 78, REC_NEXT_RANDIN = 82,
};
static_assert(REC_INPUT - REC_INPUT_FILENAME == FILE_NAME_SIZE &&
              REC_OUTPUT - REC_OUTPUT_FILENAME == FILE_NAME_SIZE);
// The record's 86 bytes. The two stream fields are written as 0.
void encode_port_record(const PORT_INFO& port, uint8_t out[PORT_RECORD_SIZE]);
// Every saved field from the 86 bytes; the streams and exact times are left
// alone. A file name without its terminator within its FILE_NAME_SIZE bytes is damaged
// and reads as "none", so that no file of a cut-off name is opened (or, for
// output, emptied).
void decode_port_record(const uint8_t in[PORT_RECORD_SIZE], PORT_INFO& port);
