#include "sim/runner_load.h"

#include <string>

#include "core/cpu.h"
#include "memory/memory.h"
#include "memory/registers.h"
#include "periph/interrupts.h"
#include "sim/loader.h"
#include "sim/state.h"

namespace {

// Bad checksums shown before the rest are counted in one line.
constexpr size_t CHECKSUM_LINES_SHOWN = 20;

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

  // The load itself, as the interactive loader does it, reading the file once.
  reset_for_load();
  const char* path = o.program.c_str();
  const S19Load load = load_s19_file(path);
  if (!load.ok) {
    std::fprintf(err, "%s: program '%s': %s\n", RUNNER_NAME, path, load.error.c_str());
    return false;
  }
  // What is wrong with a program that loads is said, and the run goes on.
  for (const std::string& line : checksum_messages(load, CHECKSUM_LINES_SHOWN))
    std::fprintf(err, "%s: program '%s': %s\n", RUNNER_NAME, path, line.c_str());
  const std::string unmapped = unmapped_message(load);
  if (!unmapped.empty()) std::fprintf(err, "%s: program '%s': %s\n", RUNNER_NAME, path, unmapped.c_str());

  if (o.pc_given) {
    current.PC = o.pc;
    return true;
  }
  // The reset vector, if the program's records set both of its bytes.
  const uint16_t vector = reset_vector_address();
  const uint16_t low = static_cast<uint16_t>(vector + 1);
  if (!s19_wrote(load, vector) || !s19_wrote(load, low)) {
    std::fprintf(err,
                 "%s: program '%s' does not set the reset vector at $%04X-$%04X; give the start address with "
                 "--pc\n",
                 RUNNER_NAME, path, vector, low);
    return false;
  }
  current.PC = peek_word(vector);
  return true;
}
