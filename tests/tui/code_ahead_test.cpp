// The code window below the code buffer's last line in use: the code ahead,
// the breakpoint marks on it, and the targets drawn beside branches. What it
// shows must be what stepping lists, and drawing it must leave the buffer,
// its listing file and the dispatcher as they were.
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/cpu.h"
#include "memory/memory.h"
#include "memory/warnings.h"
#include "machine/code_buffer.h"
#include "machine/colors.h"
#include "machine/sim_flags.h"
#include "tests/support/temp_dir.h"
#include "tests/tui/ui_fixture.h"
#include "tui/code_ahead.h"
#include "tui/file_menu.h"
#include "tui/interactive_run.h"
#include "tui/main_screen.h"
#include "tui/screen_state.h"

namespace {

using S = ScriptedBackend;

constexpr int FIRST_ROW = 2, LAST_ROW = 14;

int warnings_raised = 0;
void count_warning(int) { ++warnings_raised; }

class CodeAheadTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    display_screen();
    clear_code_buffer();
    warnings_raised = 0;
    set_warning_handler(count_warning);
  }
  void TearDown() override { set_warning_handler(nullptr); }

  static void put(uint16_t address, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) emul_ptr[address++] = b;
  }
  // A load: the program's start listed alone, as F2 leaves it.
  static void start_at(uint16_t pc) {
    current.PC = pc;
    clear_code_buffer();
    decode_line(pc);
  }
  static void draw() {
    screen_view.refresh_code_window = TRUE;
    refresh_display();
  }
  // The text of a row from the text column, trailing blanks dropped.
  static std::string row_text(int row) {
    std::string s = S::text_at(3, row, 41);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }
  static std::string line_text(int line) {
    char s[48];
    std::snprintf(s, sizeof s, "$%4.4X %s", code_buffer.code_map[line], code_buffer.code_array[line]);
    return s;
  }
  static void set_line(int line, uint16_t address, const char* text) {
    code_buffer.code_map[line] = address;
    std::snprintf(code_buffer.code_array[line], CODE_LINE_SIZE, "%s", text);
  }
};

// Thirteen instructions in a row, with each prefix page and each operand
// size; the last one a branch to itself.
void put_straight_program() {
  const std::vector<uint8_t> program = {
      0x8E, 0x01, 0xFF,        // $E000 LDS #$01FF
      0x86, 0x03,              // $E003 LDAA #$03
      0x18, 0xCE, 0x01, 0x00,  // $E005 LDY #$0100
      0xCE, 0x00, 0x10,        // $E009 LDX #$0010
      0x5F,                    // $E00C CLRB
      0x1B,                    // $E00D ABA
      0x97, 0x10,              // $E00E STAA $10
      0x18, 0x08,              // $E010 INY
      0x1A, 0x83, 0x00, 0x05,  // $E012 CPD #$0005
      0xCD, 0xA3, 0x04,        // $E016 CPD $04,Y
      0x8B, 0x7F,              // $E019 ADDA #$7F (127)
      0xB7, 0x00, 0x20,        // $E01B STAA $0020
      0x20, 0xFE,              // $E01E BRA $FFFE (-2)
  };
  for (size_t i = 0; i < program.size(); ++i) emul_ptr[0xE000 + i] = program[i];
}

TEST_F(CodeAheadTest, AfterALoadTheWindowShowsTheCodeAheadAsSteppingListsIt) {
  put_straight_program();
  start_at(0xE000);
  draw();
  std::vector<std::string> ahead;
  for (int row = FIRST_ROW; row <= LAST_ROW; ++row) ahead.push_back(row_text(row));
  EXPECT_EQ(ahead[0], "$E000 LDS #$01FF");
  EXPECT_EQ(ahead[12].substr(0, 20), "$E01E BRA $FFFE (-2)");
  // The lines ahead in their own colour, the loaded line in the code's.
  EXPECT_NE(code_ahead_color(), s_colors.code_text);
  EXPECT_EQ(S::fg_at(3, FIRST_ROW), s_colors.code_text);
  for (int row = FIRST_ROW + 1; row <= LAST_ROW; ++row) {
    EXPECT_EQ(S::fg_at(3, row), code_ahead_color()) << row;
    EXPECT_EQ(S::bg_at(3, row), s_colors.editor_background) << row;
  }

  for (int step = 1; step <= 12; ++step) execute_line();
  ASSERT_EQ(code_buffer.code_position, 12);
  ASSERT_STREQ(code_buffer.code_array[13], "");
  for (int line = 0; line <= 12; ++line) {
    SCOPED_TRACE(line);
    // The row as it was drawn, up to the branch target drawn beside it.
    EXPECT_EQ(ahead[static_cast<size_t>(line)].substr(0, line_text(line).size()), line_text(line));
  }
  EXPECT_EQ(warnings_raised, 0);
}

