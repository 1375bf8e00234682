// The 80 x 25 cell screen: a code page 437 character and an attribute
// (background << 4 | foreground) per cell.
#pragma once
#include <cstdint>

constexpr int SCREEN_COLS = 80;
constexpr int SCREEN_ROWS = 25;
constexpr int SAVE_BUFFER_CELLS = 1700;

struct Cell {
  uint8_t ch;
  uint8_t attr;
};

// The text screen the program draws into, row-major: vid_mem[row * 80 + col].
extern Cell* vid_mem;
// The two screen-save buffers, 1700 cells each.
extern Cell* buf_ptr[2];

inline uint8_t make_attr(int background, int foreground) {
  return static_cast<uint8_t>(((background & 15) << 4) | (foreground & 15));
}
