// Speed of a continuous run: fastrun(0) on a DEX/BNE countdown loop, with a
// terminal that never has a key or a button to offer.
//
//   $0100  DEX         ($09)
//   $0101  BNE $0100   ($26 $FD)
//   $0103  NOP         ($01, breakpoint: the run ends here)
#include <benchmark/benchmark.h>

#include <chrono>

#include "core/cpu.h"
#include "memory/memory.h"
#include "sim/code_buffer.h"
#include "sim/run.h"
#include "sim/state.h"
#include "ui/backend.h"
#include "ui/console.h"

namespace {

// A terminal with nothing to say: no key, no button, nothing shown.
class NullBackend : public Backend {
 public:
  explicit NullBackend(int poll_interval) : poll_interval_(poll_interval) {}
  void present(const Cell*) override { ++presents; }
  void pump(int) override { ++pumps; }
  uint64_t now_ms() override {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
  void sleep_ms(int) override {}
  void set_text_cursor(bool) override {}
  int run_poll_interval() const override { return poll_interval_; }
  void shutdown() override {}
  long presents = 0;
  long pumps = 0;

 private:
  int poll_interval_;
};

constexpr uint16_t LOOPS = 50000;  // 2 instructions each, plus the final fall-through

bool loop_program_runs() {
  reset_all_records();
  emul_ptr[0x0100] = 0x09;  // DEX
  emul_ptr[0x0101] = 0x26;  // BNE
  emul_ptr[0x0102] = 0xFD;
  emul_ptr[0x0103] = 0x01;  // NOP
  map_ptr[0x0103].breakpoint = 1;
  // Without the instruction set the loop never reaches the breakpoint.
  return instructions[0x09] != unknown && instructions[0x26] != unknown;
}

void start_loop(uint8_t code_method) {
  sim_flags.code_method = code_method;
  clear_code_buffer();
  current.INX = LOOPS;
  current.PC = 0x0100;
  decode_line(current.PC);
}

void run_loop(benchmark::State& state, uint8_t code_method) {
  NullBackend terminal(static_cast<int>(state.range(0)));
  console_attach(&terminal);
  if (!loop_program_runs()) {
    console_attach(nullptr);
    state.SkipWithError("DEX and BNE are not in this build's instruction set");
    return;
  }
  int64_t instructions_run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    start_loop(code_method);
    state.ResumeTiming();
    fastrun(0);
    if (current.PC != 0x0103) {
      state.SkipWithError("the run did not end at the breakpoint");
      break;
    }
    instructions_run += 2 * LOOPS;
  }
  state.SetItemsProcessed(instructions_run);
  state.counters["pumps_per_run"] = benchmark::Counter(static_cast<double>(terminal.pumps) /
                                                       static_cast<double>(state.iterations()));
  console_attach(nullptr);
}

// Listing method: the loop's three lines stay put; the usual case.
void BM_FastrunListing(benchmark::State& state) { run_loop(state, 1); }
// Trace method: once the buffer is full every instruction shifts 1770 lines.
void BM_FastrunTrace(benchmark::State& state) { run_loop(state, 0); }

// The same loop without the run: dispatcher and listing only, no polls and
// no spinner. The gap to BM_FastrunListing is the run loop's own cost.
void BM_StepsWithoutRun(benchmark::State& state) {
  if (!loop_program_runs()) {
    state.SkipWithError("DEX and BNE are not in this build's instruction set");
    return;
  }
  int64_t instructions_run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    start_loop(1);
    state.ResumeTiming();
    while (!map_ptr[current.PC].breakpoint) {
      instruct_flag = EXECUTE;
      instruct_mem = code_map[code_position];
      instruct_loc = static_cast<uint16_t>(code_position);
      call_instruction();
      decode_line(current.PC);
    }
    instructions_run += 2 * LOOPS;
  }
  state.SetItemsProcessed(instructions_run);
}

}  // namespace

// The argument is the backend's run poll interval (1: every poll reads the
// terminal, as a scripted backend does; 1024 is what the terminal backend
// answers).
BENCHMARK(BM_FastrunListing)->Arg(1)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastrunTrace)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepsWithoutRun)->Unit(benchmark::kMillisecond);
