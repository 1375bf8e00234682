// Instructions per second through call_instruction in execute mode, on a
// DEX/BNE busy loop in internal RAM:
//   $0100 DEX; BNE $0100; BRA $0100
// The machine this runs on is shared and its figures swing by up to a factor
// of two between runs: compare medians, e.g.
//   zorbu_bench --benchmark_filter=DexBne --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include "core/cpu.h"
#include "memory/memory.h"
#include "sim/state.h"

// The start-up machine with the busy loop in internal RAM at $0100.
static void load_dex_bne() {
  reset_all_records();
  const uint8_t program[] = {0x09, 0x26, 0xFD, 0x20, 0xFB};
  for (unsigned i = 0; i < sizeof program; ++i) emul_ptr[0x0100 + i] = program[i];
}

static void BM_DexBneLoop(benchmark::State& state) {
  load_dex_bne();
  current.PC = 0x0100;
  current.INX = 0xFFFF;
  instruct_flag = EXECUTE;
  for (auto _ : state) {
    instruct_mem = current.PC;
    call_instruction();
  }
  benchmark::DoNotOptimize(current.INX);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.counters["cycles"] = static_cast<double>(current.CYCLES);
}
BENCHMARK(BM_DexBneLoop)->MinTime(1.0);

// The same loop at every crystal (the one above runs at the start-up
// crystal), and with the timer at work: OC2 toggling PA6 with its interrupt
// enabled but masked by I, so that every compare and interrupt check finds
// something to look at.
static void BM_DexBneLoopSettings(benchmark::State& state) {
  load_dex_bne();
  simulation.crystal_freq = static_cast<uint8_t>(state.range(0));
  if (state.range(1)) {
    emul_ptr[0x1020] = 0x40;  // TCTL1: OC2 toggles PA6
    emul_ptr[0x1022] = 0x40;  // TMSK1: OC2I
    current.CCR.I = 1;
  }
  current.PC = 0x0100;
  current.INX = 0xFFFF;
  instruct_flag = EXECUTE;
  for (auto _ : state) {
    instruct_mem = current.PC;
    call_instruction();
  }
  benchmark::DoNotOptimize(current.INX);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_DexBneLoopSettings)->ArgNames({"crystal", "oc2"})->Args({1, 0})->Args({2, 0})->Args({3, 0})->Args({2, 1})->MinTime(0.5);

// The core's own share of a step: the table lookup and the handler, without
// the peripheral and interrupt calls that call_instruction makes after it.
static void BM_DexBneHandlersOnly(benchmark::State& state) {
  load_dex_bne();
  current.PC = 0x0100;
  current.INX = 0xFFFF;
  instruct_flag = EXECUTE;
  for (auto _ : state) {
    instruct_mem = current.PC;
    instructions[emul_ptr[instruct_mem]]();
  }
  benchmark::DoNotOptimize(current.INX);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_DexBneHandlersOnly)->MinTime(1.0);

// Disassembling the longest text, for comparison.
static void BM_Disassemble(benchmark::State& state) {
  reset_all_records();
  const uint8_t program[] = {0x18, 0x1E, 0x12, 0x34, 0x56};  // BRSET $12,Y %00110100 $56
  for (unsigned i = 0; i < sizeof program; ++i) emul_ptr[0x0100 + i] = program[i];
  current.PC = 0x0100;
  instruct_flag = DISASSEMBLE;
  for (auto _ : state) {
    instruct_mem = 0x0100;
    instruct_loc = 0;
    call_instruction();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_Disassemble);
