// The files the ports are linked to: opening and closing them, and writing
// them out whichever way the program ends.
#pragma once
#include <csignal>

struct PORT_INFO;

// ---- the links ----
// "none" in any letter case: no file linked.
bool port_name_is_none(const char* name);
// Closes the input (output) link if it is open, takes `name` (at most
// FILE_NAME_LENGTH characters are kept) and, unless it is "none", opens the file for reading
// as text (for writing as text, which empties it). false when the file
// cannot be opened: the link is then closed and its name "none".
bool link_port_input(PORT_INFO& port, const char* name);
bool link_port_output(PORT_INFO& port, const char* name);
// Closes one link (output lines written out first); the name is kept.
void close_port_input(PORT_INFO& port);
void close_port_output(PORT_INFO& port);
// Closes every open link of the five ports, their lines written out.
void close_all_port_files();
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
