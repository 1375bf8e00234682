// The colour dialog: its items and samples, keys, mouse, buttons, what OK,
// CANCEL and DEFAULT keep, and the main screen drawn again afterwards.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/cpu.h"
#include "memory/memory.h"
#include "machine/code_buffer.h"
#include "tui/interactive_run.h"
#include "machine/settings_file.h"
#include "machine/sim_flags.h"
#include "tui/screen_state.h"
#include "tests/support/temp_dir.h"
#include "tests/tui/ui_fixture.h"
#include "tui/color_select.h"
#include "machine/colors.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The factory colours in settings-file order, then chip 5, single chip,
// listing after loads, 8 MHz, no port replacement unit, flags $27.
const Bytes default_file = {7,  0,  4, 2, 1, 15, 2, 14, 0,  4,  15, 2, 15, 4, 2,
                            15, 0, 14, 4, 14, 14, 4, 14, 4, 5, 1,  1, 2,  0, 0x27};

Bytes colours_now() {
  Bytes b(sizeof(SCREEN_COLORS));
  std::memcpy(b.data(), &s_colors, b.size());
  return b;
}

class ColorSelectTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    fill_pattern();
    screen_view.refresh_code_window = screen_view.refresh_mem_window = screen_view.refresh_reg_window = FALSE;
  }
  // The dialog has closed and the main screen is drawn again, in the colours
  // now in force, with every window due for its contents.
  void expect_main_screen() {
    EXPECT_EQ(ScriptedBackend::text_at(2, 0, 4), "File");
    EXPECT_EQ(ScriptedBackend::bg_at(2, 0), s_colors.menu_background);
    EXPECT_EQ(ScriptedBackend::text_at(20, 1, 6), " CODE ");
    EXPECT_EQ(ScriptedBackend::bg_at(10, 10), s_colors.editor_background);
    EXPECT_EQ(ScriptedBackend::char_at(45, 15), 0xC1) << "the OK button is gone";
    EXPECT_EQ(ScriptedBackend::char_at(74, 22), ' ') << "the dialog's frame is gone";
    EXPECT_TRUE(screen_view.refresh_code_window);
    EXPECT_TRUE(screen_view.refresh_mem_window);
    EXPECT_TRUE(screen_view.refresh_reg_window);
  }
  TempDir dir;
};

TEST_F(ColorSelectTest, ItemsSamplesAndButtons) {
  s_colors.code_breakpoint = 12;
  hold_open([] { color_select(); });
  const uint8_t text_attr = make_attr(s_colors.menu_background, s_colors.window_border);
  const struct {
    int col, row;
    const char* text;
  } items[] = {
      {7, 3, "1> Menu/Window background"},  {7, 7, "5> Screen background"},
      {7, 11, "9> Window text"},            {7, 12, "A> Window text (highlighted)"},
      {7, 18, "G> Memory window values"},   {44, 3, "H> Scroll bar background"},
      {44, 9, "N> Code window highlight (fgr)"}, {44, 10, "O> Code window breakpoint"},
  };
  for (const auto& item : items) {
    EXPECT_EQ(ScriptedBackend::text_at(item.col, item.row, static_cast<int>(std::strlen(item.text))),
              item.text);
    EXPECT_EQ(ScriptedBackend::attr_at(item.col, item.row), text_attr) << item.text;
  }
  // Samples: "###" in the entry's colour on black.
  EXPECT_EQ(ScriptedBackend::text_at(3, 3, 3), "###");
  EXPECT_EQ(ScriptedBackend::attr_at(3, 3), make_attr(0, 7));    // menu background
  EXPECT_EQ(ScriptedBackend::attr_at(5, 7), make_attr(0, 1));    // screen background
  EXPECT_EQ(ScriptedBackend::attr_at(3, 18), make_attr(0, 15));  // memory values
  EXPECT_EQ(ScriptedBackend::text_at(40, 10, 3), "###");
  EXPECT_EQ(ScriptedBackend::attr_at(40, 10), make_attr(0, 12));  // breakpoint, as set
  // The buttons, OK selected.
  EXPECT_EQ(ScriptedBackend::text_at(45, 15, 4), "[OK]");
  EXPECT_EQ(ScriptedBackend::text_at(51, 15, 8), " CANCEL ");
  EXPECT_EQ(ScriptedBackend::text_at(61, 15, 9), " DEFAULT ");
  EXPECT_EQ(ScriptedBackend::attr_at(45, 15), make_attr(s_colors.button_background, s_colors.button_text));
  // The frame (2, 75, 2, 23).
  EXPECT_EQ(ScriptedBackend::char_at(2, 2), 0xDA);
  EXPECT_EQ(ScriptedBackend::char_at(74, 22), 0xD9);
}

