// The main screen: frame, menu bar and labels, the CODE, MEMORY and
// REGISTERS windows, the title box and the memory window's movements.
#include "tui/main_screen.h"

#include <cstdio>
#include <cstring>

#include "core/cpu.h"
#include "memory/memory.h"
#include "memory/warnings.h"
#include "periph/ports.h"
#include "machine/code_buffer.h"
#include "machine/sim_flags.h"
#include "tui/screen_state.h"
#include "tests/tui/ui_fixture.h"
#include "machine/colors.h"

namespace {

using S = ScriptedBackend;

// Starts each test from a screen whose fixed parts are already drawn. The window contents come
// later, when a test fills the global state (code_buffer, map_ptr, emul_ptr, current) and calls
// refresh_all.
class MainScreenTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    display_screen();
  }
  // refresh_display redraws a window only when its flag is set and lowers the flag afterwards, so
  // all three are raised again on every call.
  static void refresh_all() {
    screen_view.refresh_code_window = screen_view.refresh_mem_window = screen_view.refresh_reg_window = TRUE;
    refresh_display();
  }
  // Fills one slot of the listing: its address and its text, cut to CODE_LINE_SIZE with the
  // terminator. It leaves code_position alone, so a test must set that too; at -1 the window
  // counts the buffer as empty and draws none of the slots.
  static void set_line(int line, uint16_t address, const char* text) {
    code_buffer.code_map[line] = address;
    std::snprintf(code_buffer.code_array[line], CODE_LINE_SIZE, "%s", text);
  }
  static uint8_t attr(int background, int foreground) { return make_attr(background, foreground); }
  // A reference rather than a copy, so expectations written with c follow a test that assigns new
  // colours to s_colors.
  const SCREEN_COLORS& c = s_colors;
};

// ---- static layout ----

struct Placed {
  // Zero-based cell of the first character of text.
  int col, row;
  const char* text;
};

TEST_F(MainScreenTest, MenuBarTitlesWithHighlightedLetters) {
  // Four blanks separate neighbouring titles: Setup starts at 10 and is five long, so View starts
  // at 10 + 5 + 4 = 19.
  const Placed titles[] = {{2, 0, "File"},    {10, 0, "Setup"},   {19, 0, "View"},
                           {27, 0, "Modify"}, {37, 0, "Run"},     {44, 0, "Options"},
                           {55, 0, "Pins/interrupts"}};
  EXPECT_EQ(S::row_text(0),
            "  File    Setup    View    Modify    Run    Options    Pins/interrupts          ");
  for (const Placed& t : titles) {
    SCOPED_TRACE(t.text);
    // The first letter alone has the highlight colour; the loop below starts at 1 to check the
    // rest in the plain text colour.
    EXPECT_EQ(S::attr_at(t.col, 0), attr(c.menu_background, c.menu_highlight));
    for (int i = 1; i < static_cast<int>(std::strlen(t.text)); ++i)
      EXPECT_EQ(S::attr_at(t.col + i, 0), attr(c.menu_background, c.menu_text));
  }
  // The background must run across the gaps between the titles and the blank end of the row as
  // well.
  for (int col = 0; col < 80; ++col) EXPECT_EQ(S::bg_at(col, 0), c.menu_background) << col;
}

TEST_F(MainScreenTest, FrameAndWindowTitles) {
  auto row = [](int r) { return S::row_text(r); };
  // Box-drawing characters of code page 437, column by column.
  std::string top(80, '\xC4'), middle(80, '\xC4'), bottom(80, '\xC4');
  // Corners at both ends, and at column 45 a tee pointing down into the line that divides CODE
  // from MEMORY.
  top[0] = '\xDA', top[45] = '\xC2', top[79] = '\xBF';
  // The count replaced equals the length of the title, here and in the next two replacements, so
  // the strings stay 80 columns long.
  top.replace(20, 6, " CODE ");
  top.replace(60, 8, " MEMORY ");
  // The tee at column 45 points up, since the divider ends here; those at 0 and 79 join the border
  // to the sides of the frame.
  middle[0] = '\xC3', middle[45] = '\xC1', middle[79] = '\xB4';
  middle.replace(34, 11, " REGISTERS ");
  bottom[0] = '\xC0', bottom[79] = '\xD9';
  EXPECT_EQ(row(1), top);
  EXPECT_EQ(row(15), middle);
  EXPECT_EQ(row(23), bottom);
  for (int r = 2; r <= 22; ++r) {
    // Row 15 is the border compared as a whole above, with tees where the other rows have plain
    // vertical lines.
    if (r == 15) continue;
    EXPECT_EQ(S::char_at(0, r), 0xB3) << r;
    // On rows 2 and 3, columns 45 and 79 hold the scroll arrows, so the vertical lines there begin
    // at row 4. Column 0 has no arrows and is checked from row 2.
    if (r >= 4) {
      EXPECT_EQ(S::char_at(79, r), 0xB3) << r;
    }
    if (r >= 4 && r <= 14) {
      EXPECT_EQ(S::char_at(45, r), 0xB3) << r;
    }
  }
  // Below row 15 the REGISTERS window takes the full width, so no divider continues into it.
  EXPECT_EQ(S::char_at(45, 16), ' ');
  EXPECT_EQ(S::attr_at(0, 1), attr(c.editor_background, c.editor_border));
  // Column 22 is the O of CODE, and column 36 on row 15 is the first E of REGISTERS: the titles
  // share the colour of the border.
  EXPECT_EQ(S::attr_at(22, 1), attr(c.editor_background, c.editor_border));
  EXPECT_EQ(S::attr_at(36, 15), attr(c.editor_background, c.editor_border));
  EXPECT_EQ(S::row_text(24), std::string(80, ' '));
  for (int col = 0; col < 80; ++col) EXPECT_EQ(S::bg_at(col, 24), c.editor_background) << col;
}

