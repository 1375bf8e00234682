// The whole main screen, text and colours, against a stored dump.
//
// The dump is tests/tui/golden/main_screen.txt. After an intended change of
// the main screen, regenerate it and review the difference:
//   ZORBU_UPDATE_GOLDEN=1 build/dev/tui_tests --gtest_filter='MainScreenGolden.*'
//   git diff tests/tui/golden/
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/cpu.h"
#include "memory/memory.h"
#include "machine/code_buffer.h"
#include "tui/screen_state.h"
#include "tests/tui/ui_fixture.h"
#include "tui/main_screen.h"

namespace {

// The code page 437 glyphs of the main screen, shown as their Unicode forms
// so that the dump reads like the screen.
const char* glyph(uint8_t ch) {
  switch (ch) {
    case 0xDA: return "┌";
    case 0xBF: return "┐";
    case 0xC0: return "└";
    case 0xD9: return "┘";
    case 0xC4: return "─";
    case 0xB3: return "│";
    case 0xC2: return "┬";
    case 0xC1: return "┴";
    case 0xC3: return "├";
    case 0xB4: return "┤";
    case 0x1E: return "▲";
    case 0x1F: return "▼";
    case 0xE6: return "µ";
    default: return nullptr;
  }
}

// Text rows, then the background and the foreground of every cell as one
// hexadecimal digit each.
std::string dump_screen() {
  std::ostringstream out;
  out << "text\n";
  for (int r = 0; r < SCREEN_ROWS; ++r) {
    for (int c = 0; c < SCREEN_COLS; ++c) {
      const uint8_t ch = get_cell(c, r).ch;
      if (const char* g = glyph(ch))
        out << g;
      else if (ch >= 32 && ch < 127)
        out << static_cast<char>(ch);
      else
        out << '?';
    }
    out << '\n';
  }
  for (const char* plane : {"background", "foreground"}) {
    out << plane << '\n';
    for (int r = 0; r < SCREEN_ROWS; ++r) {
      for (int c = 0; c < SCREEN_COLS; ++c) {
        const uint8_t attr = get_cell(c, r).attr;
        out << "0123456789ABCDEF"[plane[0] == 'b' ? attr >> 4 : attr & 15];
      }
      out << '\n';
    }
  }
  return out.str();
}

// A fixed machine state, so that the dump does not depend on reset values.
void fixed_state() {
  current.PC = 0xE002;
  current.SP = 0x00FF;
  current.CCR.all = 0xD4;
  current.ACCA.all = 0x12;
  current.ACCB.all = 0xFE;
  current.INX = 0x8000;
  current.INY = 0x1234;
  current.CYCLES = 12345;
  current.us = 6172;
  screen_view.mem_view_top = 0xE000;
  const uint8_t program[] = {0x86, 0x12, 0x97, 0x10, 0x20, 0xFA};
  for (int i = 0; i < 13; ++i) emul_ptr[0xE000 + i] = i < 6 ? program[i] : 0;
  const std::pair<int, uint8_t> ports[] = {{0, 0x80}, {4, 0x00}, {3, 0x55}, {5, 0x00}, {8, 0x3F}, {10, 0x00}};
  for (auto [offset, v] : ports) emul_ptr[0x1000 + offset] = v;
  const char* lines[] = {"LDAA #$12 (18)", "STAA $10", "BRA $E000"};
  for (int i = 0; i < 3; ++i) {
    code_buffer.code_map[i] = static_cast<uint16_t>(0xE000 + 2 * i);
    std::snprintf(code_buffer.code_array[i], CODE_LINE_SIZE, "%s", lines[i]);
  }
  code_buffer.code_position = 1;
  code_buffer.code_top = 0;
  map_ptr[0xE004].breakpoint = 1;
}

class MainScreenGolden : public UiTest {};

TEST_F(MainScreenGolden, DefaultColoursWithAProgramLoaded) {
  fixed_state();
  display_screen();
  screen_view.refresh_code_window = screen_view.refresh_mem_window = screen_view.refresh_reg_window = TRUE;
  refresh_display();
  const std::string actual = dump_screen();

  const std::string path = std::string(ZORBU_SOURCE_DIR) + "/tests/tui/golden/main_screen.txt";
  if (std::getenv("ZORBU_UPDATE_GOLDEN")) {
    std::ofstream(path) << actual;
    GTEST_SKIP() << "rewrote " << path;
  }
  std::ifstream in(path);
  ASSERT_TRUE(in) << "missing " << path;
  std::stringstream stored;
  stored << in.rdbuf();

  // Compare line by line, so a failure names the row and the plane.
  std::istringstream want(stored.str()), got(actual);
  std::string w, g;
  int line = 0;
  while (std::getline(want, w)) {
    ++line;
    ASSERT_TRUE(std::getline(got, g)) << "dump ends early at line " << line;
    EXPECT_EQ(g, w) << "line " << line << " of " << path;
  }
  EXPECT_FALSE(std::getline(got, g)) << "dump longer than " << path;
}

}  // namespace
