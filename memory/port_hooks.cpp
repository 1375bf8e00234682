#include "memory/port_hooks.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "core/cpu.h"
#include "core/format.h"
#include "periph/port_files.h"

namespace {

PORT_HOOKS default_hooks(PORT_ID port) {
  return PORT_HOOKS{default_port_input, port == PORT_D ? default_portd_output : default_port_output};
}

PORT_HOOKS hooks[PORT_COUNT] = {
    {default_port_input, default_port_output}, {default_port_input, default_port_output},
    {default_port_input, default_port_output}, {default_port_input, default_portd_output},
    {default_port_input, default_port_output},
};

}  // namespace

void set_port_hooks(PORT_ID port, PORT_HOOKS h) {
  if (port >= PORT_COUNT) return;
  const PORT_HOOKS d = default_hooks(port);
  hooks[port].input = h.input ? h.input : d.input;
  hooks[port].output = h.output ? h.output : d.output;
}

PORT_HOOKS port_hooks(PORT_ID port) { return port < PORT_COUNT ? hooks[port] : default_hooks(PORT_A); }

void reset_port_hooks() {
  for (int p = 0; p < PORT_COUNT; ++p) hooks[p] = default_hooks(static_cast<PORT_ID>(p));
}

// Done by hand rather than with fscanf("%X"): a number too large for an
// unsigned int is undefined behaviour there, while here only its low eight
// bits are kept, as for any other number.
bool read_port_value(FILE* in, uint8_t* value) { return read_port_token(in, value, nullptr) == PortRead::value; }

namespace {

// The next character that is not white space, counting the line ends.
int skip_blanks(FILE* in, uint32_t* line) {
  int c;
  do {
    c = std::fgetc(in);
    if (c == '\n' && line) ++*line;
  } while (c != EOF && std::isspace(c));
  return c;
}

// Nothing more is read from a file after a bad token.
PortRead bad_token(FILE* in, int c) {
  if (c != EOF) std::fseek(in, 0, SEEK_END);
  return PortRead::bad;
}

}  // namespace

PortRead read_port_token(FILE* in, uint8_t* value, uint32_t* line) {
  if (!in) return PortRead::end;
  int c = skip_blanks(in, line);
  if (c == EOF) return PortRead::end;
  bool negative = false;
  if (c == '+' || c == '-') {
    negative = (c == '-');
    c = std::fgetc(in);
  }
  unsigned low = 0;  // low eight bits of the number read so far
  int digits = 0;
  if (c == '0') {
    digits = 1;
    c = std::fgetc(in);
    if (c == 'x' || c == 'X') {
      c = std::fgetc(in);  // a "0x" with no digit after it is the number 0
    }
  }
  for (int d; (d = hex_digit(c)) >= 0; c = std::fgetc(in)) {
    low = ((low << 4) | static_cast<unsigned>(d)) & 0xFF;
    ++digits;
  }
  if (digits == 0) {
    // A bad token: nothing more is read from this file. (The character, and
    // a sign before it, are consumed by now; a later read would start after
    // them and could find a number there.)
    return bad_token(in, c);
  }
  if (c != EOF) std::ungetc(c, in);
  *value = static_cast<uint8_t>(negative ? (0x100 - low) & 0xFF : low);
  return PortRead::value;
}

PortRead read_port_stimulus(FILE* in, uint64_t* at_ns, uint8_t* value, uint32_t* line) {
  if (!in) return PortRead::end;
  int c = skip_blanks(in, line);
  if (c == EOF) return PortRead::end;
  char word[40];
  size_t n = 0;
  for (; c != EOF && !std::isspace(c); c = std::fgetc(in)) {
    if (n + 1 >= sizeof word) return bad_token(in, c);  // no time is that long
    word[n++] = static_cast<char>(c);
  }
  word[n] = '\0';
  if (c != EOF) std::ungetc(c, in);
  double seconds;
  if (!parse_port_time(word, MICROSECONDS, &seconds) || !(seconds >= 0.0) || !(seconds < 1e9))
    return bad_token(in, c);
  // The value on the same line as its time.
  do c = std::fgetc(in);
  while (c == ' ' || c == '\t' || c == '\r');
  if (c == EOF || c == '\n') return bad_token(in, c);
  std::ungetc(c, in);
  uint8_t v;
  if (read_port_token(in, &v, line) != PortRead::value) return PortRead::bad;
  *at_ns = static_cast<uint64_t>(std::nearbyint(seconds * 1e9));
  *value = v;
  return PortRead::value;
}

// "%lu us " and the digits, made here rather than by fprintf, which costs more
// than the rest of a step that writes a port; every use of a port stream runs
// inside PortFileWork, so its lock need not be taken.
void write_port_line(FILE* out, uint32_t us, uint8_t value, int bits) {
  if (!out) return;
  if (bits < 0) bits = 0;
  if (bits > 8) bits = 8;
  char line[32];
  char decimal[10];
  int n = 0;
  do {
    decimal[n++] = static_cast<char>('0' + us % 10);
    us /= 10;
  } while (us != 0);
  char* p = line;
  while (n > 0) *p++ = decimal[--n];
  std::memcpy(p, " us ", 4);
  p += 4;
  for (int i = 0; i < bits; ++i) *p++ = (value >> (bits - 1 - i)) & 1 ? '1' : '0';
  *p++ = '\n';
  fwrite_unlocked(line, 1, static_cast<size_t>(p - line), out);
}

// The file work runs inside PortFileWork, so that a signal that ends the
// program meanwhile waits until the stream is in a known state.
bool default_port_input(PORT_INFO& port, uint8_t* value) {
  PortFileWork work;
  return take_port_value(port, value);
}

void default_port_output(PORT_INFO& port, uint8_t value) {
  {
    PortFileWork work;
    write_port_line(port.output, current.us, value, 8);
    port_line_written(port);
  }
  check_port_output(port);
}

void default_portd_output(PORT_INFO& port, uint8_t value) {
  {
    PortFileWork work;
    write_port_line(port.output, current.us, value, 6);
    port_line_written(port);
  }
  check_port_output(port);
}
