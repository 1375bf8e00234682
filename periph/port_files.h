// The files the ports are linked to: opening and closing them, and writing
// them out whichever way the program ends.
#pragma once
#include <csignal>
#include <cstdint>
#include <string>

#include "periph/ports.h"

// ---- the links ----
// "none" in any letter case: no file linked.
bool port_name_is_none(const char* name);
// Closes the input (output) link if it is open, takes `name` (at most
// FILE_NAME_LENGTH characters are kept) and, unless it is "none", opens the file for reading
// as text (for writing as text, which empties it). false when the file
// cannot be opened: the link is then closed and its name "none".
// An input must be a regular file (opened without waiting); an output that
// is the same file as one the session reads or writes (base/session_files.h)
// is refused, the file untouched. Each open link is one of the session's
// files until it is closed.
bool link_port_input(PORT_INFO& port, const char* name);
bool link_port_output(PORT_INFO& port, const char* name);
// Why the last link_port_input or link_port_output failed, naming the port,
// the file and the reason ("cannot open port A input 'x': not a regular file
// (it is a FIFO)"); "" when it did not.
const std::string& port_link_error();
// Whether it failed because the output is a file the session uses.
bool port_link_clashed();
// The reason alone of a link that could not be opened ("No such file or
// directory"); "" after a refusal for a clash.
const std::string& port_link_reason();
// After a write to the output link: a write that failed closes the link
// (its name "none") and is reported once (report_output_failure) with the
// file and the reason. Closing an output link reports a failed last write
// the same way.
void check_port_output(PORT_INFO& port);
// Closes one link (output lines written out first); the name is kept.
void close_port_input(PORT_INFO& port);
void close_port_output(PORT_INFO& port);
// Closes every open link of the five ports, their lines written out.
void close_all_port_files();

// ---- reading the input files ----
// The next value of the port's input file (read_port_token), its line
// counted. At the end of the file or a bad token: false, and the first time
// for this link the input stop handler is told.
bool take_port_value(PORT_INFO& port, uint8_t* value);
// The next pair of an "At" file likewise (read_port_stimulus).
bool take_port_stimulus(PORT_INFO& port, uint64_t* at_ns, uint8_t* value);
// Told once per link when its input file has no more values: the port's
// letter ('A' .. 'E'), the file's name, and the line of the last value
// taken (0 for none) at the end, or the line of the bad token.
using PortInputStopHandler = void (*)(char port, const char* file, uint32_t line, bool bad_token);
void set_port_input_stop_handler(PortInputStopHandler handler);  // nullptr: nobody is told
// The port's letter, or '?' for a record that is none of the five.
char port_letter(const PORT_INFO& port);

// ---- writing the output files out ----
// An output stream is written out after this many lines at the latest, so
// that a file followed during a long run (tail -f) keeps up with it.
constexpr uint32_t PORT_LINES_PER_FLUSH = 4096;
// Every output stream's lines written out now: after a single step, when a
// run stops, and during a run whenever the console looks at the terminal.
void flush_port_outputs();
[[gnu::noinline]] void flush_port_output(PORT_INFO& port);
// Counts a line written to the port's output stream.
inline void port_line_written(PORT_INFO& port) {
  if (++port.unflushed_lines >= PORT_LINES_PER_FLUSH) [[unlikely]] flush_port_output(port);
}
// The port records in the order A to E.
extern PORT_INFO* const all_port_records[5];

// ---- ending the program with links open ----
// The port streams are buffered. At a normal end close_all_port_files()
// writes them out; install_port_file_exit_handlers() makes sure that the
// other ends do too: an exit() anywhere (a fatal error) through atexit, and
// SIGINT, SIGTERM, SIGHUP and SIGQUIT through a handler placed in front of
// the one installed before it (the terminal's, which gives the terminal back
// and ends the program). The handler writes the output streams out before
// passing the signal on; if the signal arrives while a port stream is being
// used, that work is finished first (PortFileWork below) and the signal
// passed on right after it, so no stream is flushed in an unknown state.
void install_port_file_exit_handlers();

// Every use of a port stream runs inside one of these.
extern volatile sig_atomic_t port_file_work_depth;
extern volatile sig_atomic_t port_file_pending_signal;
[[gnu::noinline]] void finish_pending_port_signal();
struct PortFileWork {
  PortFileWork() { port_file_work_depth = port_file_work_depth + 1; }
  ~PortFileWork() {
    port_file_work_depth = port_file_work_depth - 1;
    if (port_file_work_depth == 0 && port_file_pending_signal != 0) [[unlikely]] finish_pending_port_signal();
  }
  PortFileWork(const PortFileWork&) = delete;
  PortFileWork& operator=(const PortFileWork&) = delete;
};
