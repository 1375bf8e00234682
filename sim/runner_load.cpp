#include "sim/runner_load.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "core/cpu.h"
#include "memory/memory.h"
#include "sim/loader.h"
#include "sim/program_start.h"
#include "sim/state.h"

namespace {

std::string quoted_list(const std::vector<std::string>& names) {
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) text += i + 1 == names.size() ? " and " : ", ";
    text += "'" + names[i] + "'";
  }
  return text;
}

// One program file into the image. false with the reason in `failure`.
bool load_file(const std::string& name, std::string& failure) {
  const char* path = name.c_str();
  struct stat info;
  if (stat(path, &info) == 0 && S_ISDIR(info.st_mode)) {
    failure = "cannot read program '" + name + "': it is a directory";
    return false;
  }
  if (read_s19_file(path)) return true;
  // The loader only says that it failed; the system says why.
  errno = 0;
  FILE* probe = std::fopen(path, "r");
  const int e = probe ? 0 : errno;
  if (probe) std::fclose(probe);
  failure = "cannot open program '" + name + "': " + (e ? std::strerror(e) : "unreadable");
  return false;
}

}  // namespace

bool load_program(const RunOptions& o, FILE* err, std::string& failure) {
  (void)err;
  reset_all_records();
  // The start-up again with the chosen settings, as the interactive program
  // starts after reading its settings file.
  simulation.chip = o.machine.chip;
  simulation.mode = o.machine.mode;
  simulation.crystal_freq = o.machine.crystal_freq;
  simulation.port_replacement_unit = o.machine.pru ? 1 : 0;
  build_machine();

  // The load itself, as the interactive loader does it, once for every file.
  reset_for_load();
  for (const std::string& program : o.programs)
    if (!load_file(program, failure)) return false;

  if (o.pc_given) {
    current.PC = o.pc;
    return true;
  }
  // A --set PC= after the load gives the start.
  for (const RegisterSet& set : o.sets)
    if (set.reg == Reg::PC) return true;
  const auto load_again = [&o] {
    for (const std::string& program : o.programs) read_s19_file(program.c_str());
  };
  uint16_t start;
  if (reset_vector_loaded(load_again, start)) {
    current.PC = start;
    return true;
  }
  const uint16_t vector = reset_vector_address();
  char range[16];
  std::snprintf(range, sizeof range, "$%04X-$%04X", vector, static_cast<uint16_t>(vector + 1));
  failure = o.programs.size() == 1 ? "program " + quoted_list(o.programs) + " does not set"
                                   : "programs " + quoted_list(o.programs) + " do not set";
  failure += std::string(" the reset vector at ") + range + "; give the start address with --pc";
  return false;
}

void apply_pokes_and_sets(const RunOptions& o) {
  for (const Poke& poke : o.pokes)
    for (size_t i = 0; i < poke.bytes.size(); ++i) emul_ptr[poke.address + i] = poke.bytes[i];
  for (const RegisterSet& set : o.sets) {
    const uint16_t v = set.value;
    switch (set.reg) {
      case Reg::PC: current.PC = v; break;
      case Reg::SP: current.SP = v; break;
      case Reg::A: current.ACCA.all = static_cast<uint8_t>(v); break;
      case Reg::B: current.ACCB.all = static_cast<uint8_t>(v); break;
      case Reg::D:
        current.ACCA.all = static_cast<uint8_t>(v >> 8);
        current.ACCB.all = static_cast<uint8_t>(v & 0xFF);
        break;
      case Reg::X: current.INX = v; break;
      case Reg::Y: current.INY = v; break;
      case Reg::CCR: current.CCR.all = static_cast<uint8_t>(v); break;
    }
  }
}
