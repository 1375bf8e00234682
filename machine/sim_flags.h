// The run options and display switches that the settings file keeps.
#pragma once
#include <cstdint>

#include "core/types.h"

// Run options and display switches, one byte; bit 0 first. Default $27.
union SIM_FLAGS {
  uint8_t all;
  struct {
    uint8_t stop_on_error : 1;
    uint8_t stop_on_interrupt : 1;
    uint8_t stop_on_watch_change : 1;
    uint8_t fast_run_in_progress : 1;
    uint8_t memory_watches : 1;
    uint8_t code_method : 1;  // 1 listing by address, 0 execution trace
    uint8_t unused : 2;
  };
};

extern SIM_FLAGS sim_flags;
constexpr uint8_t SIM_FLAGS_DEFAULT = 0x27;
