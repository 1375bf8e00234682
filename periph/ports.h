// The parallel ports A to E and their links to text files.
#pragma once
#include <cstdint>
#include <cstdio>

#include "memory/registers.h"

// One port's file links. The field order is that of a saved port record; the
// 86-byte file layout is written and read field by field, never by memcpy.
struct PORT_INFO {
  uint16_t address;            // offset of the data register in the block
  char input_filename[13];     // "none" when no file is linked
  FILE* input;                 // open input stream, or nullptr
  uint8_t input_method;        // 0 "Verbose", 1 "Time", 2 "Random"
  float input_interval;        // seconds between inputs for "Time"
  float input_range[2];        // lowest and highest gap for "Random"
  char output_filename[13];
  FILE* output;
  uint8_t output_method;
  float output_interval;
  float output_range[2];
  float next_inrandom_time;    // not used; kept 0
  float next_ininterval_time;  // next "Time" input, 0 = not started
  float next_outrandom_time;   // not used; kept 0
  float next_outinterval_time;
  float next_randout;
  float next_randin;
};

extern PORT_INFO porta_info, portb_info, portc_info, portd_info, porte_info;

// Offsets of the port data registers from the register block base, by the
// names the port records and dialogs use.
enum : uint16_t { PORTA_OFFSET = PORTA, PORTB_OFFSET = PORTB, PORTC_OFFSET = PORTC,
                  PORTCL_OFFSET = PORTCL, PORTD_OFFSET = PORTD, PORTE_OFFSET = PORTE };

// True while any port has a "Time" or "Random" file link, whose transfers
// porta_update .. porte_update make; the dispatcher calls them only then.
// Whatever opens or closes such a link keeps this up to date.
extern bool timed_port_links_active;

void port_defaults();
void porta_update();
void portb_update();
void portc_update();
void portd_update();
void porte_update();
float random_float(float low, float high);
