// Where a loaded program starts.
#pragma once
#include <cstdint>

#include "machine/s19_loader.h"

// The address a reset takes its vector from: $FFFE, or $BFFE in bootstrap
// mode, as HPRIO chooses.
uint16_t reset_vector_address();

// Where a program just loaded starts unless the user says otherwise.
struct ProgramStart {
  enum Source { RESET_VECTOR, S9_RECORD, NONE, ELF_ENTRY };
  Source source = NONE;
  uint16_t pc = 0;
};
// The reset vector when the load wrote both of its bytes; else the address
// of the load's S9 record (one of $0000 says no address, as assemblers
// write it), or an ELF program's entry point (whatever its value: $0000 is
// where a bootstrap-mode program starts); else $0000.
ProgramStart program_start(const S19Load& load);
