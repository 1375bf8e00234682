// The breakpoint and watchpoint list dialogs and the Run menu.
#include "tui/run_menu.h"

#include <functional>
#include <string>
#include <vector>

#include "core/cpu.h"
#include "memory/memory.h"
#include "machine/code_buffer.h"
#include "tui/interactive_run.h"
#include "machine/sim_flags.h"
#include "tui/screen_state.h"
#include "tests/tui/ui_fixture.h"
#include "machine/colors.h"

namespace {

using S = ScriptedBackend;
using Rows = std::vector<std::string>;

// The twelve marks of the scrolling cases, from both ends of the address space.
const uint16_t twelve[] = {0x0000, 0x0001, 0x00FF, 0x1000, 0x1234, 0x7FFF,
                           0x8000, 0xC000, 0xE000, 0xE001, 0xFFFE, 0xFFFF};

// "$XXXX" for each address, then blank rows up to ten.
Rows list_of(std::initializer_list<uint16_t> addresses) {
  Rows rows;
  for (uint16_t a : addresses) {
    char text[8];
    std::snprintf(text, sizeof text, "$%04X", a);
    rows.push_back(text);
  }
  rows.resize(10, "     ");
  return rows;
}

// Entries first..last (1-based) of the twelve marks.
Rows entries(int first, int last) {
  Rows rows;
  for (int i = first; i <= last; ++i) {
    char text[8];
    std::snprintf(text, sizeof text, "$%04X", twelve[i - 1]);
    rows.push_back(text);
  }
  rows.resize(10, "     ");
  return rows;
}

// What the dialog lists: rows 4 to 13, five cells from column 12.
Rows listed() {
  Rows rows;
  for (int row = 4; row <= 13; ++row) rows.push_back(S::text_at(12, row, 5));
  return rows;
}

enum Step { KEY_UP, KEY_DOWN, KEY_PGUP, KEY_PGDN, MOUSE_UP, MOUSE_DOWN, MOUSE_PGUP, MOUSE_PGDN };

class MarksTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    text_background(0);
    clrscr();
  }

  static void mark(std::initializer_list<uint16_t> addresses, uint8_t bit = MAP_BREAKPOINT) {
    for (uint16_t a : addresses) *reinterpret_cast<uint8_t*>(&map_ptr[a]) |= bit;
  }

  // A left-button click that the dialog sees on exactly one pass: the press
  // stays for two more polls (a pass reads the left button, the right button
  // and the keyboard, in that order), and nothing follows on the polls after
  // the release, so that no key replaces it.
  void tap(int col, int row) { press_release(col, row).idle(2); }
  // The same as the last thing the dialog sees (a click on OK).
  ScriptedBackend& press_release(int col, int row) {
    return script.press(col, row).idle(2).release(col, row);
  }
  void right_tap(int col, int row) {
    script.mouse(col, row, false, true).idle(2).mouse(col, row, false, false).idle(2);
  }

  // A scroll command by key or by mouse, each on a pass of its own.
  void step(Step s) {
    switch (s) {
      case KEY_UP: script.extended(SCAN_UP).idle(2); break;
      case KEY_DOWN: script.extended(SCAN_DOWN).idle(2); break;
      case KEY_PGUP: script.extended(SCAN_PAGE_UP).idle(2); break;
      case KEY_PGDN: script.extended(SCAN_PAGE_DOWN).idle(2); break;
      case MOUSE_UP: tap(19, 4); break;
      case MOUSE_DOWN: tap(19, 5); break;
      case MOUSE_PGUP: right_tap(19, 4); break;
      case MOUSE_PGDN: right_tap(19, 5); break;
    }
  }

  // `tabs` presses of Tab, then Enter on ADD or REMOVE and a typed location.
  void edit(int tabs, const std::string& typed) {
    for (int i = 0; i < tabs; ++i) script.key(KEY_TAB);
    script.enter().type(typed).enter();
  }
  // From OK, the selection the dialog opens with.
  void add(const std::string& typed) { edit(1, typed); }
  void remove(const std::string& typed) { edit(2, typed); }
  // Tab over to OK, and Enter.
  void ok_from(int tabs) {
    for (int i = 0; i < tabs; ++i) script.key(KEY_TAB);
    script.enter();
  }

  // The frame, its title centred on the top border (over the divider's
  // top), the divider and the arrows.
  static void expect_window_look(const char* title = "Breakpoints") {
    const uint8_t border = make_attr(s_colors.menu_background, s_colors.window_border);
    EXPECT_EQ(S::char_at(10, 3), 0xDA);
    EXPECT_EQ(S::char_at(32, 3), 0xBF);
    EXPECT_EQ(S::text_at(15, 3, 13), std::string(" ") + title + " ");
    for (int col = 15; col <= 27; ++col)
      EXPECT_EQ(S::attr_at(col, 3), make_attr(s_colors.menu_background, s_colors.window_text_highlight)) << col;
    for (int col : {11, 14, 28, 31}) {
      EXPECT_EQ(S::char_at(col, 3), 0xC4) << col;
      EXPECT_EQ(S::attr_at(col, 3), border) << col;
    }
    EXPECT_EQ(S::char_at(10, 14), 0xC0);
    EXPECT_EQ(S::char_at(32, 14), 0xD9);
    EXPECT_EQ(S::attr_at(10, 3), border);
    EXPECT_EQ(S::bg_at(33, 4), 0);  // shadow
    EXPECT_EQ(S::bg_at(11, 15), 0);
    for (int row = 4; row <= 13; ++row) {
      EXPECT_EQ(S::char_at(20, row), 179) << row;
      EXPECT_EQ(S::attr_at(20, row), border) << row;
    }
    EXPECT_EQ(S::char_at(20, 14), 193);
    EXPECT_EQ(S::attr_at(20, 14), border);
    EXPECT_EQ(S::char_at(19, 4), 0x1E);
    EXPECT_EQ(S::char_at(19, 5), 0x1F);
    EXPECT_EQ(S::attr_at(19, 4), make_attr(s_colors.scroll_background, s_colors.scroll_buttons));
  }

  // The three buttons, `selected` (0 ADD, 1 REMOVE, 2 OK) in brackets.
  static void expect_buttons(int selected) {
    EXPECT_EQ(S::text_at(22, 5, 5), selected == 0 ? "[ADD]" : " ADD ");
    EXPECT_EQ(S::text_at(22, 7, 8), selected == 1 ? "[REMOVE]" : " REMOVE ");
    EXPECT_EQ(S::text_at(22, 9, 4), selected == 2 ? "[OK]" : " OK ");
    EXPECT_EQ(S::attr_at(22, 5), make_attr(s_colors.button_background, s_colors.button_text));
    EXPECT_EQ(S::char_at(27, 5), 0xDC);  // ADD's shadow
    EXPECT_EQ(S::char_at(30, 7), 0xDC);  // REMOVE's
    EXPECT_EQ(S::char_at(26, 9), 0xDC);  // OK's
  }
};

