// Single-line input fields drawn in place.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/types.h"

// A name typed in a file name box: up to 255 bytes, path included, and the
// terminator. (A port's file names are shorter: FILE_NAME_SIZE.)
constexpr size_t FILE_PATH_SIZE = 256;

// A file name typed in a field of `width` cells at (x, y): printable
// characters, at most `capacity` - 1 of them, into `destination` (`capacity`
// bytes). The entry starts with `initial` (Enter alone keeps it). A text
// longer than the field scrolls: the field shows its last `width`
// characters, the cursor just after them. FALSE on Escape, `destination`
// left as it was.
BOOLEAN get_name(char* destination, size_t capacity, int x, int y, int width, int background,
                 int foreground, const char* initial = "");
// What a number field gave. Enter takes the entry: "$" and up to n
// hexadecimal digits, or up to n + 1 decimal digits, kept to 16 bits; an
// entry without a digit reads 0 and is `empty`. Escape cancels: nothing to
// store.
struct NumberEntry {
  bool cancelled = false;
  bool empty = false;
  uint16_t value = 0;
};
// A number field of n + 1 cells at (x, y), in the colours given.
NumberEntry read_number(int x, int y, int n, int background, int foreground);
// The same for a caller that only stores the number: TRUE with it in *out,
// FALSE on Escape with *out as it was.
bool get_value(int x, int y, int n, int background, int foreground, uint16_t* out);
BOOLEAN getfloat(int x, int y, int w, int background, int foreground, float* result);
uint16_t value(const char* text, int count);