TEST_F(ColorSelectTest, FiveThreeTimesThenEnterMakesTheScreenRed) {
  script.type("555").enter();
  color_select();
  EXPECT_TRUE(script.script_done());
  EXPECT_EQ(s_colors.editor_background, 4);
  Bytes expected = default_file;
  expected[4] = 4;
  EXPECT_EQ(TempDir::read(SETTINGS_FILE), expected);
  expect_main_screen();
  EXPECT_EQ(ScriptedBackend::bg_at(10, 10), 4);
}

TEST_F(ColorSelectTest, EachKeyStepsItsOwnColourAndSixteenStepsComeBack) {
  // Lower case counts as upper case; every item key moves its entry only.
  const std::string keys = "123456789abcdefghijklmno";
  script.type(keys).enter();
  color_select();
  Bytes expected(default_file.begin(), default_file.begin() + 24);
  for (uint8_t& c : expected) c = static_cast<uint8_t>(c == 15 ? 0 : c + 1);
  EXPECT_EQ(colours_now(), expected);

  const uint8_t start = s_colors.code_breakpoint;
  script.type(std::string(16, 'O')).enter();
  color_select();
  EXPECT_EQ(s_colors.code_breakpoint, start);
  script.type(std::string(15, 'O')).enter();
  color_select();
  EXPECT_EQ(s_colors.code_breakpoint, (start + 15) % 16);
}

TEST_F(ColorSelectTest, CancelKeepsColoursAndFileButRedrawsTheScreen) {
  Bytes file = default_file;
  file[0] = 3;
  TempDir::write(SETTINGS_FILE, file);
  const Bytes before = colours_now();
  script.type("1234OO").key(KEY_TAB).enter();
  color_select();
  EXPECT_EQ(colours_now(), before);
  EXPECT_EQ(TempDir::read(SETTINGS_FILE), file);
  expect_main_screen();
}

TEST_F(ColorSelectTest, OnlyTheButtonsCloseIt) {
  // Escape, other keys and extended keys are read and ignored; the "5"
  // after them still counts.
  script.escape().type("z0P!").extended(SCAN_UP).extended(SCAN_F2).key('5').enter();
  color_select();
  EXPECT_TRUE(script.script_done());
  EXPECT_EQ(s_colors.editor_background, 2);
}

TEST_F(ColorSelectTest, TabAndShiftTabChooseTheButton) {
  const struct {
    const char* what;
    std::vector<int> moves;  // 1 Tab, -1 Shift+Tab
    const char* brackets;    // the selected face
    int col;
  } cases[] = {
      {"Tab", {1}, "[CANCEL]", 51},
      {"Tab Tab", {1, 1}, "[DEFAULT]", 61},
      {"Tab Tab Tab", {1, 1, 1}, "[OK]", 45},
      {"Shift+Tab", {-1}, "[DEFAULT]", 61},
      {"Shift+Tab Shift+Tab", {-1, -1}, "[CANCEL]", 51},
      {"Tab Shift+Tab", {1, -1}, "[OK]", 45},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (int m : c.moves) {
      if (m > 0) script.key(KEY_TAB);
      else script.extended(SCAN_SHIFT_TAB);
    }
    hold_open([] { color_select(); });
    EXPECT_EQ(ScriptedBackend::text_at(c.col, 15, static_cast<int>(std::strlen(c.brackets))), c.brackets);
    console_clear_input();
  }
}

// DEFAULT by Tab Tab Enter or by Shift+Tab Enter: the factory colours and
// the factory chip, mode, crystal and run options, in force and in the file.
TEST_F(ColorSelectTest, DefaultRestoresEveryFactorySetting) {
  for (bool shift_tab : {false, true}) {
    SCOPED_TRACE(shift_tab ? "Shift+Tab" : "Tab Tab");
    std::memset(&s_colors, 3, sizeof s_colors);
    simulation = SIMULATION{3, MODE_EXPANDED, 0, 1, 1};
    sim_flags.all = 0x10;
    set_memory_map();
    ASSERT_EQ(map_bits(0x2000) & MAP_RAM1, MAP_RAM1) << "external RAM of the expanded E8";
    if (shift_tab) script.type("5").extended(SCAN_SHIFT_TAB).enter();
    else script.type("5").key(KEY_TAB).key(KEY_TAB).enter();
    color_select();
    EXPECT_EQ(TempDir::read(SETTINGS_FILE), default_file);
    EXPECT_EQ(colours_now(), Bytes(default_file.begin(), default_file.begin() + 24));
    EXPECT_EQ(simulation.chip, 5);
    EXPECT_EQ(simulation.mode, MODE_SINGLE_CHIP);
    EXPECT_EQ(simulation.crystal_freq, 2);
    EXPECT_EQ(sim_flags.all, 0x27);
    // The map follows: a single-chip MC68HC711E9 has nothing at $2000 and
    // its EPROM from $D000.
    EXPECT_EQ(map_bits(0x2000) & (MAP_RAM1 | MAP_RAM2), 0);
    EXPECT_EQ(map_bits(0xD000) & (MAP_RAM1 | MAP_RAM2), MAP_RAM1 | MAP_RAM2);
    expect_main_screen();
  }
}