TEST_F(MainScreenTest, ScrollArrowsReplaceTheFrame) {
  for (int col : {45, 79}) {
    EXPECT_EQ(S::char_at(col, 2), 0x1E);
    EXPECT_EQ(S::char_at(col, 3), 0x1F);
    EXPECT_EQ(S::attr_at(col, 2), attr(c.scroll_background, c.scroll_buttons));
    EXPECT_EQ(S::attr_at(col, 3), attr(c.scroll_background, c.scroll_buttons));
  }
}

TEST_F(MainScreenTest, RegisterLabels) {
  // PORTCL starts one column before the other ports so that all the colons line up in column 55.
  // SXHINZVC stands on row 17 right under the eight CCR bits, which start at column 17 too. The
  // byte E6 is the micro sign in code page 437.
  const Placed labels[] = {
      {1, 16, "PC: "},      {1, 18, "SP: "},      {12, 16, "CCR: "},    {17, 17, "SXHINZVC"},
      {27, 16, "Cycles: "}, {31, 17, "\xE6s:"},   {1, 20, "ACCA: "},    {1, 21, "ACCB: "},
      {1, 22, "ACCD: "},    {25, 21, "INX: "},    {25, 22, "INY: "},    {50, 16, "PORTA: "},
      {50, 17, "PORTB: "},  {50, 18, "PORTC: "},  {49, 19, "PORTCL: "}, {50, 20, "PORTD: "},
      {50, 21, "PORTE: "},
  };
  for (const Placed& l : labels) {
    const int n = static_cast<int>(std::strlen(l.text));
    EXPECT_EQ(S::text_at(l.col, l.row, n), l.text);
    for (int i = 0; i < n; ++i)
      EXPECT_EQ(S::attr_at(l.col + i, l.row), attr(c.editor_background, c.register_labels)) << l.text;
  }
}

// ---- CODE ----

TEST_F(MainScreenTest, CodeWindowIsBlankWhileTheBufferIsEmpty) {
  // A listing left on the screen by an earlier program (a later load was
  // cancelled or failed and emptied the buffer) must not stay visible.
  ASSERT_EQ(code_buffer.code_position, -1);
  // Slot 0 still holds text although code_position is -1, so a window that drew the slots without
  // looking at the position would show NOP here.
  set_line(0, 0xE000, "NOP");
  // These two cells stand for the old listing: one on the first row, the other in the last column
  // and row of the window's text area.
  put_cell(5, 2, '#', 0x4F);
  put_cell(43, 14, '#', 0x4F);
  refresh_all();
  for (int row = 2; row <= 14; ++row) {
    EXPECT_EQ(S::text_at(1, row, 43), std::string(43, ' ')) << "row " << row;
    EXPECT_EQ(S::attr_at(5, row), attr(c.editor_background, c.code_text));
  }
  // Drawing a blank window also counts as a redraw, so the flag must be lowered here too.
  EXPECT_FALSE(screen_view.refresh_code_window);
  EXPECT_FALSE(screen_view.refresh_mem_window);
  EXPECT_FALSE(screen_view.refresh_reg_window);
}

