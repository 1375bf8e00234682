// The step as single steps take it (the code window's Space or F4, the
// tests): call_instruction in execute mode, every step updating the
// peripherals, on a machine started and loaded as zorbu-run does it. Beside
// BM_Runner's scheduled steps it shows what the peripheral clock saves. And
// the disassembly of one instruction, which the listing and the trace make.
#include <string>
#include <benchmark/benchmark.h>

#include "bench/bench_programs.h"
#include "core/cpu.h"
#include "machine/code_buffer.h"
#include "memory/memory.h"
#include "runner/zorbu_run.h"

namespace {

std::string load_failure;  // why a benchmark program did not load

void BM_SingleSteps(benchmark::State& state) {
  const bench::Program& p = bench::program(static_cast<int>(state.range(0)));
  state.SetLabel(p.name);
  RunOptions o;
  o.programs = {bench::s19(p)};
  if (!load_program(o, stderr, load_failure)) {
    state.SkipWithError("the program did not load");
    return;
  }
  for (auto _ : state) {
    dispatch.instruct_flag = EXECUTE;
    dispatch.instruct_mem = current.PC;
    call_instruction();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
// busy, interrupt
BENCHMARK(BM_SingleSteps)->Arg(0)->Arg(3)->MinTime(0.5);

void BM_Disassemble(benchmark::State& state) {
  RunOptions o;
  o.programs = {bench::s19(bench::program(1))};  // the ALU mix
  if (!load_program(o, stderr, load_failure)) {
    state.SkipWithError("the program did not load");
    return;
  }
  const uint16_t at = bench::symbol(bench::program(1), "loop");
  for (auto _ : state) {
    disassemble_into(at, 0);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_Disassemble);

}  // namespace
