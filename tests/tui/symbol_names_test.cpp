// The names of the loaded program's symbols on the screen: in the CODE
// window the name of a line's own address and of a branch's, jump's or
// call's target, on the buffer's lines and on the code ahead alike; in the
// MEMORY window the name of an address. They are drawn only: the buffer and
// its listing file stay as they were.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/cpu.h"
#include "machine/code_buffer.h"
#include "machine/colors.h"
#include "machine/sim_flags.h"
#include "machine/symbols.h"
#include "memory/memory.h"
#include "tests/support/temp_dir.h"
#include "tests/tui/ui_fixture.h"
#include "tui/code_ahead.h"
#include "tui/file_menu.h"
#include "tui/main_screen.h"
#include "tui/screen_state.h"

namespace {

using S = ScriptedBackend;

constexpr int FIRST_ROW = 2;
constexpr int TEXT_COLUMN = 3, TEXT_WIDTH = 41;  // columns 3 to 43
constexpr int NAME_COLUMN = 66, NAME_WIDTH = 11;  // the memory window's, to column 76

// The program and its symbols; one instruction a row of the window.
const std::vector<uint8_t> program = {
    0x8E, 0x01, 0xFF,              // $E000 main: LDS #$01FF
    0xBD, 0xE0, 0x0D,              // $E003 JSR $E00D         -> delay
    0x8D, 0x05,                    // $E006 BSR $05 ($E00D)   -> delay
    0x7E, 0xE0, 0x00,              // $E008 JMP $E000         -> main
    0x20, 0xFE,                    // $E00B BRA to itself, no name there
    0xCE, 0x10, 0x00,              // $E00D delay: LDX #$1000
    0x09,                          // $E010 wait: DEX
    0x26, 0xFD,                    // $E011 BNE $E010         -> wait
    0x39,                          // $E013 RTS
    0x9D, 0x20,                    // $E014 JSR $20           -> ram_routine
    0xAD, 0x00,                    // $E016 JSR $00,X: the target depends on X
    0x20, 0xFE,                    // $E018 again: BRA to itself -> again
    0x01,                          // $E01A NOP
};

class SymbolNamesTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    display_screen();
    clear_code_buffer();
    for (size_t i = 0; i < program.size(); ++i) emul_ptr[0xE000 + i] = program[i];
    program_symbols.clear();
    program_symbols.add("main", 0xE000);
    program_symbols.add("delay", 0xE00D);
    program_symbols.add("wait", 0xE010);
    program_symbols.add("ram_routine", 0x0020);
    program_symbols.add("again", 0xE018);
  }
  void TearDown() override { program_symbols.clear(); }

  // The first `lines` instructions listed in the buffer, line `current`
  // the current one; the code ahead after them.
  static void list(int lines, int current) {
    uint16_t at = 0xE000;
    for (int line = 0; line < lines; ++line) {
      disassemble_into(at, line);
      at = static_cast<uint16_t>(at + instruction_length(at));
    }
    code_buffer.code_position = static_cast<int16_t>(current);
    code_buffer.code_top = 0;
  }
  static void draw_code() {
    screen_view.refresh_code_window = TRUE;
    refresh_display();
  }
  static std::string row_text(int row) { return S::text_at(TEXT_COLUMN, row, TEXT_WIDTH); }
  // `left` and, flush with the window's right edge, `right`.
  static std::string row(const std::string& left, const std::string& right = "") {
    return left + std::string(static_cast<size_t>(TEXT_WIDTH) - left.size() - right.size(), ' ') + right;
  }
};

TEST_F(SymbolNamesTest, TheCodeWindowNamesLinesAndTargets) {
  list(5, 2);
  draw_code();
  const std::string expected[] = {
      // The buffer's lines.
      row("$E000 LDS #$01FF", "main:"),
      row("$E003 JSR $E00D -> delay"),
      row("$E006 BSR $05 ($E00D) -> delay"),
      row("$E008 JMP $E000 -> main"),
      row("$E00B BRA $FFFE (-2) -> $E00B"),  // no name there: the address as ever
      // The code ahead.
      row("$E00D LDX #$1000", "delay:"),
      row("$E010 DEX", "wait:"),
      row("$E011 BNE $FFFD (-3) -> wait"),
      row("$E013 RTS"),
      row("$E014 JSR $20 -> ram_routine"),
      row("$E016 JSR $00,X"),
      row("$E018 BRA $FFFE (-2) -> again", "again:"),
      row("$E01A NOP"),
  };
  for (int i = 0; i < 13; ++i) EXPECT_EQ(row_text(FIRST_ROW + i), expected[i]) << "row " << FIRST_ROW + i;

  // The names in the colour of their row's text, outside the current line's
  // highlight.
  const int name_col = TEXT_COLUMN + TEXT_WIDTH - 1;
  EXPECT_EQ(S::fg_at(name_col, FIRST_ROW), s_colors.code_text);
  EXPECT_EQ(S::bg_at(TEXT_COLUMN + 20, FIRST_ROW + 2), s_colors.code_highlight_background);  // ")"
  EXPECT_EQ(S::bg_at(TEXT_COLUMN + 21, FIRST_ROW + 2), s_colors.editor_background);  // " -> delay"
  EXPECT_EQ(S::fg_at(TEXT_COLUMN + 25, FIRST_ROW + 2), s_colors.code_text);
  EXPECT_EQ(S::bg_at(name_col, FIRST_ROW), s_colors.editor_background);
  EXPECT_EQ(S::fg_at(name_col, FIRST_ROW + 5), code_ahead_color());
  EXPECT_EQ(S::fg_at(TEXT_COLUMN + 25, FIRST_ROW + 7), code_ahead_color());
  EXPECT_EQ(S::char_at(TEXT_COLUMN + TEXT_WIDTH, FIRST_ROW), ' ');  // column 44 stays blank

  // Without symbols the rows are as they were before names.
  program_symbols.clear();
  draw_code();
  EXPECT_EQ(row_text(FIRST_ROW), row("$E000 LDS #$01FF"));
  EXPECT_EQ(row_text(FIRST_ROW + 1), row("$E003 JSR $E00D"));
  EXPECT_EQ(row_text(FIRST_ROW + 7), row("$E011 BNE $FFFD (-3) -> $E010"));
}