TEST_F(CodeAheadTest, ATraceShowsTheCodeAheadAfterTheLastTracedLine) {
  sim_flags.code_method = 0;
  put_straight_program();
  start_at(0xE000);
  execute_line();
  draw();
  // A new trace starts on line 10: the traced lines on rows 11 and 12 (code
  // top 1), the code ahead on rows 13 and 14; the empty lines above stay
  // blank.
  ASSERT_EQ(code_buffer.code_position, 11);
  ASSERT_EQ(code_buffer.code_top, 1);
  for (int row = FIRST_ROW; row < 11; ++row) EXPECT_EQ(row_text(row), "") << row;
  EXPECT_EQ(row_text(11), "$E000 LDS #$01FF");
  EXPECT_EQ(row_text(12), "$E003 LDAA #$03");
  EXPECT_EQ(row_text(13), "$E005 LDY #$0100");
  EXPECT_EQ(S::fg_at(3, 13), code_ahead_color());
  EXPECT_EQ(row_text(14), "$E009 LDX #$0010");
}

// Scrolled past the last line in use, the window goes on with the code ahead
// where it would stand, instruction by instruction.
TEST_F(CodeAheadTest, ScrollingOnShowsTheCodeAheadFurtherOn) {
  put_straight_program();
  emul_ptr[0xE020] = 0x00;
  start_at(0xE000);
  code_buffer.code_top = 5;
  draw();
  EXPECT_EQ(row_text(FIRST_ROW), "$E00D ABA");  // the fifth instruction ahead
  EXPECT_EQ(row_text(FIRST_ROW + 7).substr(0, 20), "$E01E BRA $FFFE (-2)");
  EXPECT_EQ(row_text(FIRST_ROW + 8), "$E020 ??? UNKNOWN OPCODE ???");  // $00 after the program
}

// The buffer, its current and first lines, the line of the last disassembly
// and the dispatcher are as they were; the listing file too, byte for byte.
TEST_F(CodeAheadTest, DrawingTheCodeAheadChangesNothingKept) {
  put_straight_program();
  start_at(0xE000);
  execute_line();
  TempDir dir;
  ASSERT_TRUE(print_code_buffer("before.lst"));
  std::vector<char> texts(sizeof(char) * CODE_LINES * CODE_LINE_SIZE);
  std::vector<uint16_t> map(CODE_LINES);
  std::memcpy(texts.data(), code_buffer.code_array, texts.size());
  std::memcpy(map.data(), code_buffer.code_map, map.size() * sizeof map[0]);
  const CODE_BUFFER kept = code_buffer;
  const DISPATCH dispatched = dispatch;
  const CURRENT registers = current;

  for (int top : {0, 1, 7, CODE_LINES - 1}) {
    code_buffer.code_top = static_cast<int16_t>(top);
    draw();
  }
  code_buffer.code_top = kept.code_top;

  EXPECT_EQ(std::memcmp(texts.data(), code_buffer.code_array, texts.size()), 0);
  EXPECT_EQ(std::memcmp(map.data(), code_buffer.code_map, map.size() * sizeof map[0]), 0);
  EXPECT_EQ(code_buffer.code_position, kept.code_position);
  EXPECT_EQ(code_buffer.instruct_loc, kept.instruct_loc);
  EXPECT_EQ(dispatch.instruct_flag, dispatched.instruct_flag);
  EXPECT_EQ(dispatch.instruct_mem, dispatched.instruct_mem);
  EXPECT_EQ(dispatch.instruct_text, dispatched.instruct_text);
  EXPECT_EQ(current.PC, registers.PC);
  EXPECT_EQ(current.CCR.all, registers.CCR.all);
  EXPECT_EQ(current.ACCA.all, registers.ACCA.all);
  EXPECT_EQ(current.CYCLES, registers.CYCLES);
  ASSERT_TRUE(print_code_buffer("after.lst"));
  EXPECT_EQ(TempDir::read("after.lst"), TempDir::read("before.lst"));
  EXPECT_EQ(TempDir::read_text("after.lst"), "$E000 LDS #$01FF\n$E003 LDAA #$03\n");

  // And a step after it lists what it would have listed anyway.
  execute_line();
  EXPECT_EQ(line_text(2), "$E005 LDY #$0100");
  EXPECT_EQ(current.PC, 0xE005);
}

