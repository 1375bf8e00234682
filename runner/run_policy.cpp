#include "runner/run_policy.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "core/cpu.h"
#include "core/step.h"
#include "memory/memory.h"
#include "memory/registers.h"
#include "periph/clock.h"
#include "periph/interrupts.h"
#include "periph/sci.h"
#include "periph/timer.h"
#include "machine/code_buffer.h"
#include "machine/kept_texts.h"
#include "machine/symbols.h"
#include "runner/runner_profile.h"
#include "runner/runner_trace.h"
#include "runner/runner_warnings.h"

namespace {

// The opcode of SWI (page 1), before which --stop-on-swi stops.
constexpr uint8_t SWI_OPCODE = 0x3F;

// The instruction at the address is an SWI, read from the image as the
// dispatcher fetches it (a program may write one there as it runs).
bool swi_at(uint16_t address) { return emul_ptr[address] == SWI_OPCODE; }

bool halted() { return (halt.stop_processing_flag | halt.waiting_for_interrupt) != 0; }

struct Run {
  uint64_t max_instructions;
  uint64_t max_cycles;
  std::vector<PinEvent> events;  // in cycle order
  size_t next = 0;               // first event not raised
  uint64_t next_event = UINT64_MAX;
  uint64_t sci_check = UINT64_MAX;    // with --stop-on-sci-idle: when the line is looked at next
  uint64_t cycle_check = UINT64_MAX;  // the smallest of max_cycles, next_event and sci_check
  uint64_t steps = 0;
  uint64_t total = 0;  // cycles counted by this run
  bool stop_on_swi = false;
  // The processor's own count is `base` plus the cycles counted since
  // `reset_total`: its count when the run began, or 0 from the last reset on.
  uint64_t base = 0;
  uint64_t reset_total = 0;
  TraceWriter* trace = nullptr;
  int trace_errno = 0;  // nonzero once a trace line could not be written
  Profiler* profile = nullptr;
};

void update_next_event(Run& r) {
  r.next_event = r.next < r.events.size() ? r.events[r.next].cycle : UINT64_MAX;
  r.cycle_check = std::min({r.max_cycles, r.next_event, r.sci_check});
}

// With --stop-on-sci-idle, once a character time: whether the program has
// read all its input and the line has been quiet since.
bool sci_idle_due(Run& r) {
  if (r.total < r.sci_check) return false;
  if (sci_input_done_and_quiet(SCI_IDLE_CHARACTERS)) return true;
  r.sci_check = r.total + std::max<uint64_t>(sci_character_cycles(), 1);
  update_next_event(r);
  return false;
}

void raise_pin(Pin pin) {
  switch (pin) {
    case Pin::irq: interrupt_flags.irq = 1; break;
    case Pin::xirq: interrupt_flags.xirq = 1; break;
    case Pin::reset: interrupt_flags.reset = 1; break;
  }
}

// Raises every event whose cycle has come.
void raise_due_events(Run& r) {
  while (r.next < r.events.size() && r.events[r.next].cycle <= r.total) raise_pin(r.events[r.next++].pin);
  update_next_event(r);
}

// Raises the earliest events that are still to come, whatever the count.
void raise_next_events(Run& r) {
  const uint64_t cycle = r.events[r.next].cycle;
  while (r.next < r.events.size() && r.events[r.next].cycle == cycle) raise_pin(r.events[r.next++].pin);
  update_next_event(r);
}

// One dispatcher step. `Checked` is for steps that may perform a reset, which
// sets the count back to 0 and adds no cycles of its own. `Trace` writes the
// step's line, `Profile` counts it in its stretch.
// `steps` and `total` are the run's counts, which the run loop keeps in
// locals of its own between its slower paths.
template <bool Trace, bool Profile, bool Checked>
inline void step(Run& r, uint64_t& steps, uint64_t& total) {
  const uint16_t pc = current.PC;
  const uint32_t cycles = current.CYCLES;
  step_start.pc = pc;
  step_start.cycles = cycles;
  bool executes = true;
  bool resetting = false;
  if constexpr (Checked) resetting = interrupt_flags.reset;
  if constexpr (Trace || Profile) executes = !interrupt_flags.reset && !halted();
  dispatch.instruct_flag = EXECUTE;
  dispatch.instruct_mem = pc;
  execute_instruction(pc);  // call_instruction() in execute mode
  ++steps;
  if (!resetting) {
    total += static_cast<uint32_t>(current.CYCLES - cycles);
  } else {
    r.base = 0;
    r.reset_total = total;
  }
  if constexpr (Profile) {
    const uint32_t spent = resetting ? 0 : static_cast<uint32_t>(current.CYCLES - cycles);
    if (executes) [[likely]] r.profile->executed(pc, spent);
    else r.profile->halted(spent);
  }
  if constexpr (Trace) {
    if (executes && !r.trace->line(cycles, pc, code_buffer.code_array[TRACE_CODE_LINE])) [[unlikely]]
      r.trace_errno = errno ? errno : EIO;
    decode_for_trace();
  }
}

template <bool Trace, bool Profile, bool Checked>
inline void step(Run& r) {
  step<Trace, Profile, Checked>(r, r.steps, r.total);
}

// Steps until one that the checks after a step must see (execute_stretch),
// or, when the stretch takes none, one step.
inline void plain_steps(uint64_t& steps, uint64_t& total, uint64_t max_instructions, uint64_t cycle_check) {
  const Stretch s{max_instructions - steps,
                  static_cast<uint32_t>(std::min<uint64_t>(cycle_check - total, uint64_t{1} << 31))};
  const StretchDone done = execute_stretch(s);
  if (done.steps == 0) {
    const uint16_t pc = current.PC;
    const uint32_t cycles = current.CYCLES;
    step_start.pc = pc;
    step_start.cycles = cycles;
    dispatch.instruct_flag = EXECUTE;
    dispatch.instruct_mem = pc;
    execute_instruction(pc);
    ++steps;
    total += static_cast<uint32_t>(current.CYCLES - cycles);
    return;
  }
  steps += done.steps;
  total += done.cycles;
}

// Runs while the processor is stopped or waiting. STOP halts the clock, so
// only a pin can end it: the events still to come are raised at once, in
// order, until one ends it or none is left. While WAI waits the clock runs
// (a cycle a step), so the pin events come at their own cycles; a wait that
// neither an enabled internal source nor a pin event to come can end ends
// the run.
template <bool Trace, bool Profile>
StopReason run_halted(Run& r) {
  while (halted()) {
    if (r.steps >= r.max_instructions) return StopReason::max_instructions;
    if (r.total >= r.max_cycles) return StopReason::max_cycles;
    if (r.total >= r.next_event) raise_due_events(r);
    if (r.total >= r.sci_check && sci_idle_due(r)) return StopReason::sci_idle;
    const bool resetting = interrupt_flags.reset;
    const uint32_t before = current.CYCLES;
    step<Trace, Profile, true>(r);
    if (Trace && r.trace_errno) return StopReason::trace_failed;
    if (warning_state.stop_now) return StopReason::warning;
    if (resetting || !halted()) continue;
    if (halt.stop_processing_flag) {
      if (current.CYCLES != before) continue;
      if (r.next >= r.events.size()) return StopReason::stop;
      raise_next_events(r);
    } else if (r.next >= r.events.size() && !internal_source_can_end_wait() && !sci_line_busy()) {
      // (A character still on the serial line is sent or received first.)
      return StopReason::wait;
    }
  }
  return StopReason::none;
}

// The per-step path: the instruction limit, one compare against the next
// cycle that matters (the cycle limit or a pin event), the step, and the
// checks after it: a warning that stops the run, a halted processor, a stop
// address. The counts live in locals, so they stay in registers across the
// dispatcher call; the slower paths get them through the Run and hand them
// back.
template <bool Trace, bool Profile>
[[gnu::noinline]] StopReason run_loop(Run& r) {
  uint64_t steps = r.steps;
  uint64_t total = r.total;
  uint64_t cycle_check = r.cycle_check;
  const uint64_t max_instructions = r.max_instructions;
  const bool stop_on_swi = r.stop_on_swi;
  StopReason reason = StopReason::none;
  for (;;) {
    if (steps >= max_instructions) {
      reason = StopReason::max_instructions;
      break;
    }
    if (total >= cycle_check) {
      if (total >= r.max_cycles) {
        reason = StopReason::max_cycles;
        break;
      }
      r.total = total;
      if (total >= r.sci_check && sci_idle_due(r)) {
        reason = StopReason::sci_idle;
        break;
      }
      raise_due_events(r);
      cycle_check = r.cycle_check;
      step<Trace, Profile, true>(r, steps, total);
    } else if (!Trace && !Profile && !stop_on_swi) {
      // (A profile counts every step in its stretch: one at a time.)
      plain_steps(steps, total, max_instructions, cycle_check);
    } else {
      step<Trace, Profile, false>(r, steps, total);
    }
    if (Trace && r.trace_errno) [[unlikely]] {
      reason = StopReason::trace_failed;
      break;
    }
    if (warning_state.stop_now) [[unlikely]] {
      reason = StopReason::warning;
      break;
    }
    if (halted()) [[unlikely]] {
      r.steps = steps;
      r.total = total;
      reason = run_halted<Trace, Profile>(r);
      steps = r.steps;
      total = r.total;
      cycle_check = r.cycle_check;
      if (reason != StopReason::none) break;
    }
    // One test for both stops before the next instruction.
    if (run_stops[current.PC] || (stop_on_swi && swi_at(current.PC))) [[unlikely]] {
      reason = run_stops[current.PC] ? StopReason::until : StopReason::swi;
      break;
    }
  }
  r.steps = steps;
  r.total = total;
  return reason;
}

// The run with a trace to `trace`.
template <bool Profile>
StopReason run_traced(Run& r, FILE* trace) {
  TraceWriter writer(trace);
  forget_kept_texts();
  r.trace = &writer;
  decode_for_trace();
  StopReason reason = run_loop<true, Profile>(r);
  // The lines still buffered: a run too short to fill the buffer meets a
  // full disk here first, and the reason must not be lost.
  if (std::fflush(trace) != 0 && reason != StopReason::trace_failed) {
    r.trace_errno = errno ? errno : EIO;
    reason = StopReason::trace_failed;
  }
  return reason;
}

// The run with a profile (and a trace, when `trace` is not null), apart from
// the others: the run without a profile is compiled as it was without it.
[[gnu::noinline]] StopReason run_profiled(Run& r, FILE* trace, std::vector<ProfileLine>& lines) {
  Profiler profiler(program_symbols);
  r.profile = &profiler;
  const StopReason reason = trace ? run_traced<true>(r, trace) : run_loop<false, true>(r);
  r.profile = nullptr;
  lines = profiler.lines();
  return reason;
}

}  // namespace