TEST_F(MainScreenTest, CodeWindowLinesBreakpointMarkAndCurrentLine) {
  set_line(0, 0xE000, "LDAA #$12 (18)");
  set_line(1, 0xE002, "STAA $10");
  set_line(2, 0xE004, "BRA $E000");
  set_line(3, 0xE006, "");
  set_line(4, 0xE008, "NOP");  // the empty line lies among the lines in use
  code_buffer.code_position = 1;
  // One breakpoint is on a line with text and one on the empty line, where the mark must appear
  // without an address.
  map_ptr[0xE004].breakpoint = 1;
  map_ptr[0xE006].breakpoint = 1;
  put_cell(40, 2, '#', 0x4F);  // old contents are cleared
  refresh_all();

  // The line takes 23 cells including the frame, is padded to 45 (columns 0 to 44), and column 45
  // then holds the upper scroll arrow.
  const std::string first = "\xB3  $E000 LDAA #$12 (18)";
  EXPECT_EQ(S::text_at(0, 2, 46), first + std::string(45 - first.size(), ' ') + "\x1E");
  EXPECT_EQ(S::text_at(0, 3, 20), "\xB3  $E002 STAA $10   ");
  // The literal is split because B is a hexadecimal digit and would otherwise be read as part of
  // the escape.
  EXPECT_EQ(S::text_at(0, 4, 20), "\xB3" "B $E004 BRA $E000  ");
  EXPECT_EQ(S::text_at(0, 5, 20), "\xB3" "B                  ");  // an empty line: the mark only
  EXPECT_EQ(S::text_at(0, 6, 20), "\xB3  $E008 NOP        ");

  // The breakpoint colour covers the mark's own cell; column 2 beside it is already in the text
  // colour.
  EXPECT_EQ(S::attr_at(1, 4), attr(c.editor_background, c.code_breakpoint));
  EXPECT_EQ(S::attr_at(2, 4), attr(c.editor_background, c.code_text));
  // The highlight covers exactly "$E002 STAA $10".
  const int text_end = 3 + static_cast<int>(std::strlen("$E002 STAA $10"));
  // The text is 14 characters long from column 3, so columns 3 to 16 are lit and text_end is 17.
  // The mark column before it and the blanks after it keep the normal background, and the
  // foreground is code_text in both cases.
  for (int col = 1; col <= 43; ++col) {
    const bool lit = col >= 3 && col < text_end;
    EXPECT_EQ(S::attr_at(col, 3),
              attr(lit ? c.code_highlight_background : c.editor_background, c.code_text))
        << col;
  }
  EXPECT_EQ(S::attr_at(3, 2), attr(c.editor_background, c.code_text));
}

TEST_F(MainScreenTest, CodeWindowFollowsCodeTop) {
  // NOPs after them in memory: the rows past the buffer's end show them,
  // as the code ahead.
  emul_ptr[0xF000] = 0x01;
  // 4C is the opcode of INCA and 01 that of NOP, the same instructions as the two listing lines
  // set below.
  emul_ptr[0xF001] = 0x4C;
  // The twelve rows after the listing's last line need $F002 to $F00D; the loop fills two bytes
  // more.
  for (uint16_t a = 0xF002; a < 0xF010; ++a) emul_ptr[a] = 0x01;
  set_line(CODE_LINES - 2, 0xF000, "NOP");
  set_line(CODE_LINES - 1, 0xF001, "INCA");
  code_buffer.code_position = CODE_LINES - 1;
  // With the last slot on top, row 2 is the one line taken from the buffer. Rows 3 to 14 must be
  // decoded from memory, going on at the address after the one-byte INCA.
  code_buffer.code_top = CODE_LINES - 1;
  refresh_all();
  EXPECT_EQ(S::text_at(1, 2, 43), "  $F001 INCA" + std::string(31, ' '));
  for (int row = 3; row <= 14; ++row) {
    char address[8];
    // Row 3 gives $F002 and row 14 gives $F00D.
    std::snprintf(address, sizeof address, "$%04X", 0xF002 + row - 3);
    EXPECT_EQ(S::text_at(1, row, 43), "  " + std::string(address) + " NOP" + std::string(32, ' ')) << row;
  }

  // One slot earlier, the current line moves from row 2 to row 3, and the highlight must go with
  // it rather than stay on the top row.
  code_buffer.code_top = CODE_LINES - 2;
  refresh_all();
  EXPECT_EQ(S::text_at(3, 2, 9), "$F000 NOP");
  EXPECT_EQ(S::text_at(3, 3, 10), "$F001 INCA");
  EXPECT_EQ(S::bg_at(3, 3), c.code_highlight_background);
  EXPECT_EQ(S::bg_at(3, 2), c.editor_background);
}

TEST_F(MainScreenTest, CodeWindowIsOnlyRedrawnWhenFlagged) {
  set_line(0, 0xE000, "NOP");
  code_buffer.code_position = 0;
  refresh_all();
  // Changes the buffer behind the window's back; the old text must stay until the flag is raised.
  set_line(0, 0xE000, "INCA");
  refresh_display();  // no flag set
  EXPECT_EQ(S::text_at(3, 2, 9), "$E000 NOP");
  screen_view.refresh_code_window = TRUE;
  refresh_display();
  EXPECT_EQ(S::text_at(3, 2, 10), "$E000 INCA");
}

// ---- MEMORY ----

std::string memory_row(uint16_t address, uint8_t v) {
  // Room for a full row of 30 cells and the terminator. The longest text, such as "$FFFF  $FF
  // (255)", has 18 characters, so the padding count below cannot go negative.
  char text[31];
  std::snprintf(text, sizeof text, "$%04X  $%02X   (%d)", address, v, v);
  std::string s = text;
  return s + std::string(30 - s.size(), ' ');
}

