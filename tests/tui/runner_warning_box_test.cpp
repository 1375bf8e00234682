// The warning texts, as the warning box shows them (rows 6 to 9 from column
// 27) and as zorbu-run writes them on one line: both from the one table of
// texts, each checked here against the texts written out by hand.
#include <gtest/gtest.h>

#include <string>

#include "tests/tui/screen_test.h"
#include "tests/support/scripted_backend.h"
#include "tui/messages.h"
#include "machine/warning_texts.h"

namespace {

constexpr const char* SEE = "(see manual for details)";

struct WarningText {
  int code;
  const char* rows[4];  // rows 6 to 9; nullptr: blank
  const char* line;     // zorbu-run's one line
};

const WarningText texts[] = {
    {0, {}, ""},
    {1, {"WARNING: Unable to read from ", "         memory location.", "         Assuming 0 for now.", SEE},
     "WARNING: Unable to read from memory location. Assuming 0 for now."},
    {2, {"WARNING: Unable to write to ", "         memory location.", SEE}, "WARNING: Unable to write to memory location."},
    {3, {}, ""},
    {4, {"WARNING: A/D subsystem not", "         implemented", SEE}, "WARNING: A/D subsystem not implemented"},
    {5, {"WARNING: SCI subsystem not", "         implemented", SEE}, "WARNING: SCI subsystem not implemented"},
    {6, {"WARNING: SPI subsystem not", "         implemented", SEE}, "WARNING: SPI subsystem not implemented"},
    {7, {"WARNING: Programming EEPROM", "         not implemented", SEE}, "WARNING: Programming EEPROM not implemented"},
    {8, {"WARNING: BPROT register not", "         fully implemented", SEE},
     "WARNING: BPROT register not fully implemented"},
    {9, {"WARNING: EPROG register not", "         fully implemented", SEE},
     "WARNING: EPROG register not fully implemented"},
    {10, {"WARNING: OPTION register not", "         fully implemented", SEE},
     "WARNING: OPTION register not fully implemented"},
    {11, {"WARNING: COP system not", "         fully implemented", SEE}, "WARNING: COP system not fully implemented"},
    {12, {"WARNING: CONFIG register not", "         fully implemented", SEE},
     "WARNING: CONFIG register not fully implemented"},
    {13, {"WARNING: HPRIO register not", "         fully implemented", SEE},
     "WARNING: HPRIO register not fully implemented"},
    {14, {"WARNING: INIT register not", "         fully implemented", SEE},
     "WARNING: INIT register not fully implemented"},
    {15, {"WARNING: Parallel IO system", "         not implemented", SEE},
     "WARNING: Parallel IO system not implemented"},
    {16, {}, ""},
};

class WarningTextTest : public ScreenTest {
 protected:
  ScriptedBackend script;  // no input: the box stays open, drawn
};

TEST_F(WarningTextTest, TheBoxAndTheRunnerShowEachCodesText) {
  for (const auto& t : texts) {
    SCOPED_TRACE(t.code);
    EXPECT_THROW(warning_message(t.code), ScriptExhausted);
    for (int i = 0; i < 4; ++i) {
      std::string expected = t.rows[i] ? t.rows[i] : "";
      expected.resize(59 - 27, ' ');  // blank up to the right frame at column 59
      EXPECT_EQ(ScriptedBackend::text_at(27, 6 + i, static_cast<int>(expected.size())), expected) << "row " << 6 + i;
    }
    EXPECT_EQ(warning_line(t.code), t.line);
  }
}

}  // namespace
