#include "machine/warning_texts.h"

#include <cstring>

namespace {

constexpr const char* SEE_MANUAL = "(see manual for details)";

// One entry per code 0..15; the rows end at the first nullptr.
const char* const texts[16][WARNING_ROWS + 1] = {
    {nullptr},
    {"WARNING: Unable to read from ", "         memory location.", "         Assuming 0 for now.", SEE_MANUAL,
     nullptr},
    {"WARNING: Unable to write to ", "         memory location.", SEE_MANUAL, nullptr},
    {nullptr},
    {"WARNING: A/D subsystem not", "         implemented", SEE_MANUAL, nullptr},
    {"WARNING: SCI subsystem not", "         implemented", SEE_MANUAL, nullptr},
    {"WARNING: SPI subsystem not", "         implemented", SEE_MANUAL, nullptr},
    {"WARNING: Programming EEPROM", "         not implemented", SEE_MANUAL, nullptr},
    {"WARNING: BPROT register not", "         fully implemented", SEE_MANUAL, nullptr},
    {"WARNING: EPROG register not", "         fully implemented", SEE_MANUAL, nullptr},
    {"WARNING: OPTION register not", "         fully implemented", SEE_MANUAL, nullptr},
    {"WARNING: COP system not", "         fully implemented", SEE_MANUAL, nullptr},
    {"WARNING: CONFIG register not", "         fully implemented", SEE_MANUAL, nullptr},
    {"WARNING: HPRIO register not", "         fully implemented", SEE_MANUAL, nullptr},
    {"WARNING: INIT register not", "         fully implemented", SEE_MANUAL, nullptr},
    {"WARNING: Parallel IO system", "         not implemented", SEE_MANUAL, nullptr},
};

}  // namespace

const char* const* warning_rows(int code) {
  if (code < 1 || code > 15) return texts[0];
  return texts[code];
}

std::string warning_line(int code) {
  std::string line;
  for (const char* const* row = warning_rows(code); *row; ++row) {
    if (std::strcmp(*row, SEE_MANUAL) == 0) continue;
    std::string text = *row;
    if (!line.empty()) {
      text.erase(0, text.find_first_not_of(' '));  // the continuation indent
      if (line.back() != ' ') line += ' ';
    }
    line += text;
  }
  return line;
}
