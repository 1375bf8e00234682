// The "Verbose" port transfers: one value taken from a port's input file at
// each read of its data register, one line written to its output file at each
// write. The memory path (memory/access.cpp) decides when a transfer is due
// (method 0 and the stream open, the access not refused) and calls the
// port's hook; the hooks do the file work. The defaults below do the real
// transfer; tests and other front ends may install their own.
#pragma once
#include <cstdint>
#include <cstdio>

#include "periph/ports.h"

enum PORT_ID : uint8_t { PORT_A, PORT_B, PORT_C, PORT_D, PORT_E, PORT_COUNT };

// Takes the next value from port.input into *value. Returns false when no
// value could be read (end of file, or a token that is not hexadecimal);
// *value is then left alone and the caller changes nothing.
typedef bool (*PORT_INPUT_HOOK)(PORT_INFO& port, uint8_t* value);
// Writes one line for `value` (the byte the port shows) to port.output.
typedef void (*PORT_OUTPUT_HOOK)(PORT_INFO& port, uint8_t value);

struct PORT_HOOKS {
  PORT_INPUT_HOOK input;
  PORT_OUTPUT_HOOK output;
};

// The hooks of one port. A null member puts that hook back to its default.
void set_port_hooks(PORT_ID port, PORT_HOOKS hooks);
PORT_HOOKS port_hooks(PORT_ID port);
// All five ports back to the default hooks.
void reset_port_hooks();

// The file formats of the port links, shared by every kind of transfer.
//
// Reads the next number of an input file: white space is skipped, then an
// unsigned hexadecimal number as "%X" takes it (an optional sign and "0x"
// prefix, then hex digits of either case). Only the low eight bits are kept,
// however many digits the number has. At end of file, or when the next token
// is not hexadecimal (a sign without digits included), false is returned; a
// bad token also stops every later read of that file (the file is passed
// over to its end)
// until the link is reopened.
bool read_port_value(FILE* in, uint8_t* value);
// The same, telling the end of the file from a bad token, and adding 1 to
// *line (when given) for every line end it passes.
enum class PortRead : uint8_t { value, end, bad };
PortRead read_port_token(FILE* in, uint8_t* value, uint32_t* line);
// One pair of an "At" stimulus file: a time (a decimal number of us, or a
// number with a unit as parse_port_time takes it; not negative), blanks, and
// a value as read_port_value reads it. The time in whole ns of port time.
// A pair that is not both is bad (and, as for the values, stops the file).
PortRead read_port_stimulus(FILE* in, uint64_t* at_ns, uint8_t* value, uint32_t* line);
// Writes "<us> us " and the low `bits` bits of value, most significant
// first, as digits 0 and 1, then a line end: "%lu us %d%d%d%d%d%d%d%d\n"
// for bits = 8.
void write_port_line(FILE* out, uint32_t us, uint8_t value, int bits);

// Default hooks: read_port_value on port.input; write_port_line on
// port.output with current.us, eight bits (port D: six, bits 5 to 0).
bool default_port_input(PORT_INFO& port, uint8_t* value);
void default_port_output(PORT_INFO& port, uint8_t value);
void default_portd_output(PORT_INFO& port, uint8_t value);
