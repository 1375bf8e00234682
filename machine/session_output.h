// Writing one of the simulator's own files (a code listing, a mark list, a
// port set) as one of the session's outputs.
#pragma once
#include <cstddef>
#include <string>

// Writes `size` bytes to `path`, created or emptied, unless it is a file
// the session reads or writes (base/session_files.h): then nothing is
// touched. The open does not wait (a FIFO nobody reads fails at once).
// false with the reason in `error` when given, naming `what` and the file:
// "the mark list 'x' is the program 'x'; choose another name", "cannot open
// the code listing 'x': ...", "cannot write the port set 'x': No space left
// on device".
bool write_session_output(const char* path, const char* what, const void* data, size_t size, std::string* error);
