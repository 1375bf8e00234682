// The File menu and the code listing file.
#pragma once
#include <cstdint>
#include <string>

#include "core/types.h"

void filemenu(uint8_t* direction);
// Writes every non-empty line of the code buffer as "$%4.4X %s\n" to the
// file; FALSE, with the reason in `error` when given, when it is a file the
// session uses or cannot be created or written.
BOOLEAN print_code_buffer(const char* path, std::string* error = nullptr);