TEST_F(MainScreenTest, MemoryWindowWrapsPastFFFF) {
  // Eight rows reach $FFFF (rows 2 to 9), so row 10 shows $0000 and the last row, 14, shows $0004
  // with the value 12 * 20 = 240.
  screen_view.mem_view_top = 0xFFF8;
  // The sum is an int and would run past the 64K image, so the cast brings it back to $0000.
  for (int i = 0; i < 13; ++i) emul_ptr[static_cast<uint16_t>(0xFFF8 + i)] = static_cast<uint8_t>(i * 20);
  refresh_all();
  for (int i = 0; i < 13; ++i) {
    const uint16_t a = static_cast<uint16_t>(0xFFF8 + i);
    EXPECT_EQ(S::text_at(47, 2 + i, 30), memory_row(a, static_cast<uint8_t>(i * 20))) << i;
  }
  EXPECT_EQ(S::text_at(47, 10, 5), "$0000");
  EXPECT_EQ(S::text_at(47, 14, 30), memory_row(0x0004, 240));
  EXPECT_EQ(S::attr_at(47, 2), attr(c.editor_background, c.memory_labels));
  // Column 54 is where the hexadecimal value starts and column 60 the decimal one; the two share a
  // colour, unlike the address at 47.
  EXPECT_EQ(S::attr_at(54, 2), attr(c.editor_background, c.memory_values));
  EXPECT_EQ(S::attr_at(60, 2), attr(c.editor_background, c.memory_values));
  EXPECT_EQ(S::char_at(46, 2), ' ');
  EXPECT_EQ(S::char_at(78, 2), ' ');
}

int warnings_seen = 0;
// Counts every call, whatever number it is given. A plain function has no state of its own, so the
// count lives outside it and the test sets it to zero first.
void count_warning(int) { ++warnings_seen; }

TEST_F(MainScreenTest, MemoryWindowReadsTheImageWithoutSideEffects) {
  set_warning_handler(count_warning);
  warnings_seen = 0;
  screen_view.mem_view_top = 0x0FFC;  // unmapped memory, then the register block
  // Both bytes are written straight into the image, so the setup itself raises no warning.
  emul_ptr[0x0FFC] = 0x77;
  emul_ptr[0x1005] = 0xC3;  // PORTCL
  refresh_all();
  set_warning_handler(nullptr);
  EXPECT_EQ(warnings_seen, 0);
  EXPECT_FALSE(events.error_occurred);
  EXPECT_EQ(S::text_at(47, 2, 30), memory_row(0x0FFC, 0x77));
  // $1005 is nine addresses after the top, hence row 2 + 9 = 11.
  EXPECT_EQ(S::text_at(47, 11, 30), memory_row(0x1005, 0xC3));
  EXPECT_EQ(emul_ptr[0x1005], 0xC3);
}

// The memory window in watch mode: it lists watched addresses instead of consecutive ones. The
// tests compare all 13 rows at once, shown() from the screen with expected() from memory.
class WatchWindowTest : public MainScreenTest {
 protected:
  void SetUp() override {
    MainScreenTest::SetUp();
    sim_flags.memory_watches = 1;
    // Leaves a mark inside the text area of each row, so rows expected to be blank prove that the
    // window clears them.
    for (int row = 2; row <= 14; ++row) put_cell(50, row, '#', 0x4F);
  }
  static std::vector<std::string> shown() {
    std::vector<std::string> rows;
    for (int row = 2; row <= 14; ++row) rows.push_back(S::text_at(47, row, 30));
    return rows;
  }
  // Takes the values from emul_ptr at the time of the call, so memory must be set up before it.
  // Rows after the last address are expected blank, up to 13.
  static std::vector<std::string> expected(std::initializer_list<uint16_t> addresses) {
    std::vector<std::string> rows;
    for (uint16_t a : addresses) rows.push_back(memory_row(a, emul_ptr[a]));
    while (rows.size() < 13) rows.push_back(std::string(30, ' '));
    return rows;
  }
};

TEST_F(WatchWindowTest, NoWatchpointsShowsHowToAddOne) {
  const char* const hint[] = {"No watches.", "Run, edit Watchpoints", "adds one."};
  // The hint must not depend on where the list would start, so both ends of the address space are
  // tried.
  for (uint16_t first : {uint16_t{0x0000}, uint16_t{0x1234}, uint16_t{0xFFFF}}) {
    SCOPED_TRACE(first);
    screen_view.mem_first_watch = first;
    refresh_all();
    std::vector<std::string> want;
    for (const char* line : hint) want.push_back(line + std::string(30 - std::strlen(line), ' '));
    while (want.size() < 13) want.push_back(std::string(30, ' '));
    EXPECT_EQ(shown(), want);
    for (int i = 0; i < 3; ++i)
      for (int col = 47; col < 47 + static_cast<int>(std::strlen(hint[i])); ++col)
        EXPECT_EQ(S::attr_at(col, 2 + i), attr(c.editor_background, c.memory_labels)) << col;
  }
  // A watch added: the window lists it and the hint goes.
  map_ptr[0x0042].watchpoint = 1;
  // mem_first_watch is still $FFFF from the last round of the loop, so finding $0042 also takes a
  // search that wraps.
  refresh_all();
  EXPECT_EQ(shown(), expected({0x0042}));
}