// A long text keeps its place and its length: the target's name is cut at
// the window's edge, the line's name to the room left, or left out.
TEST_F(SymbolNamesTest, NamesAreCutToTheRoomTheTextLeaves) {
  // The longest text, a branch back to $E002 from $E010.
  const std::string longest = "BRA $FFF0" + std::string(15, ' ') + "(-16)";
  ASSERT_EQ(longest.size(), static_cast<size_t>(CODE_LINE_SIZE - 1));
  struct Case {
    const char* what;
    uint16_t address;
    std::string text;
    std::vector<Symbol> symbols;
    std::string shown;
  };
  const Case cases[] = {
      {"a target's name at the edge", 0xE010, longest, {{"back", 0xE002}}, row("$E010 " + longest + " -> ba")},
      {"no room for the line's name", 0xE010, longest, {{"here", 0xE010}}, row("$E010 " + longest + " -> $E")},
      {"a line's name cut, its colon kept", 0xE000, "LDAA #$28 (40)",
       {{"a_name_longer_than_the_room_left", 0xE000}}, "$E000 LDAA #$28 (40) a_name_longer_than_:"},
      {"a line's name that just fits", 0xE000, "LDAA #$28 (40)",
       {{"nineteen_characters", 0xE000}}, "$E000 LDAA #$28 (40) nineteen_characters:"},
      {"a line's name one too long", 0xE000, "LDAA #$28 (40)",
       {{"twenty_characters_xx", 0xE000}}, "$E000 LDAA #$28 (40) twenty_characters_x:"},
      {"both, the line's name cut", 0xE000, "BNE $FFFC (-4)",
       {{"start_of_the_loop", 0xE000}, {"loop", 0xDFFE}}, "$E000 BNE $FFFC (-4) -> loop start_of_th:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    program_symbols.clear();
    for (const Symbol& s : c.symbols) program_symbols.add(s.name, s.address);
    clear_code_buffer();
    code_buffer.code_map[0] = c.address;
    std::snprintf(code_buffer.code_array[0], CODE_LINE_SIZE, "%s", c.text.c_str());
    code_buffer.code_position = 0;
    emul_ptr[c.address] = 0x00;  // nothing but an unknown opcode ahead
    draw_code();
    EXPECT_EQ(row_text(FIRST_ROW), c.shown);
    EXPECT_EQ(S::char_at(TEXT_COLUMN + TEXT_WIDTH, FIRST_ROW), ' ');
  }
}

// The buffer, its listing file and the dispatcher are as they were.
TEST_F(SymbolNamesTest, NamesAreDrawnAndNeverStored) {
  list(6, 5);
  TempDir dir;
  std::vector<char> texts(sizeof(char) * CODE_LINES * CODE_LINE_SIZE);
  std::vector<uint16_t> map(CODE_LINES);
  std::memcpy(texts.data(), code_buffer.code_array, texts.size());
  std::memcpy(map.data(), code_buffer.code_map, map.size() * sizeof map[0]);
  const CODE_BUFFER kept = code_buffer;
  const DISPATCH dispatched = dispatch;
  draw_code();
  ASSERT_EQ(row_text(FIRST_ROW + 5), row("$E00D LDX #$1000", "delay:"));

  EXPECT_EQ(std::memcmp(texts.data(), code_buffer.code_array, texts.size()), 0);
  EXPECT_EQ(std::memcmp(map.data(), code_buffer.code_map, map.size() * sizeof map[0]), 0);
  EXPECT_EQ(code_buffer.code_position, kept.code_position);
  EXPECT_EQ(code_buffer.instruct_loc, kept.instruct_loc);
  EXPECT_EQ(dispatch.instruct_flag, dispatched.instruct_flag);
  EXPECT_EQ(dispatch.instruct_text, dispatched.instruct_text);
  ASSERT_TRUE(print_code_buffer("names.lst"));
  EXPECT_EQ(TempDir::read_text("names.lst"),
            "$E000 LDS #$01FF\n$E003 JSR $E00D\n$E006 BSR $05 ($E00D)\n$E008 JMP $E000\n"
            "$E00B BRA $FFFE (-2)\n$E00D LDX #$1000\n");
}

TEST_F(SymbolNamesTest, CallAndJumpTargetsFromTheirDisassembly) {
  struct Case {
    uint16_t at;
    std::vector<uint8_t> bytes;
    int target;  // -1: none
  };
  const Case cases[] = {
      {0xE000, {0xBD, 0xE0, 0x0D}, 0xE00D},  // JSR extended
      {0xE000, {0x9D, 0x20}, 0x0020},        // JSR direct
      {0xE000, {0x7E, 0xF8, 0x00}, 0xF800},  // JMP extended
      {0xE000, {0x8D, 0x05}, 0xE007},        // BSR forward
      {0xE010, {0x8D, 0xEE}, 0xE000},        // BSR back
      {0xFFF0, {0x8D, 0x7F}, 0x0071},        // BSR past $FFFF
      {0xE000, {0xAD, 0x00}, -1},            // JSR indexed X
      {0xE000, {0x18, 0xAD, 0x04}, -1},      // JSR indexed Y
      {0xE000, {0x6E, 0x10}, -1},            // JMP indexed X
      {0xE000, {0x26, 0xFC}, -1},            // BNE: a branch, not a call
      {0xE000, {0xB6, 0xE0, 0x00}, -1},      // LDAA $E000
      {0xE000, {0x39}, -1},                  // RTS
  };
  for (const Case& c : cases) {
    for (size_t i = 0; i < c.bytes.size(); ++i) emul_ptr[static_cast<uint16_t>(c.at + i)] = c.bytes[i];
    char text[CODE_LINE_SIZE] = "";
    ASSERT_TRUE(disassemble_aside(c.at, text));
    SCOPED_TRACE(text);
    uint16_t target = 0;
    const bool found = call_target(text, &target);
    EXPECT_EQ(found, c.target >= 0);
    if (found) {
      EXPECT_EQ(target, c.target);
    }
  }
  for (const char* text : {"", "JSR", "JSR $", "JSR $E00", "JSR $E00D0", "JSR $E0G0", "JSRX $E000",
                           "jsr $E000", "BSR $05 ($E00D", "BSR $05 (E00D)", "BSR $05 ($E0D)"}) {
    uint16_t target = 0;
    EXPECT_FALSE(call_target(text, &target)) << text;
  }
}

// ---- MEMORY ----

TEST_F(SymbolNamesTest, TheMemoryWindowNamesItsAddresses) {
  program_symbols.add("a_longer_name_cut", 0x0021);
  program_symbols.add("count", 0x0040);
  auto draw = [] {
    screen_view.refresh_mem_window = TRUE;
    refresh_display();
  };
  auto name_at = [](int row) { return S::text_at(NAME_COLUMN, row, NAME_WIDTH); };

  // Watch mode: each watched address with its name, or none.
  sim_flags.memory_watches = 1;
  map_ptr[0x0020].watchpoint = map_ptr[0x0030].watchpoint = map_ptr[0x0040].watchpoint = 1;
  emul_ptr[0x0040] = 0xFF;
  screen_view.mem_first_watch = 0x0020;
  draw();
  EXPECT_EQ(S::text_at(47, FIRST_ROW, 30), "$0020  $00   (0)   ram_routine");
  EXPECT_EQ(name_at(FIRST_ROW + 1), std::string(NAME_WIDTH, ' '));
  EXPECT_EQ(S::text_at(47, FIRST_ROW + 2, 30), "$0040  $FF   (255) count      ");
  EXPECT_EQ(S::fg_at(NAME_COLUMN, FIRST_ROW + 2), s_colors.memory_labels);

  // The plain view names its addresses too, a long name cut at the window's
  // edge; the frame beside it stays.
  sim_flags.memory_watches = 0;
  screen_view.mem_view_top = 0x001F;
  const Cell border = get_cell(79, FIRST_ROW + 2);
  draw();
  EXPECT_EQ(name_at(FIRST_ROW), std::string(NAME_WIDTH, ' '));
  EXPECT_EQ(name_at(FIRST_ROW + 1), "ram_routine");
  EXPECT_EQ(name_at(FIRST_ROW + 2), "a_longer_na");
  EXPECT_EQ(S::char_at(NAME_COLUMN + NAME_WIDTH, FIRST_ROW + 2), ' ');
  EXPECT_EQ(get_cell(79, FIRST_ROW + 2).ch, border.ch);

  // Names go with the program: none drawn over an old one.
  program_symbols.clear();
  draw();
  EXPECT_EQ(name_at(FIRST_ROW + 1), std::string(NAME_WIDTH, ' '));
}

}  // namespace
