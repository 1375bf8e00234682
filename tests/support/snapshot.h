// Everything a step can change, taken whole, to compare two ways of running
// the same program field by field: the registers, the pins and the halt
// states, the timer's, the real-time interrupt's and the pulse
// accumulator's times, the ports' timed transfers and the whole memory
// image; and the peripheral clock's bookkeeping (the cycle count it saw
// last, the time of the completed 2^32-cycle laps).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/cpu.h"

struct MachineSnapshot {
  std::vector<uint8_t> image;
  CURRENT regs;
  uint16_t flags;
  uint8_t waiting, stopped, saved_porta, cforc;
  uint64_t counter_time, rti_time, nextinc, laps_us;
  uint8_t oldb7;
  uint32_t seen_cycles;
  uint64_t port_ns[5][4];
  float port_times[5][4];

  static MachineSnapshot take();
};

// The named fields of the machine that differ, one a line ("PC: $E014 !=
// $E016"; at most the first 16 bytes of memory), or "" when the two agree.
std::string differences(const MachineSnapshot& a, const MachineSnapshot& b);
// The same for the clock's bookkeeping, which two paths may leave apart
// without a difference in the machine (a step that stops the processor is
// seen by the peripherals only when a run ends).
std::string bookkeeping_differences(const MachineSnapshot& a, const MachineSnapshot& b);
