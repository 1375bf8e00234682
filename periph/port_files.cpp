// Opening and closing the port link files, and writing them out whichever
// way the program ends.
#include <strings.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "periph/port_files.h"
#include "periph/ports.h"
#include "base/signal_chain.h"
#include "memory/port_hooks.h"

volatile sig_atomic_t port_file_work_depth = 0;
volatile sig_atomic_t port_file_pending_signal = 0;

namespace {

void set_name(char (&field)[FILE_NAME_SIZE], const char* name) {
  const size_t n = strnlen(name, FILE_NAME_LENGTH);
  std::memmove(field, name, n);
  field[n] = '\0';
}

bool link(FILE*& stream, char (&field)[FILE_NAME_SIZE], const char* name, const char* mode) {
  char chosen[FILE_NAME_SIZE];
  set_name(chosen, name);  // name may be the field itself (a reopen)
  {
    PortFileWork work;
    if (stream) std::fclose(stream);
    stream = nullptr;
    std::memcpy(field, chosen, sizeof chosen);
    if (!port_name_is_none(chosen)) {
      stream = std::fopen(chosen, mode);
      if (!stream) std::strcpy(field, "none");
    }
  }
  update_timed_port_links();
  return port_name_is_none(chosen) || stream != nullptr;
}

void close_stream(FILE*& stream) {
  if (!stream) return;
  {
    PortFileWork work;
    std::fclose(stream);
    stream = nullptr;
  }
  update_timed_port_links();
}

// ---- signals ----
struct sigaction handler_before[SIGNAL_SLOTS];
bool installed = false;

// Only called when no port stream is in use, so each stream is in a known
// state; fflush of one stream takes that stream's lock alone.
void write_out_output_streams() {
  for (PORT_INFO* p : all_port_records)
    if (p->output) std::fflush(p->output);
}

// Hands the signal to the handler that was there before ours.
void pass_on(int sig) { pass_signal_on(sig, handler_before[sig]); }

void on_ending_signal(int sig) {
  if (port_file_work_depth != 0) {
    port_file_pending_signal = sig;  // PortFileWork ends it when the work is done
    return;
  }
  write_out_output_streams();
  pass_on(sig);
}

}  // namespace

void finish_pending_port_signal() {
  const int sig = port_file_pending_signal;
  port_file_pending_signal = 0;
  write_out_output_streams();
  pass_on(sig);
}

bool port_name_is_none(const char* name) { return strcasecmp(name, "none") == 0; }

bool link_port_input(PORT_INFO& port, const char* name) {
  // A new reading starts at the first line, with a pair yet to be read.
  port.input_line = 1;
  port.input_value_line = 0;
  port.input_stop_told = false;
  port.at_held = false;
  port.at_done = false;
  return link(port.input, port.input_filename, name, "r");
}

bool link_port_output(PORT_INFO& port, const char* name) {
  return link(port.output, port.output_filename, name, "w");
}

void close_port_input(PORT_INFO& port) { close_stream(port.input); }

namespace {

PortInputStopHandler input_stop_handler = nullptr;

// The reading's outcome, told once when it is the last.
bool taken(PORT_INFO& port, PortRead read) {
  if (read == PortRead::value) {
    port.input_value_line = port.input_line;
    return true;
  }
  if (!port.input_stop_told) {
    port.input_stop_told = true;
    const bool bad = read == PortRead::bad;
    if (input_stop_handler)
      input_stop_handler(port_letter(port), port.input_filename, bad ? port.input_line : port.input_value_line, bad);
  }
  return false;
}

}  // namespace

bool take_port_value(PORT_INFO& port, uint8_t* value) {
  return taken(port, read_port_token(port.input, value, &port.input_line));
}

bool take_port_stimulus(PORT_INFO& port, uint64_t* at_ns, uint8_t* value) {
  return taken(port, read_port_stimulus(port.input, at_ns, value, &port.input_line));
}

void set_port_input_stop_handler(PortInputStopHandler handler) { input_stop_handler = handler; }

char port_letter(const PORT_INFO& port) {
  for (int i = 0; i < 5; ++i)
    if (all_port_records[i] == &port) return static_cast<char>('A' + i);
  return '?';
}

void flush_port_output(PORT_INFO& port) {
  port.unflushed_lines = 0;
  if (!port.output) return;
  PortFileWork work;
  std::fflush(port.output);
}

void flush_port_outputs() {
  for (PORT_INFO* p : all_port_records)
    if (p->output && p->unflushed_lines != 0) flush_port_output(*p);
}
void close_port_output(PORT_INFO& port) { close_stream(port.output); }

void close_all_port_files() {
  for (PORT_INFO* p : all_port_records) {
    close_stream(p->input);
    close_stream(p->output);
  }
}

void install_port_file_exit_handlers() {
  if (installed) return;
  installed = true;
  std::atexit(close_all_port_files);
  chain_ending_signals(on_ending_signal, handler_before);
}
