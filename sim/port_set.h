// The saved port set: the five port link records A to E, 86 bytes each
// (periph/ports.h gives the record layout), in one binary file.
#pragma once
#include "core/types.h"

// Writes the five records. FALSE when the file cannot be created or written.
BOOLEAN save_port_set(const char* name);
// Reads the five records over the port records, closes every open link
// first, sets the timing fields to 0 and opens the files the records name
// (input for reading, output for writing, which empties it); a file that
// cannot be opened leaves its link closed and its name "none". FALSE, with
// nothing changed, when the file cannot be opened.
BOOLEAN load_port_set(const char* name);
