// The ncursesw terminal backend.
#pragma once
#include "ui/backend.h"

// Takes over the terminal (raw keys, mouse reporting, hidden cursor) and
// returns the backend; the terminal is given back by shutdown(), at exit and
// on SIGINT, SIGTERM and SIGHUP. Returns nullptr with a message on standard
// error when standard input/output is not a terminal.
Backend* open_terminal_backend();
