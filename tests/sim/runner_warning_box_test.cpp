// zorbu-run's warning texts are the ones the warning box shows: each code's
// rows as the box draws them from column 27, row 6 on.
#include <gtest/gtest.h>

#include <string>

#include "ui/warning_texts.h"
#include "tests/support/machine.h"
#include "tests/support/scripted_backend.h"
#include "ui/messages.h"

namespace {

class RunnerWarningBoxTest : public MachineTest {
 protected:
  ScriptedBackend script;  // no input: the box stays open, drawn
};

TEST_F(RunnerWarningBoxTest, EveryCodeHasTheBoxRows) {
  for (int code = 0; code <= 16; ++code) {
    SCOPED_TRACE(code);
    EXPECT_THROW(warning_message(code), ScriptExhausted);
    const char* const* rows = warning_rows(code);
    for (int i = 0; i < WARNING_ROWS; ++i) {
      std::string expected = rows[i] ? rows[i] : "";
      expected.resize(60 - 1 - 27, ' ');  // blank up to the right frame
      EXPECT_EQ(ScriptedBackend::text_at(27, 6 + i, static_cast<int>(expected.size())), expected) << "row " << 6 + i;
      if (!rows[i]) break;
    }
  }
}

}  // namespace