TEST_F(WatchWindowTest, OneWatchpointShowsWhereverTheListStarts) {
  map_ptr[0x1234].watchpoint = 1;
  emul_ptr[0x1234] = 0x42;
  // Starts at both ends of memory, and just before, on and just after the watched address. From
  // $1235 or $FFFF it can be reached only by wrapping past $FFFF.
  for (uint16_t first :
       {uint16_t{0x0000}, uint16_t{0x1233}, uint16_t{0x1234}, uint16_t{0x1235}, uint16_t{0xFFFF}}) {
    SCOPED_TRACE(first);
    screen_view.mem_first_watch = first;
    refresh_all();
    EXPECT_EQ(shown(), expected({0x1234}));
  }
}

TEST_F(WatchWindowTest, WatchedAddressesInOrderFromTheFirstWrappingEachOnce) {
  for (uint16_t a : {uint16_t{0x0010}, uint16_t{0x8000}, uint16_t{0xFFF0}}) map_ptr[a].watchpoint = 1;
  emul_ptr[0xFFF0] = 0x99;
  // A start that is itself watched is listed first.
  screen_view.mem_first_watch = 0x8000;
  refresh_all();
  EXPECT_EQ(shown(), expected({0x8000, 0xFFF0, 0x0010}));
  // One address further on, $8000 lies behind the start and becomes the last entry after the wrap.
  screen_view.mem_first_watch = 0x8001;
  refresh_all();
  EXPECT_EQ(shown(), expected({0xFFF0, 0x0010, 0x8000}));
}

TEST_F(WatchWindowTest, AtMostThirteenLines) {
  // Marks $0100, $0103 and so on up to $0139. Starting at $0103, the 13 rows end at $0127, so the
  // list is cut before it could wrap to $0100.
  for (int i = 0; i < 20; ++i) map_ptr[0x0100 + 3 * i].watchpoint = 1;
  screen_view.mem_first_watch = 0x0103;
  refresh_all();
  std::vector<std::string> rows;
  for (int i = 1; i <= 13; ++i) rows.push_back(memory_row(static_cast<uint16_t>(0x0100 + 3 * i), 0));
  EXPECT_EQ(shown(), rows);
}

// ---- REGISTERS ----

TEST_F(MainScreenTest, RegisterValuesWithSignedWordsAndUnsignedBytes) {
  current.PC = 0xE01A;
  current.SP = 0x00FF;
  current.CCR.all = 0xD1;
  // Both accumulators are FF, so each shows 255 as an unsigned byte while ACCD, made of the two,
  // shows $FFFF as the signed word -1.
  current.ACCA.all = 0xFF;
  current.ACCB.all = 0xFF;
  current.INX = 0x8000;
  current.INY = 0x7FFF;
  current.CYCLES = 4294967295u;
  current.us = 123456;
  refresh_all();
  // The blank that ends most of these texts also checks that no further digit follows the value.
  const Placed values[] = {
      {5, 16, "$E01A"},        {5, 18, "$00FF"},         {17, 16, "11010001"},
      {35, 16, "4294967295 "}, {35, 17, "123456 "},      {7, 20, "$FF (255) "},
      {7, 21, "$FF (255) "},   {7, 22, "$FFFF (-1) "},   {30, 21, "$8000 (-32768) "},
      {30, 22, "$7FFF (32767) "},
  };
  for (const Placed& v : values) {
    const int n = static_cast<int>(std::strlen(v.text));
    EXPECT_EQ(S::text_at(v.col, v.row, n), v.text);
    EXPECT_EQ(S::attr_at(v.col, v.row), attr(c.editor_background, c.register_values)) << v.text;
  }
}

TEST_F(MainScreenTest, ShrinkingFieldsAreClearedFirst) {
  // The longest texts come first: ten digits for both counters and -32768 for INX. ACCA 80 with
  // ACCB 00 makes ACCD $8000, which is as long.
  current.CYCLES = 4294967295u;
  current.us = 4294967295u;
  current.INX = 0x8000;
  current.INY = 0xFFFF;
  current.ACCA.all = 0x80;
  current.ACCB.all = 0x00;
  refresh_all();
  current = CURRENT{};
  // The assignment above replaced the whole struct, initlo included, so it is set again before the
  // register window is drawn.
  current.initlo = 0x1000;
  current.CYCLES = 7;
  current.us = 3;
  refresh_all();
  // The expected blanks reach beyond the end of the longer text drawn before, so a digit left over
  // from it would show.
  EXPECT_EQ(S::text_at(35, 16, 14), "7" + std::string(13, ' '));
  EXPECT_EQ(S::text_at(35, 17, 14), "3" + std::string(13, ' '));
  EXPECT_EQ(S::text_at(7, 20, 13), "$00 (0)" + std::string(6, ' '));
  EXPECT_EQ(S::text_at(7, 22, 18), "$0000 (0)" + std::string(9, ' '));
  EXPECT_EQ(S::text_at(30, 21, 18), "$0000 (0)" + std::string(9, ' '));
  EXPECT_EQ(S::text_at(30, 22, 18), "$0000 (0)" + std::string(9, ' '));
}