TEST_F(MarksTest, OpensWithItsFrameDividerArrowsAndOkSelected) {
  mark({0x8000});
  mark({0x9000}, MAP_WATCHPOINT);
  hold_open(watchpoint);
  expect_window_look("Watchpoints");
  expect_buttons(2);
  EXPECT_EQ(listed(), list_of({0x9000}));
  hold_open(breakpoint);
  expect_window_look();
  expect_buttons(2);
  EXPECT_EQ(listed(), list_of({0x8000}));
  EXPECT_EQ(S::attr_at(12, 4), make_attr(s_colors.menu_background, s_colors.window_text_highlight));
  EXPECT_EQ(S::attr_at(12, 5), make_attr(s_colors.menu_background, s_colors.window_text_highlight));

  // Tab walks ADD, REMOVE, OK and round again.
  for (int tabs = 1; tabs <= 4; ++tabs) {
    SCOPED_TRACE(tabs);
    for (int i = 0; i < tabs; ++i) script.key(KEY_TAB);
    hold_open(breakpoint);
    expect_buttons((tabs - 1) % 3);
  }
}

TEST_F(MarksTest, ScrollingByKeysAndArrows) {
  struct Case {
    const char* name;
    int marks;  // how many of the twelve
    std::vector<Step> steps;
    Rows shown;
  };
  const Case cases[] = {
      {"no marks, keys", 0, {KEY_UP, KEY_DOWN, KEY_PGUP, KEY_PGDN}, list_of({})},
      {"no marks, arrows", 0, {MOUSE_UP, MOUSE_DOWN, MOUSE_PGUP, MOUSE_PGDN}, list_of({})},
      {"one mark stays", 1, {KEY_DOWN, KEY_PGDN, KEY_UP, KEY_PGUP, MOUSE_DOWN}, entries(1, 1)},
      {"twelve, opened", 12, {}, entries(1, 10)},
      {"Page Down shows 10 to 12", 12, {KEY_PGDN}, entries(10, 12)},
      {"Page Up returns to 1 to 10", 12, {KEY_PGDN, KEY_PGUP}, entries(1, 10)},
      {"Down by one", 12, {KEY_DOWN, KEY_DOWN}, entries(3, 12)},
      {"Up by one", 12, {KEY_PGDN, KEY_UP}, entries(9, 12)},
      {"Down stops at the last", 12, {KEY_PGDN, KEY_DOWN, KEY_DOWN, KEY_DOWN}, entries(12, 12)},
      {"Page Down needs a tenth", 12, {KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_PGDN}, entries(4, 12)},
      {"Page Up stops at address 0", 12, {KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_PGUP}, entries(1, 10)},
      {"Up stops at address 0", 12, {KEY_DOWN, KEY_UP, KEY_UP}, entries(1, 10)},
      {"left arrow clicks move a line", 12, {MOUSE_DOWN, MOUSE_DOWN, MOUSE_UP}, entries(2, 11)},
      {"right arrow clicks move a page", 12, {MOUSE_PGDN, MOUSE_UP, MOUSE_PGUP}, entries(1, 10)},
      {"right click on the down arrow", 12, {MOUSE_PGDN}, entries(10, 12)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_all_records();
    for (int i = 0; i < c.marks; ++i) mark({twelve[i]});
    for (Step s : c.steps) step(s);
    hold_open(breakpoint);
    EXPECT_TRUE(script.script_done());
    EXPECT_EQ(listed(), c.shown);
  }
}

TEST_F(MarksTest, AHeldArrowRepeatsWithAPause) {
  for (uint16_t a : twelve) mark({a});
  // Held over two passes of the dialog, then let go.
  script.press(19, 5).idle(5).release(19, 5);
  hold_open(breakpoint);
  EXPECT_EQ(listed(), entries(3, 12));

  script.press(19, 5).idle(5).release(19, 5).enter();
  const uint64_t start = script.clock_ms();
  breakpoint();
  EXPECT_EQ(script.clock_ms() - start, 300u);
}

TEST_F(MarksTest, AddKeepsTheNewEntryInView) {
  struct Case {
    const char* name;
    std::vector<uint16_t> marks;
    std::vector<Step> steps;
    const char* typed;
    uint16_t address;
    Rows shown;
  };
  const Case cases[] = {
      {"below the first listed", {0xE000, 0xE010}, {}, "$0000", 0x0000, list_of({0x0000, 0xE000, 0xE010})},
      {"below the first after scrolling", {0x0100, 0x0200, 0x0300}, {KEY_DOWN}, "$0150", 0x0150,
       list_of({0x0150, 0x0200, 0x0300})},
      {"above the last of a short list", {0x0100, 0x0200}, {}, "768", 0x0300,
       list_of({0x0100, 0x0200, 0x0300})},
      {"inside a full list",
       {0x0100, 0x0102, 0x0104, 0x0106, 0x0108, 0x010A, 0x010C, 0x010E, 0x0110, 0x0112}, {}, "$0105",
       0x0105, list_of({0x0100, 0x0102, 0x0104, 0x0105, 0x0106, 0x0108, 0x010A, 0x010C, 0x010E, 0x0110})},
      {"above the tenth of a full list",
       {0x0100, 0x0101, 0x0102, 0x0103, 0x0104, 0x0105, 0x0106, 0x0107, 0x0108, 0x0109}, {}, "$F000",
       0xF000, list_of({0xF000})},
      {"into an empty list", {}, {}, "$ffff", 0xFFFF, list_of({0xFFFF})},
      {"an address already marked", {0x4000}, {}, "$4000", 0x4000, list_of({0x4000})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_all_records();
    for (uint16_t a : c.marks) mark({a});
    for (Step s : c.steps) step(s);
    add(c.typed);
    hold_open(breakpoint);
    EXPECT_TRUE(script.script_done());
    EXPECT_EQ(listed(), c.shown);
    EXPECT_TRUE(map_ptr[c.address].breakpoint);
    EXPECT_FALSE(map_ptr[c.address].watchpoint);
    expect_buttons(0);  // ADD stays selected
    // The prompt and its field are gone, back to the window's own cells.
    for (int col = 22; col <= 30; ++col) {
      EXPECT_EQ(S::char_at(col, 11), ' ') << col;
      EXPECT_EQ(S::attr_at(col, 11), make_attr(s_colors.menu_background, 0)) << col;
    }
    for (int col = 23; col <= 27; ++col)
      EXPECT_EQ(S::attr_at(col, 12), make_attr(s_colors.menu_background, 0)) << col;
  }
}

TEST_F(MarksTest, RemoveShowsWhatFollows) {
  struct Case {
    const char* name;
    std::vector<uint16_t> marks;
    std::vector<Step> steps;
    const char* typed;
    Rows shown;
  };
  const Case cases[] = {
      {"the first listed", {0xE000, 0xE010, 0xF000}, {}, "$E000", list_of({0xE010, 0xF000})},
      {"one in the middle", {0xE000, 0xE010, 0xF000}, {}, "57360", list_of({0xE000, 0xF000})},
      {"an unmarked address", {0xE000, 0xE010}, {}, "$1234", list_of({0xE000, 0xE010})},
      // Nothing is left from the first listed address up: the list starts
      // over rather than stay empty with marks below.
      {"the last one shown, marks below", {0x0010, 0xE000}, {KEY_DOWN}, "$E000", list_of({0x0010})},
      {"the only mark", {0x2000}, {}, "$2000", list_of({})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_all_records();
    for (uint16_t a : c.marks) mark({a});
    for (Step s : c.steps) step(s);
    remove(c.typed);
    hold_open(breakpoint);
    EXPECT_TRUE(script.script_done());
    EXPECT_EQ(listed(), c.shown);
    expect_buttons(1);
  }
  EXPECT_FALSE(map_ptr[0x2000].breakpoint);
}

TEST_F(MarksTest, EachDialogSeesAndEditsOnlyItsOwnMark) {
  mark({0x1000, 0x2000}, MAP_BREAKPOINT);
  mark({0x2000, 0x3000}, MAP_WATCHPOINT);
  hold_open(breakpoint);
  EXPECT_EQ(listed(), list_of({0x1000, 0x2000}));
  hold_open(watchpoint);
  EXPECT_EQ(listed(), list_of({0x2000, 0x3000}));

  remove("$2000");
  edit(2, "$4000");  // REMOVE, OK, ADD
  ok_from(2);
  watchpoint();
  EXPECT_TRUE(script.script_done());
  EXPECT_TRUE(map_ptr[0x2000].breakpoint);
  EXPECT_FALSE(map_ptr[0x2000].watchpoint);
  EXPECT_TRUE(map_ptr[0x4000].watchpoint);
  EXPECT_FALSE(map_ptr[0x4000].breakpoint);

  remove("$1000");
  edit(2, "$5000");
  ok_from(2);
  breakpoint();
  EXPECT_FALSE(map_ptr[0x1000].breakpoint);
  EXPECT_TRUE(map_ptr[0x5000].breakpoint);
  EXPECT_FALSE(map_ptr[0x5000].watchpoint);
  EXPECT_TRUE(map_ptr[0x3000].watchpoint);
}

TEST_F(MarksTest, OkRestoresTheScreenBeneathAndAsksForTheCodeWindow) {
  for (auto dialog : {breakpoint, watchpoint}) {
    fill_pattern();
    const ScreenCells before = snapshot();
    screen_view.refresh_code_window = FALSE;
    add("$1234");
    script.extended(SCAN_PAGE_DOWN);
    edit(1, "9999");  // ADD, then REMOVE
    ok_from(1);
    dialog();
    EXPECT_TRUE(script.script_done());
    EXPECT_TRUE(screen_view.refresh_code_window);
    EXPECT_EQ(screen_diff(before, snapshot()), "");
  }
  EXPECT_TRUE(map_ptr[0x1234].breakpoint);
  EXPECT_TRUE(map_ptr[0x1234].watchpoint);
}

// Escape closes either dialog as OK does, whichever button is selected.
TEST_F(MarksTest, EscapeClosesLikeOk) {
  for (auto dialog : {breakpoint, watchpoint}) {
    for (int tabs : {0, 1, 2}) {  // OK, ADD, REMOVE selected
      SCOPED_TRACE(tabs);
      fill_pattern();
      const ScreenCells before = snapshot();
      screen_view.refresh_code_window = FALSE;
      add("$2345");
      for (int i = 0; i < tabs; ++i) script.key(KEY_TAB);
      script.escape();
      EXPECT_NO_THROW(dialog());
      EXPECT_TRUE(script.script_done());
      EXPECT_TRUE(screen_view.refresh_code_window);
      EXPECT_EQ(screen_diff(before, snapshot()), "");
    }
  }
  EXPECT_TRUE(map_ptr[0x2345].breakpoint);
  EXPECT_TRUE(map_ptr[0x2345].watchpoint);
}

std::vector<uint8_t> whole_map() {
  std::vector<uint8_t> bits;
  for (uint32_t a = 0; a <= 0xFFFF; ++a) bits.push_back(map_bits(static_cast<uint16_t>(a)));
  return bits;
}

// Escape in the location field, or Enter without a digit, changes no mark;
// the dialog stays open with the prompt gone.
TEST_F(MarksTest, AnEmptyOrCancelledLocationChangesNoMark) {
  struct Case {
    const char* name;
    int tabs;  // 1 ADD, 2 REMOVE
    std::function<void(ScriptedBackend&)> keys;
  };
  const Case cases[] = {
      {"ADD, empty Enter", 1, [](ScriptedBackend& s) { s.enter(); }},
      {"ADD, \"$\" and Enter", 1, [](ScriptedBackend& s) { s.type("$").enter(); }},
      {"ADD, a digit taken back", 1, [](ScriptedBackend& s) { s.type("5\b").enter(); }},
      {"ADD, Escape", 1, [](ScriptedBackend& s) { s.type("$1234").escape(); }},
      {"ADD, Escape on an empty field", 1, [](ScriptedBackend& s) { s.escape(); }},
      {"REMOVE, empty Enter", 2, [](ScriptedBackend& s) { s.enter(); }},
      {"REMOVE, \"$\" and Enter", 2, [](ScriptedBackend& s) { s.type("$").enter(); }},
      {"REMOVE, Escape", 2, [](ScriptedBackend& s) { s.type("$0000").escape(); }},
  };
  for (auto dialog : {breakpoint, watchpoint}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      reset_all_records();
      // $0000 unmarked for ADD, marked for REMOVE: what an entry without a
      // digit would read.
      const bool adding = c.tabs == 1;
      mark({0x1234}, MAP_BREAKPOINT | MAP_WATCHPOINT);
      if (!adding) mark({0x0000}, MAP_BREAKPOINT | MAP_WATCHPOINT);
      const std::vector<uint8_t> map_before = whole_map();
      for (int i = 0; i < c.tabs; ++i) script.key(KEY_TAB);
      script.enter();
      c.keys(script);
      hold_open(dialog);
      EXPECT_TRUE(script.script_done());
      EXPECT_TRUE(whole_map() == map_before);
      EXPECT_EQ(listed(), adding ? list_of({0x1234}) : list_of({0x0000, 0x1234}));
      expect_buttons(c.tabs - 1);
      EXPECT_EQ(S::text_at(22, 11, 9), std::string(9, ' '));
    }
  }
}

TEST_F(MarksTest, AClickOnAButtonLabelActsOnceForItsPress) {
  // Held on ADD while the location is typed, and after: one prompt only.
  script.press(23, 5).idle(2).type("$1234").enter().idle(6).release(23, 5).idle(2);
  press_release(25, 9);  // OK's last column
  EXPECT_NO_THROW(breakpoint());
  EXPECT_TRUE(script.script_done());
  EXPECT_TRUE(map_ptr[0x1234].breakpoint);

  // While held the button shows pressed and nothing is asked yet.
  script.press(29, 7).idle(2);  // REMOVE's last column
  hold_open(breakpoint);
  EXPECT_EQ(S::text_at(22, 7, 9), " [REMOVE]");
  EXPECT_EQ(S::text_at(22, 11, 9), std::string(9, ' '));

  // Let go, the selection is redrawn on all three and the location asked.
  press_release(29, 7);
  hold_open(breakpoint);
  expect_buttons(1);
  EXPECT_EQ(S::text_at(22, 11, 9), "Location:");
  EXPECT_EQ(S::attr_at(22, 11), make_attr(s_colors.menu_background, s_colors.window_text_highlight));
  EXPECT_EQ(S::attr_at(27, 12),
            make_attr(s_colors.edit_value_background, s_colors.edit_value_foreground));

  tap(22, 7);
  script.type("$1234").enter().idle(2);
  press_release(22, 9);
  EXPECT_NO_THROW(breakpoint());
  EXPECT_TRUE(script.script_done());
  EXPECT_FALSE(map_ptr[0x1234].breakpoint);

  // Next to the labels (shadows, the frame, the list) nothing happens: the
  // Enter that follows still finds OK selected.
  for (auto [col, row] : {std::pair{27, 5}, {30, 7}, {26, 9}, {22, 6}, {12, 4}, {19, 6}})
    tap(col, row);
  script.enter();
  EXPECT_NO_THROW(breakpoint());
  EXPECT_TRUE(script.script_done());
}

TEST_F(MarksTest, RunMenuMarksTheStopOptionsThatAreOn) {
  struct Case {
    uint8_t flags;
    const char* marks;  // first characters of items 8, 9, 10
  };
  const Case cases[] = {{0x27, "***"}, {0x20, "   "}, {0x01, "*  "}, {0x04, " * "}, {0x02, "  *"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marks);
    sim_flags.all = c.flags;
    uint8_t direction = 0xFF;
    hold_open([&] { runmenu(&direction); });
    // The menu's frame at (37, 1); item k on row 2 + k, its text from column 39.
    EXPECT_EQ(S::char_at(37, 1), 0xDA);
    EXPECT_EQ(S::text_at(39, 2, 19), "Run                ");
    EXPECT_EQ(S::text_at(39, 6, 19), "edit Breakpoints   ");
    EXPECT_EQ(S::text_at(39, 10, 19), std::string(1, c.marks[1]) + " stop on watch Chg");
    const std::string marks{static_cast<char>(S::char_at(39, 9)), static_cast<char>(S::char_at(39, 10)),
                            static_cast<char>(S::char_at(39, 11))};
    EXPECT_EQ(marks, c.marks);
    EXPECT_EQ(sim_flags.all, c.flags);
    restore_video(37, 61, 1, 14, 0);
  }
}

TEST_F(MarksTest, RunMenuTogglesEachStopOption) {
  struct Case {
    char key;
    uint8_t bit;
  };
  const Case cases[] = {{'e', 0x01}, {'c', 0x04}, {'i', 0x02}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    for (uint8_t start : {uint8_t{0x27}, uint8_t{0x18}}) {
      sim_flags.all = start;
      uint8_t direction = 0xFF;
      script.key(static_cast<uint8_t>(c.key));
      runmenu(&direction);
      EXPECT_EQ(sim_flags.all, start ^ c.bit);
      EXPECT_EQ(direction, 0);
      script.key(static_cast<uint8_t>(c.key));
      runmenu(&direction);
      EXPECT_EQ(sim_flags.all, start);
    }
  }
}

TEST_F(MarksTest, RunMenuEditsWatchpointsAndAsksForTheMemoryWindow) {
  screen_view.refresh_mem_window = screen_view.refresh_code_window = FALSE;
  uint8_t direction = 0xFF;
  script.key('w');
  add("$0040");
  ok_from(2);
  runmenu(&direction);
  EXPECT_TRUE(script.script_done());
  EXPECT_TRUE(map_ptr[0x0040].watchpoint);
  EXPECT_FALSE(map_ptr[0x0040].breakpoint);
  EXPECT_TRUE(screen_view.refresh_mem_window && screen_view.refresh_code_window);
}

TEST_F(MarksTest, RunFromTheMenuStopsAtABreakpointSetInTheDialog) {
  // $0100 LDAA #5; INCA; INCA; INCA; BRA *
  const uint8_t program[] = {0x86, 0x05, 0x4C, 0x4C, 0x4C, 0x20, 0xFE};
  for (const char run_key : {'r', 'a'}) {
    SCOPED_TRACE(run_key);
    reset_all_records();
    clear_code_buffer();
    for (size_t i = 0; i < sizeof program; ++i) emul_ptr[0x0100 + i] = program[i];
    current.PC = 0x0100;
    decode_line(current.PC);

    uint8_t direction = 0xFF;
    script.key('b');
    add("$0104");
    ok_from(2);
    runmenu(&direction);
    ASSERT_TRUE(map_ptr[0x0104].breakpoint);

    // Without the breakpoint the run would spin on BRA until the script ran dry.
    script.key(static_cast<uint8_t>(run_key));
    runmenu(&direction);
    EXPECT_EQ(current.PC, 0x0104);
    EXPECT_EQ(code_buffer.code_map[code_buffer.code_position], 0x0104);
    EXPECT_EQ(current.ACCA.all, 7);
    EXPECT_EQ(sim_flags.fast_run_in_progress, 0);

    // A step from the menu executes the breakpoint's instruction.
    script.key('s');
    runmenu(&direction);
    EXPECT_EQ(current.PC, 0x0105);
    EXPECT_EQ(current.ACCA.all, 8);
  }
}

}  // namespace