// Memory whose reading has a side effect is not read: the code ahead ends
// before an instruction with a byte in the register block or where there is
// no memory, and nothing is raised.
TEST_F(CodeAheadTest, TheCodeAheadEndsBeforeMemoryWithSideEffects) {
  // The premise: a disassembly of these bytes does raise a warning.
  put(0x01FE, {0xB6, 0x02});  // LDAA $02xx: its low byte lies where there is no memory
  disassemble_into(0x01FE, CODE_LINES);
  ASSERT_GT(warnings_raised, 0);
  warnings_raised = 0;

  struct Case {
    const char* what;
    uint16_t line_at;           // the listed line, a NOP
    std::vector<uint8_t> then;  // the bytes after it
    int rows;                   // rows of code ahead before it ends
  };
  const Case cases[] = {
      {"RAM up to its end", 0x01F9, {0x01, 0x01, 0x01, 0x01, 0x01, 0x01}, 6},
      {"an operand past RAM's end", 0x01FB, {0x01, 0x01, 0xB6, 0x02}, 2},
      {"the register block", 0x0FFF, {}, 0},
      {"an instruction ending in the register block", 0x0FFC, {0x01, 0xB6, 0x10}, 1},
  };
  for (uint16_t a = 0x0F00; a < 0x1000; ++a) map_ptr[a].ram1 = 1;  // RAM up to the register block
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_code_buffer();
    emul_ptr[c.line_at] = 0x01;
    for (size_t i = 0; i < c.then.size(); ++i) emul_ptr[static_cast<uint16_t>(c.line_at + 1 + i)] = c.then[i];
    set_line(0, c.line_at, "NOP");
    code_buffer.code_position = 0;
    uint8_t registers[0x40];
    std::memcpy(registers, emul_ptr + 0x1000, sizeof registers);
    draw();
    for (int i = 1; i <= 12; ++i) {
      const std::string text = row_text(FIRST_ROW + i);
      if (i <= c.rows) {
        char want[16];
        std::snprintf(want, sizeof want, "$%4.4X ", c.line_at + i);
        EXPECT_EQ(text.substr(0, 6), want) << i;
      } else {
        EXPECT_EQ(text, "") << i;
      }
    }
    EXPECT_EQ(warnings_raised, 0);
    EXPECT_EQ(std::memcmp(registers, emul_ptr + 0x1000, sizeof registers), 0);
  }
}

// At the end of memory the code ahead stops: nothing wraps round to $0000.
TEST_F(CodeAheadTest, TheCodeAheadStopsAtTheEndOfMemory) {
  put(0xFFFB, {0x01, 0x01, 0x01, 0xCE, 0x12});  // NOP NOP NOP; LDX #$12xx reading $0000 last
  emul_ptr[0x0000] = 0x34;
  set_line(0, 0xFFFB, "NOP");
  code_buffer.code_position = 0;
  draw();
  EXPECT_EQ(row_text(FIRST_ROW + 1), "$FFFC NOP");
  EXPECT_EQ(row_text(FIRST_ROW + 2), "$FFFD NOP");
  EXPECT_EQ(row_text(FIRST_ROW + 3), "$FFFE LDX #$1234");
  for (int row = FIRST_ROW + 4; row <= LAST_ROW; ++row) EXPECT_EQ(row_text(row), "") << row;

  // A last line at $FFFF has nothing after it.
  set_line(0, 0xFFFF, "NOP");
  emul_ptr[0xFFFF] = 0x01;
  draw();
  for (int row = FIRST_ROW + 1; row <= LAST_ROW; ++row) EXPECT_EQ(row_text(row), "") << row;
}

TEST_F(CodeAheadTest, BreakpointsAreMarkedOnTheCodeAhead) {
  put_straight_program();
  map_ptr[0xE00C].breakpoint = 1;  // CLRB, the fourth instruction ahead
  map_ptr[0xE00B].breakpoint = 1;  // inside LDX: no instruction starts there
  start_at(0xE000);
  draw();
  for (int row = FIRST_ROW; row <= LAST_ROW; ++row) {
    const bool marked = row == FIRST_ROW + 4;
    EXPECT_EQ(S::char_at(1, row), marked ? 'B' : ' ') << row;
  }
  EXPECT_EQ(S::fg_at(1, FIRST_ROW + 4), s_colors.code_breakpoint);
  EXPECT_EQ(row_text(FIRST_ROW + 4), "$E00C CLRB");
}

// ---- branch targets ----