// For tests that link ports to files. The PORT_INFO records are globals, so TearDown closes the
// streams and clears the pointers, even when an ASSERT ended the test early; otherwise a later
// test would find closed files linked.
class PortLinesTest : public MainScreenTest {
 protected:
  void TearDown() override {
    for (PORT_INFO* p : {&porta_info, &portb_info, &portc_info, &portd_info, &porte_info}) {
      if (p->input) std::fclose(p->input);
      if (p->output) std::fclose(p->output);
      p->input = p->output = nullptr;
    }
  }
  static void set_ports() {
    // Offsets into the register block at $1000, in the order of the rows on the screen: PORTA,
    // PORTB, PORTC, PORTCL, PORTD, PORTE. PORTB at 4 therefore comes before PORTC at 3.
    const std::pair<int, uint8_t> bytes[] = {{0, 0xA5}, {4, 0x0F}, {3, 0x80}, {5, 0x7E}, {8, 0x3C}, {10, 0x01}};
    for (auto [offset, v] : bytes) emul_ptr[0x1000 + offset] = v;
  }
};

TEST_F(PortLinesTest, ValuesAndLinkIndicators) {
  set_ports();
  // An open stream is all it takes for the indicator. The four files cover a port with both links,
  // with input alone and with output alone; PORTC and PORTE have none.
  porta_info.input = std::tmpfile();
  porta_info.output = std::tmpfile();
  portb_info.input = std::tmpfile();
  portd_info.output = std::tmpfile();
  // tmpfile returns null on failure, and the missing indicator would then look like a display
  // error.
  ASSERT_TRUE(porta_info.input && porta_info.output && portb_info.input && portd_info.output);
  refresh_all();
  EXPECT_EQ(S::text_at(57, 16, 21), "$A5 (165)      <I  >O");
  EXPECT_EQ(S::text_at(57, 17, 21), "$0F (15)       <I    ");
  EXPECT_EQ(S::text_at(57, 18, 21), "$80 (128)            ");
  EXPECT_EQ(S::text_at(57, 19, 21), "$7E (126)            ");
  EXPECT_EQ(S::text_at(57, 20, 21), "$3C (60)           >O");
  EXPECT_EQ(S::text_at(57, 21, 21), "$01 (1)              ");
  EXPECT_EQ(S::attr_at(57, 16), attr(c.editor_background, c.register_values));
  // The link colour covers the whole field from column 70, blanks included.
  for (int col = 70; col <= 77; ++col)
    EXPECT_EQ(S::attr_at(col, 16), attr(c.editor_background, c.register_port_links)) << col;
}

TEST_F(PortLinesTest, ExternalBusPortsInExpandedModeWithoutReplacementUnit) {
  set_ports();
  portb_info.output = std::tmpfile();
  portc_info.input = std::tmpfile();
  // In expanded mode the HC11 uses ports B and C as its external bus, so without the replacement
  // unit their rows and that of PORTCL show X's in place of a value. The link indicators go as
  // well, although both files are still open; ports A and D are unaffected.
  simulation.mode = MODE_EXPANDED;
  simulation.port_replacement_unit = 0;
  refresh_all();
  EXPECT_EQ(S::text_at(57, 16, 9), "$A5 (165)");
  EXPECT_EQ(S::text_at(57, 17, 21), "XXX XXXXX            ");
  EXPECT_EQ(S::text_at(57, 18, 21), "XXX XXXXX            ");
  EXPECT_EQ(S::text_at(57, 19, 13), "XXX XXXXX    ");
  EXPECT_EQ(S::text_at(57, 20, 8), "$3C (60)");

  // With the port replacement unit, and back in single-chip mode, the ports
  // show their values again.
  for (auto [mode, pru] : {std::pair{MODE_EXPANDED, 1}, {MODE_SINGLE_CHIP, 0}}) {
    simulation.mode = mode;
    simulation.port_replacement_unit = static_cast<uint8_t>(pru);
    refresh_all();
    EXPECT_EQ(S::text_at(57, 17, 21), "$0F (15)           >O");
    EXPECT_EQ(S::text_at(57, 18, 21), "$80 (128)      <I    ");
    EXPECT_EQ(S::text_at(57, 19, 13), "$7E (126)    ");
  }
}

// ---- colours ----

