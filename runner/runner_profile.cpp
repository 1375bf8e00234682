/*
 * Spreads the symbols over a table with one stretch number per 16-bit address, so that counting a
 * step is a lookup instead of a search. The same number indexes names_ and counts_, which
 * therefore stay equally long. After the run, lines() sorts the stretches that ran and
 * write_profile prints them.
 */
#include "runner/runner_profile.h"

#include <algorithm>

Profiler::Profiler(const SymbolTable& symbols) : stretch_(new uint32_t[0x10000]) {
  names_.push_back(PROFILE_NONE);
  uint32_t at = 0;  // the stretch of the addresses from `from` on
  uint32_t from = 0;
  const std::vector<Symbol>& all = symbols.by_address();
  for (size_t i = 0; i < all.size(); ++i) {
    if (i > 0 && all[i - 1].address == all[i].address) continue;  // a second name of the address
    // The end is exclusive, and the addresses must ascend. Symbols at $1000 and $2000 give 0 up to
    // $0FFF, 1 up to $1FFF and, by the fill after the loop, 2 up to $FFFF.
    std::fill(stretch_.get() + from, stretch_.get() + all[i].address, at);
    from = all[i].address;
    names_.push_back(all[i].name);
    at = static_cast<uint32_t>(names_.size() - 1);
  }
  std::fill(stretch_.get() + from, stretch_.get() + 0x10000, at);
  counts_.resize(names_.size());
}

std::vector<ProfileLine> Profiler::lines() const {
  std::vector<size_t> order;
  for (size_t i = 0; i < counts_.size(); ++i)
    if (counts_[i].instructions || counts_[i].cycles) order.push_back(i);
  // The stretches are numbered in address order.
  std::stable_sort(order.begin(), order.end(),
                   [this](size_t a, size_t b) { return counts_[a].cycles > counts_[b].cycles; });
  std::vector<ProfileLine> lines;
  for (size_t i : order) lines.push_back({names_[i], counts_[i].instructions, counts_[i].cycles});
  return lines;
}

bool write_profile(FILE* out, const std::vector<ProfileLine>& lines) {
  for (const ProfileLine& line : lines)
    if (std::fprintf(out, "%s %llu %llu\n", line.name.c_str(), static_cast<unsigned long long>(line.instructions),
                     static_cast<unsigned long long>(line.cycles)) < 0)
      return false;
  return true;
}
