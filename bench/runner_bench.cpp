// zorbu-run's run loop on a DEX/BNE busy loop: simulated instructions per
// second (items_per_second), without a trace and with one. BM_DexBneLoop in
// core_bench.cpp is the same loop through bare dispatcher calls.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "core/cpu.h"
#include "memory/memory.h"
#include "sim/headless.h"
#include "sim/state.h"

namespace {

constexpr uint64_t STEPS = 10'000'000;

// In internal RAM at $0100, as in the core's benchmark:
//   ldx #0; loop: dex; bne loop; bra loop
void load_busy_loop() {
  reset_all_records();
  static const uint8_t program[] = {0xCE, 0x00, 0x00, 0x09, 0x26, 0xFD, 0x20, 0xFB};
  std::memcpy(emul_ptr + 0x0100, program, sizeof program);
  current.PC = 0x0100;
}

// Runs the loaded busy loop `steps` instructions per iteration.
void run_busy_loop(benchmark::State& state, RunOptions options, uint64_t steps, FILE* trace) {
  options.max_instructions = steps;
  for (auto _ : state) {
    state.PauseTiming();
    load_busy_loop();
    state.ResumeTiming();
    const RunResult r = run_loaded(options, trace, nullptr);
    benchmark::DoNotOptimize(r.instructions);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * steps));
}

void BM_RunnerBusyLoop(benchmark::State& state) { run_busy_loop(state, RunOptions{}, STEPS, nullptr); }
BENCHMARK(BM_RunnerBusyLoop)->Unit(benchmark::kMillisecond);

void BM_RunnerBusyLoopWithStopAddressesAndPins(benchmark::State& state) {
  RunOptions options;
  options.until = {0x0100, 0x8000, 0xF000};      // never reached
  options.events = {{UINT64_MAX - 1, Pin::irq}};  // never due
  run_busy_loop(state, options, STEPS, nullptr);
}
BENCHMARK(BM_RunnerBusyLoopWithStopAddressesAndPins)->Unit(benchmark::kMillisecond);

void BM_RunnerBusyLoopTraced(benchmark::State& state) {
  FILE* sink = std::fopen("/dev/null", "w");
  run_busy_loop(state, RunOptions{}, STEPS / 10, sink);
  std::fclose(sink);
}
BENCHMARK(BM_RunnerBusyLoopTraced)->Unit(benchmark::kMillisecond);

}  // namespace
