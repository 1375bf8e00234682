/*
 * Turns a warning code into its text, held in a constant table as rows that end at a nullptr.
 * warning_rows scans the table and hands out the stored rows themselves; warning_line joins those
 * same rows into a single line. A code without an entry gives no rows, and so an empty line.
 */
#include "machine/warning_texts.h"

#include <cstring>

#include "memory/warnings.h"

namespace {

constexpr const char* SEE_MANUAL = "(see manual for details)";

// The text of each code that has one; its rows end at the first nullptr.
struct WarningText {
  WARNING_CODE code;
  // One element more than WARNING_ROWS, so that a text using every row still has its terminator.
  const char* rows[WARNING_ROWS + 1];
};
const WarningText texts[] = {
    {WARN_NO_MEMORY,
     {"WARNING: Unable to read from ", "         memory location.", "         Assuming 0 for now.", SEE_MANUAL,
      nullptr}},
    {WARN_WRITE_REFUSED, {"WARNING: Unable to write to ", "         memory location.", SEE_MANUAL, nullptr}},
    {WARN_AD, {"WARNING: A/D subsystem not", "         implemented", SEE_MANUAL, nullptr}},
    {WARN_SCI, {"WARNING: SCI subsystem not", "         implemented", SEE_MANUAL, nullptr}},
    {WARN_SPI, {"WARNING: SPI subsystem not", "         implemented", SEE_MANUAL, nullptr}},
    {WARN_PPROG, {"WARNING: Programming EEPROM", "         not implemented", SEE_MANUAL, nullptr}},
    {WARN_BPROT, {"WARNING: BPROT register not", "         fully implemented", SEE_MANUAL, nullptr}},
    {WARN_EPROG, {"WARNING: EPROG register not", "         fully implemented", SEE_MANUAL, nullptr}},
    {WARN_OPTION, {"WARNING: OPTION register not", "         fully implemented", SEE_MANUAL, nullptr}},
    {WARN_COPRST, {"WARNING: COP system not", "         fully implemented", SEE_MANUAL, nullptr}},
    {WARN_CONFIG, {"WARNING: CONFIG register not", "         fully implemented", SEE_MANUAL, nullptr}},
    {WARN_HPRIO, {"WARNING: HPRIO register not", "         fully implemented", SEE_MANUAL, nullptr}},
    {WARN_INIT, {"WARNING: INIT register not", "         fully implemented", SEE_MANUAL, nullptr}},
    {WARN_PIOC, {"WARNING: Parallel IO system", "         not implemented", SEE_MANUAL, nullptr}},
};
// Just the terminator, so a caller can walk the result without testing for nullptr first.
const char* const no_rows[] = {nullptr};

}  // namespace

const char* const* warning_rows(int code) {
  for (const WarningText& text : texts)
    if (text.code == code) return text.rows;
  return no_rows;
}

std::string warning_line(int code) {
  std::string line;
  for (const char* const* row = warning_rows(code); *row; ++row) {
    // Matched by content, so a row is dropped only when it is exactly this text.
    if (std::strcmp(*row, SEE_MANUAL) == 0) continue;
    std::string text = *row;
    if (!line.empty()) {
      text.erase(0, text.find_first_not_of(' '));  // the continuation indent
      // "WARNING: A/D subsystem not" gets a blank before "implemented"; "WARNING: Unable to read
      // from " already ends in one and gets no second.
      if (line.back() != ' ') line += ' ';
    }
    line += text;
  }
  return line;
}
