// The settings file: any bytes taken as ZORBU.CFG, then the machine built and
// run with whatever chip, mode and crystal codes they hold. Invariants: every
// colour is one of the 16, the simulation record and the run flags are the
// file's bytes (zeros past a short file's end, the run-in-progress flag
// never set), and the machine built from them runs: the time advances only
// by the crystal's rule and the map has the register block in every case.
#include "core/cpu.h"
#include "fuzz/fuzz_support.h"
#include "memory/memory.h"
#include "machine/s19_loader.h"
#include "machine/settings_file.h"
#include "machine/sim_flags.h"
#include "machine/startup.h"
#include "machine/colors.h"

extern "C" FUZZ_UNTRACED int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  reset_machine_records();
  take_settings_file(data, size);
  auto byte = [&](size_t i) -> uint8_t { return i < size ? data[i] : 0; };

  const uint8_t* colours = reinterpret_cast<const uint8_t*>(&s_colors);
  for (size_t i = 0; i < sizeof(SCREEN_COLORS); ++i)
    FUZZ_CHECK(colours[i] == (byte(i) & 15), "colour %zu is %u, file byte %u", i, colours[i], byte(i));
  const uint8_t* sim = reinterpret_cast<const uint8_t*>(&simulation);
  for (size_t i = 0; i < sizeof(SIMULATION); ++i)
    FUZZ_CHECK(sim[i] == byte(24 + i), "simulation byte %zu is %u, file byte %u", i, sim[i], byte(24 + i));
  FUZZ_CHECK(sim_flags.all == (byte(29) & ~0x08), "sim_flags $%02X from $%02X", sim_flags.all, byte(29));

  // The machine of those settings, and a few steps of a loop in internal
  // RAM (every chip has RAM at $0000; a chip code outside 1 to 8 has none,
  // and the loop's operand then reads as 0): INX, BRA back.
  build_machine();
  reset_for_load();
  for (uint32_t a = 0x1000; a < 0x1040; ++a) FUZZ_CHECK(map_bits(static_cast<uint16_t>(a)) & MAP_RAM1, "no register block");
  emul_ptr[0x0000] = 0x08;
  emul_ptr[0x0001] = 0x20;
  emul_ptr[0x0002] = 0xFD;
  current.PC = 0x0000;
  for (int i = 0; i < 64; ++i) {
    const uint32_t us_before = current.us;
    dispatch.instruct_flag = EXECUTE;
    dispatch.instruct_mem = current.PC;
    call_instruction();
    FUZZ_CHECK(current.us == cycles_to_us(current.CYCLES, simulation.crystal_freq, us_before), "us %u after %u cycles",
               current.us, current.CYCLES);
  }
  if (simulation.chip >= 1 && simulation.chip <= 8) {
    FUZZ_CHECK(current.CYCLES == 64 * 3u, "%u cycles after 64 steps of 3", current.CYCLES);
    FUZZ_CHECK(current.INX == 32, "X is %u after 32 INX", current.INX);
  }
  return 0;
}
