// zorbu-run's path on the benchmark programs: each run starts from the real
// start-up and load (load_program: the settings' chip, mode and crystal, the
// load reset, the S1 records, the PC from the reset vector; the port set
// where the program has one), then run_loaded to the program's `done`, as the
// command line runs it. items_per_second are simulated instructions.
//
//   build/release/zorbu_bench --benchmark_filter=Runner --benchmark_repetitions=9
//   (add --benchmark_report_aggregates_only=true for the medians alone)
#include <string>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>

#include "bench/bench_programs.h"
#include "periph/port_files.h"
#include "periph/ports.h"
#include "runner/zorbu_run.h"
#include "machine/port_set.h"
#include "machine/symbols.h"

namespace {

std::string load_failure;  // why a benchmark program did not load

constexpr int SHORT = 5;  // the short loop, for the trace

RunOptions options_for(const bench::Program& p) {
  RunOptions o;
  o.programs = {bench::s19(p)};
  o.until = {bench::symbol(p, "done")};
  o.max_instructions = UINT64_MAX;
  if (p.ports) o.ports = bench::program_dir() + "portb.ports";
  return o;
}

bool start_and_load(const RunOptions& o) {
  if (!load_program(o, stderr, load_failure)) return false;
  // The links come after the load, as zorbu-run makes them.
  return o.ports.empty() || load_port_set(o.ports.c_str());
}

void run(benchmark::State& state, const bench::Program& p, FILE* trace, bool profile = false) {
  bench::enter_work_directory();
  RunOptions o = options_for(p);
  o.profile = profile;
  int64_t instructions = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!start_and_load(o)) {
      state.SkipWithError("the program did not load");
      return;
    }
    state.ResumeTiming();
    const RunResult r = run_loaded(o, trace, nullptr);
    state.PauseTiming();
    close_all_port_files();
    if (r.reason != StopReason::until) {
      state.SkipWithError("the run did not reach `done`");
      return;
    }
    instructions += static_cast<int64_t>(r.instructions);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(instructions);
}

void BM_Runner(benchmark::State& state) {
  const bench::Program& p = bench::program(static_cast<int>(state.range(0)));
  state.SetLabel(p.name);
  run(state, p, nullptr);
}
// busy, alu, memory, interrupt, port; the busy loop in RAM; calls
BENCHMARK(BM_Runner)->DenseRange(0, 4)->Arg(6)->Arg(7)->Unit(benchmark::kMillisecond);

// --trace /dev/null on the short loop.
void BM_RunnerTrace(benchmark::State& state) {
  FILE* sink = std::fopen("/dev/null", "w");
  std::setvbuf(sink, nullptr, _IOFBF, 1 << 20);  // as zorbu-run opens a trace file
  state.SetLabel("short, --trace /dev/null");
  run(state, bench::program(SHORT), sink);
  std::fclose(sink);
}
BENCHMARK(BM_RunnerTrace)->Unit(benchmark::kMillisecond);

// The program's symbol list ("0000e00b t done" lines) as its symbols.
void use_symbols(const bench::Program& p) {
  program_symbols.clear();
  std::ifstream in(bench::program_dir() + p.name + ".sym");
  std::string address, kind, name;
  while (in >> address >> kind >> name)
    program_symbols.add(name, static_cast<uint16_t>(std::stoul(address, nullptr, 16)));
}

// --profile on the busy loop and on the loop that calls a subroutine, with
// the programs' symbols.
void BM_RunnerProfile(benchmark::State& state) {
  const bench::Program& p = bench::program(static_cast<int>(state.range(0)));
  state.SetLabel(std::string(p.name) + ", --profile");
  use_symbols(p);
  run(state, p, nullptr, true);
  program_symbols.clear();
}
BENCHMARK(BM_RunnerProfile)->Arg(0)->Arg(7)->Unit(benchmark::kMillisecond);

// The start-up and load alone.
void BM_RunnerStartAndLoad(benchmark::State& state) {
  const RunOptions o = options_for(bench::program(0));
  for (auto _ : state) benchmark::DoNotOptimize(start_and_load(o));
}
BENCHMARK(BM_RunnerStartAndLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
