// The saved port set: the five port link records A to E, 86 bytes each
// (periph/ports.h gives the record layout), in one binary file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/types.h"

// Writes the five records. FALSE, with the reason in `error` when given,
// when the file is one the session uses, or cannot be created or written.
BOOLEAN save_port_set(const char* name, std::string* error = nullptr);

// What a load of a set found: why the set could not be read, and the links
// it could not make (a name that is not a plain file name of the working
// directory, a file that cannot be opened, an output that is a file the
// session uses: `clash`).
struct PortSetReport {
  std::string error;
  std::vector<std::string> links;
  bool clash = false;
};
// Reads the five records over the port records, closes every open link
// first, sets the timing fields to 0 and opens the files the records name
// (input for reading, output for writing, which empties it); a file that
// cannot be opened, a name with a "/" (or "." or ".."), and an output that
// is the set itself or another file of the session leave the link closed
// and its name "none", each said in `report`. FALSE, with nothing changed
// and the reason in report->error, when the set is no regular file or
// cannot be read.
BOOLEAN load_port_set(const char* name, PortSetReport* report = nullptr);
// The records from a port set file's bytes (`size` of them, at most five
// records; a shorter set changes only the fields it holds), the addresses
// the ports' own, unknown methods "Verbose" (an input knows "At" too), the
// timing fields 0; a name the end of the bytes cuts is "none". Opens and
// closes nothing: the links are load_port_set's.
void take_port_set_bytes(const uint8_t* data, size_t size);

// An input file that ends, or meets a token that is not a number, says so
// once per link (the port, the file, the line) as a passing status
// message: on the status line of the screen, on standard error without one.
void install_port_input_notes();
