// The breakpoint and watch list files.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/types.h"

// The breakpoint or watch list (mark MAP_BREAKPOINT or MAP_WATCHPOINT): one
// "%x\n" line per marked address, ascending. FALSE, with the reason in
// `error` when given, when the file is one the session uses, or cannot be
// created or written.
BOOLEAN save_mark_file(const char* path, uint8_t mark, std::string* error = nullptr);
// Replaces every mark of the kind by the addresses of the file's lines
// (lines without a number at their start are skipped). FALSE, with the
// marks unchanged and the reason in `error` when given, when the file is no
// regular file (opened without waiting) or cannot be read.
BOOLEAN load_mark_file(const char* path, uint8_t mark, std::string* error = nullptr);
// The same from a stream open for reading (left open).
BOOLEAN load_mark_stream(std::FILE* f, uint8_t mark);
