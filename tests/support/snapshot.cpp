/*
 * Copies the machine's global state into a plain record and describes how two such records differ,
 * one line per difference. The comparing functions work on the copies alone, so the machine may
 * run on between snapshots. An empty result means that none of the values they compare differ.
 */
#include "tests/support/snapshot.h"

#include <cstring>
#include <sstream>

#include "memory/memory.h"
#include "periph/clock.h"
#include "periph/interrupts.h"
#include "periph/port_files.h"
#include "periph/ports.h"
#include "periph/timer.h"

MachineSnapshot MachineSnapshot::take() {
  MachineSnapshot s;
  s.image.assign(emul_ptr, emul_ptr + 0x10000);
  s.regs = current;
  // The flags are copied as raw bytes so that they can be compared as one number. The size is the
  // destination's, so the flag record must be at least that large.
  std::memcpy(&s.flags, &interrupt_flags, sizeof s.flags);
  s.waiting = halt.waiting_for_interrupt;
  s.stopped = halt.stop_processing_flag;
  s.saved_porta = timer_state.porta_saved.all;
  s.cforc = timer_state.write_to_cforc;
  s.counter_time = timer_state.tcnt_time;
  s.rti_time = timer_state.next_rti;
  s.nextinc = pacnt.nextinc;
  s.oldb7 = pacnt.oldb7;
  s.laps_us = timer_state.peripheral_laps_us;
  s.seen_cycles = timer_state.peripheral_seen_cycles;
  for (int i = 0; i < 5; ++i) {
    const PORT_INFO& p = *all_port_records[i];
    // Index k pairs each nanosecond value with the time in seconds of the same schedule, and is
    // the number a report shows after "time".
    const uint64_t ns[4] = {p.ininterval_ns, p.randin_ns, p.outinterval_ns, p.randout_ns};
    const float t[4] = {p.next_ininterval_time, p.next_randin, p.next_outinterval_time, p.next_randout};
    for (int k = 0; k < 4; ++k) {
      s.port_ns[i][k] = ns[k];
      s.port_times[i][k] = t[k];
    }
  }
  return s;
}

namespace {

// PC values $E000 and $E003 give "PC: $E000 != $E003"; equal values write nothing.
void field(std::ostringstream& out, const std::string& name, uint64_t x, uint64_t y) {
  if (x != y) out << name << ": $" << std::hex << std::uppercase << x << " != $" << y << std::dec << "\n";
}

}  // namespace

// These two counters are left out of differences, so a caller can judge them apart from the rest
// of the state.
std::string bookkeeping_differences(const MachineSnapshot& a, const MachineSnapshot& b) {
  std::ostringstream out;
  field(out, "timer_state.peripheral_laps_us", a.laps_us, b.laps_us);
  field(out, "timer_state.peripheral_seen_cycles", a.seen_cycles, b.seen_cycles);
  return out.str();
}

std::string differences(const MachineSnapshot& a, const MachineSnapshot& b) {
  std::ostringstream out;
  auto field = [&](const std::string& name, uint64_t x, uint64_t y) { ::field(out, name, x, y); };
  field("PC", a.regs.PC, b.regs.PC);
  field("SP", a.regs.SP, b.regs.SP);
  field("CCR", a.regs.CCR.all, b.regs.CCR.all);
  field("A", a.regs.ACCA.all, b.regs.ACCA.all);
  field("B", a.regs.ACCB.all, b.regs.ACCB.all);
  field("X", a.regs.INX, b.regs.INX);
  field("Y", a.regs.INY, b.regs.INY);
  field("CYCLES", a.regs.CYCLES, b.regs.CYCLES);
  field("us", a.regs.us, b.regs.us);
  field("interrupt_flags", a.flags, b.flags);
  field("halt.waiting_for_interrupt", a.waiting, b.waiting);
  field("halt.stop_processing_flag", a.stopped, b.stopped);
  field("timer_state.porta_saved", a.saved_porta, b.saved_porta);
  field("timer_state.write_to_cforc", a.cforc, b.cforc);
  field("timer_state.tcnt_time", a.counter_time, b.counter_time);
  field("timer_state.next_rti", a.rti_time, b.rti_time);
  field("pacnt.nextinc", a.nextinc, b.nextinc);
  field("pacnt.oldb7", a.oldb7, b.oldb7);
  for (int i = 0; i < 5; ++i) {
    for (int k = 0; k < 4; ++k) {
      const std::string name = "port " + std::string(1, static_cast<char>('A' + i)) + " time " + std::to_string(k);
      field(name + " ns", a.port_ns[i][k], b.port_ns[i][k]);
      // Compared directly, since field takes integers and would drop the fraction of a second.
      if (a.port_times[i][k] != b.port_times[i][k]) out << name << " seconds differ\n";
    }
  }
  // At most 16 differing bytes are listed, so two very different images still give a readable
  // report.
  int shown = 0;
  for (uint32_t addr = 0; addr < 0x10000 && shown < 16; ++addr) {
    if (a.image[addr] == b.image[addr]) continue;
    std::ostringstream name;
    name << "mem[$" << std::hex << std::uppercase << addr << "]";
    field(name.str(), a.image[addr], b.image[addr]);
    ++shown;
  }
  return out.str();
}
