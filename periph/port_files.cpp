// Opening and closing the port link files, and writing them out whichever
// way the program ends.
#include <strings.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <cstdlib>
#include <cstring>

#include "periph/port_files.h"
#include "periph/ports.h"
#include "base/session_files.h"
#include "base/signal_chain.h"
#include "memory/port_hooks.h"
#include "memory/warnings.h"

volatile sig_atomic_t port_file_work_depth = 0;
volatile sig_atomic_t port_file_pending_signal = 0;

namespace {

void set_name(char (&field)[FILE_NAME_SIZE], const char* name) {
  const size_t n = strnlen(name, FILE_NAME_LENGTH);
  std::memmove(field, name, n);
  field[n] = '\0';
}

std::string link_error;
std::string link_reason;
bool link_clash = false;

std::string link_text(const PORT_INFO& port, bool output, const char* name) {
  return std::string("port ") + port_letter(port) + (output ? " output '" : " input '") + name + "'";
}

// Closes an output stream, its last lines written out first; a write that
// fails there is reported like one that fails on the way.
void close_output(PORT_INFO& port) {
  if (!port.output) return;
  bool written;
  int error_number;
  {
    PortFileWork work;
    errno = 0;
    written = std::fflush(port.output) == 0 && !std::ferror(port.output);
    error_number = errno ? errno : EIO;
    std::fclose(port.output);
    port.output = nullptr;
  }
  forget_session_files(&port.output);
  if (!written) {
    ask_attention(ATTENTION_RUN);  // a run may stop on it
    report_output_failure("cannot write " + link_text(port, true, port.output_filename) + ": " +
                          std::strerror(error_number));
  }
}

bool link(PORT_INFO& port, bool output, const char* name) {
  FILE*& stream = output ? port.output : port.input;
  char (&field)[FILE_NAME_SIZE] = output ? port.output_filename : port.input_filename;
  char chosen[FILE_NAME_SIZE];
  set_name(chosen, name);  // name may be the field itself (a reopen)
  link_error.clear();
  link_reason.clear();
  link_clash = false;
  if (output) {
    close_output(port);
  } else if (stream) {
    PortFileWork work;
    std::fclose(stream);
    stream = nullptr;
  }
  forget_session_files(&stream);
  std::memcpy(field, chosen, sizeof chosen);
  if (!port_name_is_none(chosen)) {
    FILE* opened = nullptr;
    if (!output) {
      std::string reason;
      opened = open_regular_stream(chosen, "r", reason);
      if (!opened) {
        link_reason = open_reason(reason);
        link_error = "cannot open " + link_text(port, false, chosen) + ": " + reason;
      }
    } else if (const SessionFile* clash = session_clash(chosen)) {
      link_error = link_text(port, true, chosen) + " is " + clash->what + "; choose another name";
      link_clash = true;
    } else {
      opened = open_output_stream(chosen, "w");
      if (!opened) {
        link_reason = std::strerror(errno);
        link_error = "cannot open " + link_text(port, true, chosen) + ": " + link_reason;
      }
    }
    {
      PortFileWork work;
      stream = opened;
    }
    if (opened) {
      remember_session_fd(fileno(opened), link_text(port, output, chosen), &stream);
    } else {
      std::strcpy(field, "none");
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
  forget_session_files(&stream);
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
  return link(port, false, name);
}

bool link_port_output(PORT_INFO& port, const char* name) { return link(port, true, name); }

const std::string& port_link_error() { return link_error; }
bool port_link_clashed() { return link_clash; }
const std::string& port_link_reason() { return link_reason; }

void check_port_output(PORT_INFO& port) {
  if (!port.output || !ferror_unlocked(port.output)) [[likely]] return;
  const int error_number = errno ? errno : EIO;
  {
    PortFileWork work;
    std::fclose(port.output);  // what is still buffered cannot be written either
    port.output = nullptr;
  }
  forget_session_files(&port.output);
  const std::string message =
      "cannot write " + link_text(port, true, port.output_filename) + ": " + std::strerror(error_number);
  std::strcpy(port.output_filename, "none");
  update_timed_port_links();
  ask_attention(ATTENTION_RUN);  // a run may stop on it
  report_output_failure(message);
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
void close_port_output(PORT_INFO& port) {
  close_output(port);
  update_timed_port_links();
}

void close_all_port_files() {
  for (PORT_INFO* p : all_port_records) {
    close_stream(p->input);
    close_output(*p);
  }
  update_timed_port_links();
}

void install_port_file_exit_handlers() {
  if (installed) return;
  installed = true;
  std::atexit(close_all_port_files);
  chain_ending_signals(on_ending_signal, handler_before);
}