TEST_F(CodeAheadTest, BranchTargetsFromTheirDisassembly) {
  struct Case {
    uint16_t at;
    std::vector<uint8_t> bytes;
    int target;  // -1: none
  };
  const Case cases[] = {
      {0xE000, {0x20, 0xFE}, 0xE000},                    // BRA to itself
      {0xE008, {0x26, 0xFC}, 0xE006},                    // BNE back
      {0xE000, {0x2F, 0x7F}, 0xE081},                    // BLE, the farthest forward
      {0xE000, {0x22, 0x80}, 0xDF82},                    // BHI, the farthest back
      {0xE000, {0x21, 0x10}, 0xE012},                    // BRN names its offset too
      {0xFFF0, {0x20, 0x10}, 0x0002},                    // past $FFFF
      {0xE000, {0x12, 0x10, 0x01, 0x05}, 0xE009},        // BRSET direct
      {0xE000, {0x1F, 0x00, 0x80, 0xF0}, 0xDFF4},        // BRCLR indexed X
      {0xE000, {0x18, 0x1E, 0x05, 0x01, 0xFA}, 0xDFFF},  // BRSET indexed Y: the prefix counts
      {0xE000, {0x18, 0x1F, 0x05, 0x01, 0x02}, 0xE007},  // BRCLR indexed Y
      {0xE000, {0x8D, 0x02}, -1},                        // BSR: its text names its target
      {0xE000, {0x7E, 0xE0, 0x00}, -1},                  // JMP
      {0xE000, {0x14, 0x10, 0x01}, -1},                  // BSET
      {0xE000, {0x86, 0x28}, -1},                        // LDAA #$28 (40)
      {0xE000, {0x01}, -1},                              // NOP
  };
  for (const Case& c : cases) {
    for (size_t i = 0; i < c.bytes.size(); ++i) emul_ptr[static_cast<uint16_t>(c.at + i)] = c.bytes[i];
    char text[CODE_LINE_SIZE] = "";
    ASSERT_TRUE(disassemble_aside(c.at, text));
    SCOPED_TRACE(text);
    uint16_t target = 0;
    const bool found = branch_target(c.at, text, &target);
    EXPECT_EQ(found, c.target >= 0);
    if (found) {
      EXPECT_EQ(target, c.target);
    }
  }
  // Texts not made by the disassembly.
  for (const char* text : {"", "BRA", "BRA $E000", "BRAX $FE (-2)", "BRA $80 (-129)", "BNE $FC (-4",
                           "BRSET $12 %00000001 $5", "BRSET $12 %00000001 $XY", "bra $FE (-2)"}) {
    uint16_t target = 0;
    EXPECT_FALSE(branch_target(0xE000, text, &target)) << text;
  }
}

TEST_F(CodeAheadTest, TheTargetIsDrawnBesideTheTextAndNeverStored) {
  put(0xE000, {0x5C, 0x4A, 0x26, 0xFC, 0x12, 0x10, 0x01, 0xF8});  // INCB DECA BNE; BRSET $10 back
  start_at(0xE000);
  execute_line();
  execute_line();
  draw();
  // The current line: the highlight covers its text, not the target.
  EXPECT_EQ(row_text(FIRST_ROW + 2), "$E002 BNE $FFFC (-4) -> $E000");
  EXPECT_STREQ(code_buffer.code_array[2], "BNE $FFFC (-4)");
  const int text_end = 3 + static_cast<int>(std::strlen("$E002 BNE $FFFC (-4)"));
  EXPECT_EQ(S::bg_at(text_end - 1, FIRST_ROW + 2), s_colors.code_highlight_background);
  EXPECT_EQ(S::bg_at(text_end, FIRST_ROW + 2), s_colors.editor_background);
  EXPECT_EQ(S::fg_at(text_end + 1, FIRST_ROW + 2), s_colors.code_text);
  // The code ahead's branch, in the code ahead's colour.
  EXPECT_EQ(row_text(FIRST_ROW + 3), "$E004 BRSET $10 %00000001 $F8 -> $E000");
  EXPECT_EQ(S::fg_at(40, FIRST_ROW + 3), code_ahead_color());

  // A text too long for the whole target: the target is cut at the window's
  // edge, the text is whole.
  const std::string longest = "BRA $FFFE" + std::string(16, ' ') + "(-2)";
  ASSERT_EQ(longest.size(), static_cast<size_t>(CODE_LINE_SIZE - 1));
  set_line(3, 0xE010, longest.c_str());
  draw();
  EXPECT_EQ(S::text_at(3, FIRST_ROW + 3, 41), "$E010 " + longest + " -> $E");
  EXPECT_EQ(S::char_at(44, FIRST_ROW + 3), ' ');  // the window ends at column 43
}

}  // namespace
