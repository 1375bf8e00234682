/*
 * Turns a chip name, in any letter case and in full or shortened, into its index in chip_names, 1
 * to 8, or 0 when none matches.
 */
#include "machine/chip_names.h"

#include <cstddef>

#include "memory/memory.h"

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] >= 'a' && a[i] <= 'z' ? a[i] - 32 : a[i];
    const char y = b[i] >= 'a' && b[i] <= 'z' ? b[i] - 32 : b[i];
    if (x != y) return false;
  }
  return true;
}

int chip_by_name(std::string_view name) {
  for (int chip = 1; chip <= 8; ++chip) {
    const std::string_view full = chip_names[chip];
    // A full name MC68HC11xx also matches as 68HC11xx, 11xx or, below, xx. substr throws if a
    // table name is shorter than 6.
    if (equal_ignoring_case(name, full) || equal_ignoring_case(name, full.substr(2)) ||
        equal_ignoring_case(name, full.substr(6)))
      return chip;
    if (full.substr(0, 8) == "MC68HC11" && equal_ignoring_case(name, full.substr(8))) return chip;
  }
  return 0;
}
