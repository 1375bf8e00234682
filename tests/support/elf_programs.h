// The ELF programs the test build links (tests/machine/programs): their
// paths, and a skip with the reason when the build found no m68hc11 tools.
#pragma once
#include <gtest/gtest.h>

#include <string>

#ifndef ZORBU_ELF_PROGRAMS
#define ZORBU_ELF_PROGRAMS ""
#endif

// ZORBU_ELF_PROGRAMS/FILE, e.g. elf_program("elf_demo.elf").
inline std::string elf_program(const std::string& file) { return std::string(ZORBU_ELF_PROGRAMS) + "/" + file; }

// In a test: skips it when the programs were not built.
#define NEEDS_ELF_PROGRAMS()                                                                              \
  do {                                                                                                    \
    if (std::string(ZORBU_ELF_PROGRAMS).empty())                                                          \
      GTEST_SKIP() << "the m68hc11 binutils (binutils-m68hc1x: m68hc11-as, -ld, -objcopy, -nm, -strip) "  \
                      "were not found when this build was configured; the ELF test programs need them";   \
  } while (0)
