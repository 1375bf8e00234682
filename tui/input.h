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
// An address field of n + 1 cells: a number as read_number takes it, or a
// name of the loaded program's symbols (machine/symbols.h): an entry that
// starts with a letter, '_' or '.' goes on with letters, digits, '_' and
// '.', up to ADDRESS_NAME_MAX of them; longer than the field, it scrolls (the
// field shows its last n + 1 characters). A name the program has no symbol
// of is cancelled as Escape is, with the nearest names on the status line.
constexpr size_t ADDRESS_NAME_MAX = 64;
NumberEntry read_address(int x, int y, int n, int background, int foreground);
// The same for a caller that only stores the address: TRUE with it in *out,
// FALSE on Escape or an unknown name with *out as it was.
bool get_address(int x, int y, int n, int background, int foreground, uint16_t* out);
BOOLEAN getfloat(int x, int y, int w, int background, int foreground, float* result);
uint16_t value(const char* text, int count);
