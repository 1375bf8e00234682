#include "sim/runner_load.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "core/cpu.h"
#include "memory/memory.h"
#include "memory/registers.h"
#include "periph/interrupts.h"
#include "sim/loader.h"
#include "sim/state.h"

namespace {

// The reset vector's address, chosen as a reset would choose it.
uint16_t reset_vector_address() { return vector_address(0xFFFE, register_byte(HPRIO)); }

}  // namespace

bool load_program(const RunOptions& o, FILE* err) {
  reset_all_records();
  // The start-up again with the chosen settings, as the interactive program
  // starts after reading its settings file.
  simulation.chip = o.chip;
  simulation.mode = o.mode;
  simulation.crystal_freq = o.crystal_freq;
  simulation.port_replacement_unit = o.pru ? 1 : 0;
  build_machine();

  // The load itself, as the interactive loader does it.
  reset_for_load();
  const char* path = o.program.c_str();
  struct stat info;
  if (stat(path, &info) == 0 && S_ISDIR(info.st_mode)) {
    std::fprintf(err, "%s: cannot read program '%s': it is a directory\n", RUNNER_NAME, path);
    return false;
  }
  if (!read_s19_file(path)) {
    // The loader only says that it failed; the system says why.
    errno = 0;
    FILE* probe = std::fopen(path, "r");
    const int e = probe ? 0 : errno;
    if (probe) std::fclose(probe);
    std::fprintf(err, "%s: cannot open program '%s': %s\n", RUNNER_NAME, path,
                 e ? std::strerror(e) : "unreadable");
    return false;
  }

  if (o.pc_given) {
    current.PC = o.pc;
    return true;
  }
  // The reset vector, if the program sets it. The image is zero there before
  // the load, so a nonzero vector was loaded; a zero one may be loaded or
  // not, which a second reading with $FF there tells apart.
  const uint16_t vector = reset_vector_address();
  const uint16_t low = static_cast<uint16_t>(vector + 1);
  bool set = emul_ptr[vector] != 0 || emul_ptr[low] != 0;
  if (!set) {
    emul_ptr[vector] = emul_ptr[low] = 0xFF;
    read_s19_file(path);
    set = emul_ptr[vector] == 0 && emul_ptr[low] == 0;
    if (!set) emul_ptr[vector] = emul_ptr[low] = 0;
  }
  if (!set) {
    std::fprintf(err,
                 "%s: program '%s' does not set the reset vector at $%04X-$%04X; give the start address with "
                 "--pc\n",
                 RUNNER_NAME, path, vector, low);
    return false;
  }
  current.PC = peek_word(vector);
  return true;
}