TEST_F(ColorSelectTest, DefaultThatChangesTheCodeMethodStartsTheListingAgain) {
  for (int i = 0; i < 8; ++i) emul_ptr[0x0100 + i] = 0x01;  // NOP
  sim_flags.code_method = 0;  // execution trace
  clear_code_buffer();
  current.PC = 0x0100;
  decode_line(current.PC);
  for (int i = 0; i < 3; ++i) execute_line();
  ASSERT_EQ(code_buffer.code_position, 13);
  script.key(KEY_TAB).key(KEY_TAB).enter();
  color_select();
  EXPECT_EQ(sim_flags.code_method, 1);
  EXPECT_EQ(code_buffer.code_position, 0);
  EXPECT_EQ(code_buffer.code_map[0], 0x0103);
  EXPECT_EQ(code_buffer.code_map[1], 0xFFFF);
  EXPECT_EQ(code_buffer.code_map[13], 0xFFFF);
}

// A held click on a sample steps its colour once, then again after every
// 150 ms pause while the button stays down.
TEST_F(ColorSelectTest, HoldingTheMouseOnASampleRepeatsEvery150Ms) {
  const uint64_t start = script.clock_ms();
  script.press(4, 7).idle(5).release(4, 7).idle(1).enter();
  color_select();
  const int steps = (s_colors.editor_background - 1 + 16) % 16;
  const uint64_t held = script.clock_ms() - start;
  EXPECT_GE(steps, 2);
  EXPECT_EQ(held, 150u * static_cast<unsigned>(steps)) << "one step per pause";

  // The right column's samples too: columns 40 to 42, rows 3 to 10.
  const uint8_t before = s_colors.code_breakpoint;
  script.press(42, 10).release(42, 10).idle(1).enter();
  color_select();
  EXPECT_EQ(s_colors.code_breakpoint, (before + 1) % 16);
  // Beside a sample nothing moves.
  const Bytes colours = colours_now();
  script.press(6, 7).release(6, 7).press(43, 10).release(43, 10).idle(1).enter();
  color_select();
  EXPECT_EQ(colours_now(), colours);
}

TEST_F(ColorSelectTest, AClickOnAButtonActivatesItAtOnce) {
  TempDir::write(SETTINGS_FILE, default_file);
  script.type("5").press(52, 15);  // CANCEL: no release needed
  color_select();
  EXPECT_EQ(s_colors.editor_background, 1);
  EXPECT_EQ(TempDir::read(SETTINGS_FILE), default_file);

  script.release(52, 15).type("55").press(48, 15);  // OK's last column
  color_select();
  EXPECT_EQ(s_colors.editor_background, 3);
  EXPECT_EQ(TempDir::read(SETTINGS_FILE)[4], 3);

  simulation.chip = 2;
  script.release(48, 15).press(69, 15);  // DEFAULT's last column
  color_select();
  EXPECT_EQ(s_colors.editor_background, 1);
  EXPECT_EQ(simulation.chip, 5);
}

// OK when the file cannot be written: error 4 over the dialog, and the new
// colours stay in force for this run.
TEST_F(ColorSelectTest, OkThatCannotSaveShowsErrorFour) {
  ASSERT_EQ(mkdir(SETTINGS_FILE, 0755), 0);
  script.type("5").enter();
  hold_open([] { color_select(); });
  EXPECT_EQ(ScriptedBackend::text_at(27, 6, 37), "ERROR: Unable to write to config file");
  EXPECT_EQ(s_colors.editor_background, 2);
  EXPECT_EQ(ScriptedBackend::text_at(7, 3, 25), "1> Menu/Window background") << "over the dialog";

  // Acknowledged, the dialog ends with the new colours on the screen.
  console_clear_input();
  s_colors = default_colors;
  script.type("5").enter().idle(1).enter();
  color_select();
  EXPECT_TRUE(script.script_done());
  EXPECT_EQ(s_colors.editor_background, 2);
  expect_main_screen();
}

}  // namespace
