// The benchmark programs of bench/programs, as the benchmarks load them: the
// S19 file, the address of `done` (from the symbol list), the port set some
// run with; and a private working directory for the files the runs write.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace bench {

inline std::string program_dir() { return std::string(ZORBU_SOURCE_DIR) + "/bench/programs/"; }

struct Program {
  const char* name;
  bool ports;  // linked from portb.ports (port B "Verbose" to portb.out)
};

// The programs: the busy loop, the ALU mix, the memory loop, interrupts
// throughout, a Verbose port B, the short loop the trace runs, the busy
// loop in RAM, and a loop calling a subroutine a page up.
constexpr Program programs[] = {
    {"busy", false}, {"alu", false},   {"memory", false}, {"interrupt", false},
    {"port", true},  {"short", false}, {"ram", false},    {"calls", false},
};
inline const Program& program(int index) { return programs[index]; }
inline std::string s19(const Program& p) { return program_dir() + p.name + ".s19"; }

// The address of a symbol in the program's symbol list ("0000e00b t done").
inline uint16_t symbol(const Program& p, const std::string& name) {
  std::ifstream in(program_dir() + p.name + ".sym");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string address, kind, word;
    if (words >> address >> kind >> word && word == name) return static_cast<uint16_t>(std::stoul(address, nullptr, 16));
  }
  std::fprintf(stderr, "bench: no symbol %s in %s.sym\n", name.c_str(), p.name);
  std::abort();
}

// Enters a fresh directory under /tmp for the rest of the process (the
// settings file, the port files), once; it goes with everything in it when
// the process ends.
inline void enter_work_directory() {
  static char path[] = "/tmp/zorbu_bench_XXXXXX";
  static bool entered = false;
  if (entered) return;
  if (!mkdtemp(path) || chdir(path) != 0) {
    std::perror("bench: work directory");
    std::abort();
  }
  entered = true;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  });
}

}  // namespace bench
