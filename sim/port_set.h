// The saved port configuration: the five port records A to E in one file.
#pragma once
#include "core/types.h"

// Writes the five records. FALSE when the file cannot be created.
BOOLEAN save_port_set(const char* name);
// Reads the five records over the ports and reopens their link files.
// FALSE, with the ports unchanged, when the file cannot be opened.
BOOLEAN load_port_set(const char* name);
