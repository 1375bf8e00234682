// The interactive program's path: its start-up (settings file, main screen,
// title box, the machine), a load through the File menu's loader (the file
// name and the start PC typed), a breakpoint on the program's `done`, then a
// fast run from the Run menu (fastrun(0): the listing decoded after every
// step, the status text, the keyboard and mouse polled before every
// instruction) on a terminal that has nothing to say and reads like the real
// one (run_poll_interval 1024). items_per_second are simulated instructions.
//
//   build/release/zorbu_bench --benchmark_filter=Fastrun
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>

#include "bench/bench_programs.h"
#include "core/cpu.h"
#include "memory/memory.h"
#include "periph/port_files.h"
#include "periph/ports.h"
#include "machine/code_buffer.h"
#include "runner/zorbu_run.h"
#include "tui/main_loop.h"
#include "machine/port_set.h"
#include "tui/interactive_run.h"
#include "machine/sim_flags.h"
#include "tui/load_dialog.h"
#include "term/backend.h"
#include "term/console.h"

namespace {

std::string load_failure;  // why a benchmark program did not load

// A terminal that types what it is given and then has nothing more to say.
class TypingTerminal : public Backend {
 public:
  void type(const std::string& keys) { keys_.insert(keys_.end(), keys.begin(), keys.end()); }
  void present(const Cell*) override { ++presents; }
  void pump(int timeout_ms) override {
    if (keys_.empty() && timeout_ms < 0) {
      std::fprintf(stderr, "bench: the program waits for a key nobody types\n");
      std::abort();
    }
    while (!keys_.empty()) {
      console_push_key(static_cast<uint8_t>(keys_.front()));
      keys_.pop_front();
    }
  }
  uint64_t now_ms() override {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
  void sleep_ms(int) override {}
  void set_text_cursor(bool) override {}
  int run_poll_interval() const override { return 1024; }  // as the terminal backend answers
  void shutdown() override {}
  long presents = 0;

 private:
  std::deque<char> keys_;
};

TypingTerminal* terminal = nullptr;

// The interactive start-up, once: the title box is answered with Enter.
void start_up() {
  if (terminal) return;
  bench::enter_work_directory();
  terminal = new TypingTerminal;
  console_attach(terminal);
  terminal->type("\r");
  startup();
}

// F2's load: the name typed (the program is copied into the working
// directory, as a user keeps it there), the start PC typed; then the
// breakpoint on `done` as the Run menu's dialog sets it.
uint16_t load(const bench::Program& p, const char* pc) {
  // (The name box takes twelve characters: eight and the extension.)
  const std::string name = std::string(p.name).substr(0, 8) + ".s19";
  std::filesystem::copy_file(bench::s19(p), name, std::filesystem::copy_options::overwrite_existing);
  terminal->type(name + "\r" + pc + "\r");
  loads19();
  if (p.ports) {
    std::filesystem::copy_file(bench::program_dir() + "portb.ports", "portb.ports",
                               std::filesystem::copy_options::overwrite_existing);
    load_port_set("portb.ports");  // the Options menu's load ports
  }
  return bench::symbol(p, "done");
}

// How many instructions the program executes from its start to `stop`: the
// count zorbu-run's loop keeps, for the same program from the same start.
uint64_t instructions_to(const bench::Program& p, uint16_t stop) {
  RunOptions o;
  o.programs = {bench::s19(p)};
  o.until = {stop};
  o.max_instructions = UINT64_MAX;
  if (!load_program(o, stderr, load_failure)) std::abort();
  if (p.ports) load_port_set((bench::program_dir() + "portb.ports").c_str());
  const RunResult r = run_loaded(o, nullptr, nullptr);
  close_all_port_files();
  return r.instructions;
}

void run_to(benchmark::State& state, const bench::Program& p, uint8_t animated, const char* stop_symbol,
            uint8_t code_method = 1) {
  start_up();
  const uint16_t stop = bench::symbol(p, stop_symbol);
  char start_pc[8];
  std::snprintf(start_pc, sizeof start_pc, "$%04X", bench::symbol(p, "start"));
  const uint64_t count = instructions_to(p, stop);
  // zorbu-run's load left its own start-up; the interactive one again.
  terminal->type("\r");
  startup();
  // Interrupts throughout are a program's point: the Run menu's stop on
  // interrupt off, as a user runs such a program.
  sim_flags.stop_on_interrupt = 0;
  sim_flags.code_method = code_method & 1;
  // An animated run as fast as the screen draws (zorbu --animate-rate 0):
  // its own pace would measure the clock.
  animate_rate = 0;
  int64_t instructions = 0;
  long presents = 0;
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    load(p, start_pc);
    map_ptr[stop].breakpoint = 1;
    const long presents_before = terminal->presents;
    const auto start = std::chrono::steady_clock::now();
    state.ResumeTiming();
    fastrun(animated);
    state.PauseTiming();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    presents += terminal->presents - presents_before;
    close_all_port_files();
    if (current.PC != stop) {
      state.SkipWithError("the run did not stop at its breakpoint");
      return;
    }
    instructions += static_cast<int64_t>(count);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(instructions);
  // Frames the terminal received during the runs, per second of run.
  state.counters["frames_per_s"] = seconds > 0 ? static_cast<double>(presents) / seconds : 0;
}

void BM_Fastrun(benchmark::State& state) {
  const bench::Program& p = bench::program(static_cast<int>(state.range(0)));
  state.SetLabel(p.name);
  run_to(state, p, 0, "done");
}
// busy, alu, memory, interrupt, port; the busy loop in RAM; calls
BENCHMARK(BM_Fastrun)->DenseRange(0, 4)->Arg(6)->Arg(7)->Unit(benchmark::kMillisecond);

// The same run with the code window keeping a trace (Options menu): every
// step's instruction is a new line.
void BM_FastrunTrace(benchmark::State& state) {
  const bench::Program& p = bench::program(0);
  state.SetLabel("busy, code window as a trace");
  run_to(state, p, 0, "done", 0);
}
BENCHMARK(BM_FastrunTrace)->Unit(benchmark::kMillisecond);

// An animated run (all three windows redrawn into the cells after every
// instruction) of the busy loop's first pass, 131,074 instructions, as fast
// as the screen draws (--animate-rate 0).
void BM_AnimatedRun(benchmark::State& state) {
  const bench::Program& p = bench::program(0);
  state.SetLabel("busy, first pass");
  run_to(state, p, 1, "next");
}
BENCHMARK(BM_AnimatedRun)->Unit(benchmark::kMillisecond);

}  // namespace
