// What a dialog could change besides the machine: the marks, the listing
// and where the memory window stands, taken whole to compare before and after.
#pragma once
#include <cstdint>
#include <vector>

#include "machine/code_buffer.h"
#include "memory/memory.h"
#include "tui/screen_state.h"

struct View {
  std::vector<uint8_t> map;
  std::vector<uint16_t> listing;
  int16_t position, top;
  uint16_t mem_view_top, mem_first_watch;
  bool operator==(const View&) const = default;
};

inline View take_view() {
  View v{{}, {}, code_buffer.code_position, code_buffer.code_top, screen_view.mem_view_top,
         screen_view.mem_first_watch};
  for (uint32_t a = 0; a <= 0xFFFF; ++a) v.map.push_back(map_bits(static_cast<uint16_t>(a)));
  for (int i = 0; i < CODE_LINES; ++i) v.listing.push_back(code_buffer.code_map[i]);
  return v;
}
