// zorbu-run's profile: the instructions executed and the cycles spent in
// each symbol's stretch, from its address up to the next symbol's; what runs
// below every symbol counts under "(none)". An interrupt handler counts where
// it runs. A step of a halted processor is no instruction: the cycles a WAI
// waits (one a step) count where the WAI is.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "machine/symbols.h"

// The name of what runs below every symbol.
constexpr const char* PROFILE_NONE = "(none)";

struct ProfileLine {
  std::string name;
  uint64_t instructions = 0;
  uint64_t cycles = 0;
};

class Profiler {
 public:
  // Stretches of `symbols`, one for each address that has a name (named by
  // its first name), and the one below them all.
  explicit Profiler(const SymbolTable& symbols);

  // A step that executed the instruction at `pc` and spent `cycles`.
  void executed(uint16_t pc, uint32_t cycles) {
    const uint32_t at = stretch_[pc];
    counts_[at].instructions += 1;
    counts_[at].cycles += cycles;
    last_ = at;
  }
  // A step that executed nothing (a halted processor, a reset): its cycles
  // count where the last instruction ran.
  void halted(uint32_t cycles) { counts_[last_].cycles += cycles; }

  // The stretches that ran, most cycles first; of equal cycles, the lower
  // address first ("(none)" lowest of all).
  std::vector<ProfileLine> lines() const;

 private:
  struct Counts {
    uint64_t instructions = 0;
    uint64_t cycles = 0;
  };
  std::unique_ptr<uint32_t[]> stretch_;  // per address: its stretch (0: below every symbol)
  std::vector<Counts> counts_;
  std::vector<std::string> names_;
  uint32_t last_ = 0;
};

// The lines as `--profile` writes them: "NAME INSTRUCTIONS CYCLES" each.
// false when they could not be written.
bool write_profile(FILE* out, const std::vector<ProfileLine>& lines);