TEST_F(MainScreenTest, EachColourWhereItBelongs) {
  // Distinct colours, so every cell tells which field painted it.
  s_colors = SCREEN_COLORS{7, 1, 12, 2, 6, 13, 2, 14, 0, 4, 15, 9, 15, 4, 10, 11, 5, 14, 4, 14, 3, 8, 0, 9};
  // These two are set by field name, after the positional list above.
  s_colors.register_values = 0;
  s_colors.register_port_links = 12;
  set_line(0, 0xE000, "NOP");
  set_line(1, 0xE001, "NOP");
  // Puts the breakpoint mark on row 2 and the highlight on row 3, so the two uses can be checked
  // in separate cells.
  code_buffer.code_position = 1;
  map_ptr[0xE000].breakpoint = 1;
  // SetUp drew the frame, menu and labels in the old colours, and refresh_all redraws just the
  // three windows, so the fixed parts must be painted again.
  display_screen();
  refresh_all();
  struct Use {
    const char* field;
    int col, row;
    uint8_t attr;
  };
  // One sample cell for each use; the field name is printed when its colour is wrong. The cell at
  // column 10, row 18 is a blank one next to the SP value, still with the colours of the empty
  // window.
  const Use uses[] = {
      {"menu_background/menu_highlight", 2, 0, attr(c.menu_background, c.menu_highlight)},
      {"menu_text", 3, 0, attr(c.menu_background, c.menu_text)},
      {"editor_border", 0, 1, attr(c.editor_background, c.editor_border)},
      {"editor_background", 10, 18, attr(c.editor_background, c.editor_border)},
      {"register_labels", 1, 16, attr(c.editor_background, c.register_labels)},
      {"register_values", 5, 16, attr(c.editor_background, c.register_values)},
      {"register_port_links", 70, 16, attr(c.editor_background, c.register_port_links)},
      {"memory_labels", 47, 2, attr(c.editor_background, c.memory_labels)},
      {"memory_values", 54, 2, attr(c.editor_background, c.memory_values)},
      {"scroll_background/scroll_buttons", 79, 3, attr(c.scroll_background, c.scroll_buttons)},
      {"code_breakpoint", 1, 2, attr(c.editor_background, c.code_breakpoint)},
      {"code_text", 3, 2, attr(c.editor_background, c.code_text)},
      {"code_highlight_background", 3, 3, attr(c.code_highlight_background, c.code_text)},
  };
  for (const Use& u : uses) EXPECT_EQ(S::attr_at(u.col, u.row), u.attr) << u.field;
}

TEST_F(MainScreenTest, CodeHighlightForegroundChangesNothing) {
  set_line(0, 0xE000, "NOP");
  code_buffer.code_position = 0;
  display_screen();
  refresh_all();
  const ScreenCells first = snapshot();
  // The exclusive or with 9 flips two bits, so the new value differs whatever the colour was.
  s_colors.code_highlight_foreground = static_cast<uint8_t>(s_colors.code_highlight_foreground ^ 9);
  display_screen();
  refresh_all();
  // An empty difference means the two full redraws gave the same cells.
  EXPECT_EQ(screen_diff(first, snapshot()), "");
}

// ---- title box ----

TEST_F(MainScreenTest, TitleBoxWaitsForOkThenRestores) {
  const ScreenCells before = snapshot();
  // Leaves the box on the screen, so that its cells can be examined before it is closed.
  hold_open([] { display_title(); });
  EXPECT_EQ(S::text_at(33, 6, 11), "ZORBU - 3.1");
  EXPECT_EQ(S::text_at(27, 8, 23), "Motorola HC11 Simulator");
  EXPECT_EQ(S::attr_at(33, 6), attr(c.menu_background, c.window_text_highlight));
  EXPECT_EQ(S::char_at(13, 5), 0xDA);
  EXPECT_EQ(S::char_at(64, 19), 0xD9);
  EXPECT_EQ(S::attr_at(13, 5), attr(c.menu_background, c.window_border));
  EXPECT_EQ(S::text_at(38, 17, 4), "[OK]");
  EXPECT_EQ(S::bg_at(65, 20), 0);  // shadow corner
  for (int row = 9; row <= 16; ++row)  // credit lines stay inside the frame
    EXPECT_EQ(S::char_at(64, row), 0xB3) << row;
  // Puts back what the box covered. The frame ends at column 64 and row 19; the area given here is
  // larger because the shadow lies outside it.
  restore_video(13, 66, 5, 21, 0);
  // Stops the test on a difference, since the second half compares with the same snapshot.
  ASSERT_EQ(screen_diff(before, snapshot()), "");

  // Column 40 is the K of [OK]; the press and the release both fall on the button.
  script.press(40, 17).release(40, 17);
  display_title();
  // The box must have read the release as well, not closed on the press with input left over.
  EXPECT_TRUE(script.script_done());
  EXPECT_EQ(screen_diff(before, snapshot()), "");
}

// The credit rows name every key of the main screen, inside the frame, and
// how to quit (File, eXit).
TEST_F(MainScreenTest, TitleBoxListsTheKeys) {
  hold_open([] { display_title(); });
  std::string credits;
  for (int row = 9; row <= 16; ++row) {
    EXPECT_EQ(S::char_at(13, row), 0xB3) << row;
    EXPECT_EQ(S::char_at(64, row), 0xB3) << row;
    // The 50 cells between the two sides of the frame. The line break keeps the end of one row and
    // the start of the next from forming a key name together.
    credits += S::text_at(14, row, 50) + "\n";
  }
  for (const char* key : {"F2", "Space", "F4", "F10", "Alt+letter", "Arrows", "PgUp/PgDn",
                          "Ctrl+arrows", "Ctrl+PgUp/PgDn", "scroll code", "scroll memory", "Alt+F, X", "quit"})
    EXPECT_NE(credits.find(key), std::string::npos) << key << " missing from\n" << credits;
  restore_video(13, 66, 5, 21, 0);
}