const char* stop_reason_name(StopReason reason) {
  switch (reason) {
    case StopReason::none: return "none";
    case StopReason::until: return "until";
    case StopReason::stop: return "stop";
    case StopReason::wait: return "wait";
    case StopReason::max_instructions: return "max-instructions";
    case StopReason::max_cycles: return "max-cycles";
    case StopReason::warning: return "warning";
    case StopReason::swi: return "swi";
    case StopReason::trace_failed: return "trace-failed";
    case StopReason::sci_idle: return "sci-idle";
    case StopReason::output_failed: return "output-failed";
  }
  return "none";
}

int exit_status(StopReason reason) {
  switch (reason) {
    case StopReason::until:
    case StopReason::swi:
    case StopReason::stop:
    case StopReason::wait:
    case StopReason::sci_idle: return RUN_OK;
    case StopReason::max_instructions:
    case StopReason::max_cycles: return RUN_LIMIT;
    case StopReason::warning: return RUN_WARNING;
    case StopReason::trace_failed:
    case StopReason::output_failed:
    case StopReason::none: break;
  }
  return RUN_USAGE;
}

RunResult run_loaded(const RunOptions& o, FILE* trace, FILE* err) {
  // The --until addresses: where the run (and its stretches) stop before
  // executing.
  std::memset(run_stops, 0, sizeof run_stops);
  for (uint16_t address : o.until) run_stops[address] = 1;

  install_runner_warnings(err, o.stop_on_warning);
  show_each_warning(o.warnings == WarningsShown::all);

  Run r;
  r.max_instructions = o.max_instructions;
  r.max_cycles = o.max_cycles;
  r.events = o.events;
  std::stable_sort(r.events.begin(), r.events.end(),
                   [](const PinEvent& a, const PinEvent& b) { return a.cycle < b.cycle; });
  update_next_event(r);
  r.stop_on_swi = o.stop_on_swi;
  if (o.stop_on_sci_idle) r.sci_check = 0;
  update_next_event(r);
  r.base = current.CYCLES;

  RunResult result;
  peripherals_begin_run();
  if (o.stop_on_swi && swi_at(current.PC)) {
    // The first instruction is already the SWI: nothing runs.
    result.reason = StopReason::swi;
  } else if (o.profile) {
    result.reason = run_profiled(r, trace, result.profile);
  } else if (trace) {
    result.reason = run_traced<false>(r, trace);
  } else {
    result.reason = run_loop<false, false>(r);
  }
  peripherals_end_run();  // TCNT, us and the rest as the report shows them
  remove_runner_warnings();
  result.instructions = r.steps;
  result.elapsed_cycles = r.total;
  result.cycles = r.base + (r.total - r.reset_total);
  result.us = peripheral_us();
  result.trace_errno = r.trace_errno;
  result.warnings = warning_state.count;
  return result;
}
