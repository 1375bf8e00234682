/*
 * Picks a loaded program's start address by testing its possible sources in order.
 */
#include "machine/program_start.h"

#include "memory/memory.h"
#include "memory/registers.h"
#include "periph/interrupts.h"

uint16_t reset_vector_address() { return vector_address(0xFFFE, register_byte(HPRIO)); }

ProgramStart program_start(const S19Load& load) {
  const uint16_t vector = reset_vector_address();
  if (s19_wrote(load, vector) && s19_wrote(load, static_cast<uint16_t>(vector + 1)))
    return {ProgramStart::RESET_VECTOR, peek_word(vector)};
  // Tested before the S9 case because an ELF load sets has_s9 too, and its entry may be 0.
  if (load.elf && load.has_s9) return {ProgramStart::ELF_ENTRY, load.s9_address};
  if (load.has_s9 && load.s9_address != 0) return {ProgramStart::S9_RECORD, load.s9_address};
  return {};
}