// ---- memory window movements ----

TEST_F(MainScreenTest, MemoryScrollInNormalModeWraps) {
  // Direction 0 goes down one address and 1 goes up one, wrapping at both ends of memory.
  struct Case {
    uint16_t from;
    int direction;
    uint16_t to;
  } cases[] = {{0x0000, 0, 0xFFFF}, {0xFFFF, 1, 0x0000}, {0x1234, 0, 0x1233}, {0x1234, 1, 0x1235}};
  for (const Case& k : cases) {
    screen_view.mem_view_top = k.from;
    // Lowered first, so that the check below proves memory_scroll raised it.
    screen_view.refresh_mem_window = FALSE;
    memory_scroll(k.direction);
    EXPECT_EQ(screen_view.mem_view_top, k.to);
    EXPECT_TRUE(screen_view.refresh_mem_window);
    // Outside watch mode the start of the watch list must not move.
    EXPECT_EQ(screen_view.mem_first_watch, 0);
  }
}

TEST_F(MainScreenTest, MemoryScrollInWatchModeMovesToTheNearestWatch) {
  sim_flags.memory_watches = 1;
  screen_view.mem_first_watch = 0x4000;
  // With nothing to move to, the position stays as it is, but the window is still marked for
  // redrawing.
  memory_scroll(0);  // no watchpoints at all
  EXPECT_EQ(screen_view.mem_first_watch, 0x4000);
  EXPECT_TRUE(screen_view.refresh_mem_window);

  map_ptr[0x4000].watchpoint = 1;
  // The search goes once round the address space and ends where it started.
  memory_scroll(1);  // the only watch is the first one
  EXPECT_EQ(screen_view.mem_first_watch, 0x4000);

  map_ptr[0x0005].watchpoint = 1;
  map_ptr[0xFFF0].watchpoint = 1;
  // The watches are now $0005, $4000 and $FFF0. Upward from $4000 comes $FFF0 and then $0005; the
  // downward steps take the same way back.
  memory_scroll(1);
  EXPECT_EQ(screen_view.mem_first_watch, 0xFFF0);
  memory_scroll(1);
  EXPECT_EQ(screen_view.mem_first_watch, 0x0005);  // wraps upward
  memory_scroll(0);
  EXPECT_EQ(screen_view.mem_first_watch, 0xFFF0);  // wraps downward
  memory_scroll(0);
  EXPECT_EQ(screen_view.mem_first_watch, 0x4000);
  // Watch mode leaves the top of the normal view alone.
  EXPECT_EQ(screen_view.mem_view_top, 0);
}

TEST_F(MainScreenTest, MemoryPositionAsksForAnAddress) {
  const ScreenCells before = snapshot();
  // No Enter follows, so the prompt is still open with a partly filled field when its cells are
  // checked.
  script.type("$1");
  hold_open([] { memory_position(); });
  EXPECT_EQ(S::text_at(12, 7, 22), "Enter Memory Location:");
  EXPECT_EQ(S::attr_at(12, 7), attr(c.menu_background, c.window_text_highlight));
  // The field is five cells wide, enough for a dollar sign and four digits; the unused part is
  // blank but has the field's colours.
  EXPECT_EQ(S::text_at(34, 7, 5), "$1   ");
  for (int col = 34; col <= 38; ++col)
    EXPECT_EQ(S::attr_at(col, 7), attr(c.edit_value_background, c.edit_value_foreground)) << col;
  EXPECT_EQ(S::char_at(10, 5), 0xDA);
  EXPECT_EQ(S::char_at(39, 9), 0xD9);
  restore_video(10, 41, 5, 11, 0);

  for (int watches : {0, 1}) {
    sim_flags.memory_watches = watches & 1;
    // Both positions start equal, so the checks show which one moved and that the other kept
    // $0100.
    screen_view.mem_view_top = screen_view.mem_first_watch = 0x0100;
    screen_view.refresh_mem_window = FALSE;
    // Lower-case digits must be accepted as well.
    script.type("$fff8").enter();
    memory_position();
    EXPECT_EQ(watches ? screen_view.mem_first_watch : screen_view.mem_view_top, 0xFFF8);
    EXPECT_EQ(watches ? screen_view.mem_view_top : screen_view.mem_first_watch, 0x0100);
    EXPECT_TRUE(screen_view.refresh_mem_window);
    // The screen is as before although the position changed: memory_position removes its prompt
    // and raises the flag, and leaves the redraw to refresh_display.
    EXPECT_EQ(screen_diff(before, snapshot()), "");
  }
}

}  // namespace
