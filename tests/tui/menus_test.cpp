// The menu engine at cell level, its keys and mouse, the menu bar's moves
// between menus, and the View, Modify and Pins/interrupts menus.
#include "tui/menus.h"

#include <string>

#include "core/cpu.h"
#include "memory/memory.h"
#include "periph/interrupts.h"
#include "machine/code_buffer.h"
#include "tui/interactive_run.h"
#include "tui/screen_state.h"
#include "tests/tui/ui_fixture.h"
#include "machine/colors.h"
#include "tui/main_screen.h"

namespace {

using S = ScriptedBackend;

// Colours that differ from each other and from the defaults' pattern.
constexpr int BG = 7, BORDER = 15, TEXT = 0, HIGHLIGHT = 4, SELECT = 2;

class MenuTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    fill_pattern();
    before = snapshot();
  }
  int menu(int x, int y, std::initializer_list<const char*> items) {
    std::vector<const char*> list(items);
    return display_menu(x, y, static_cast<int>(list.size()), BG, BORDER, TEXT, HIGHLIGHT, SELECT,
                        &direction, list.data());
  }
  void expect_restored() {
    const std::string diff = screen_diff(before, snapshot());
    EXPECT_TRUE(diff.empty()) << diff;
  }
  ScreenCells before;
  uint8_t direction = 0xAA;
};

TEST_F(MenuTest, FrameShadowAndItemsOfAnEightCharacterMenu) {
  // Width 8 + 5: frame columns 19 to 30, shadow column 31, saved 19 to 31.
  hold_open([&] { menu(19, 1, {"Memory  ", "Pc Sp"}); });
  EXPECT_EQ(S::char_at(19, 1), 0xDA);
  EXPECT_EQ(S::char_at(30, 1), 0xBF);
  EXPECT_EQ(S::char_at(19, 4), 0xC0);
  EXPECT_EQ(S::char_at(30, 4), 0xD9);
  for (int col = 20; col <= 29; ++col) EXPECT_EQ(S::char_at(col, 1), 0xC4) << col;
  EXPECT_EQ(S::char_at(19, 2), 0xB3);
  EXPECT_EQ(S::char_at(30, 3), 0xB3);
  EXPECT_EQ(S::attr_at(19, 1), make_attr(BG, BORDER));

  // Item 0 is selected: a space, its text and a space on the selection colour.
  EXPECT_EQ(S::text_at(20, 2, 10), " Memory   ");
  EXPECT_EQ(S::attr_at(20, 2), make_attr(SELECT, TEXT));
  EXPECT_EQ(S::attr_at(21, 2), make_attr(SELECT, HIGHLIGHT));  // "M"
  EXPECT_EQ(S::attr_at(22, 2), make_attr(SELECT, TEXT));       // "e"
  EXPECT_EQ(S::attr_at(29, 2), make_attr(SELECT, TEXT));
  // Item 1 on the menu's background, its capitals in the highlight colour.
  EXPECT_EQ(S::text_at(20, 3, 10), " Pc Sp    ");
  EXPECT_EQ(S::attr_at(21, 3), make_attr(BG, HIGHLIGHT));
  EXPECT_EQ(S::attr_at(22, 3), make_attr(BG, TEXT));
  EXPECT_EQ(S::attr_at(24, 3), make_attr(BG, HIGHLIGHT));
  EXPECT_EQ(S::attr_at(27, 3), make_attr(BG, 0));  // past the item's line: the box's own colour

  // Shadow one column right and one row below; the corners of the saved
  // area blank in their old colours; nothing beyond the saved area.
  for (int row = 2; row <= 4; ++row) EXPECT_EQ(S::attr_at(31, row) >> 4, 0) << row;
  for (int col = 20; col <= 31; ++col) EXPECT_EQ(S::attr_at(col, 5) >> 4, 0) << col;
  EXPECT_EQ(S::char_at(31, 1), ' ');
  EXPECT_EQ(S::attr_at(31, 1), before[1 * 80 + 31].attr);
  EXPECT_EQ(S::char_at(19, 5), ' ');
  EXPECT_EQ(S::attr_at(19, 5), before[5 * 80 + 19].attr);
  EXPECT_EQ(get_cell(32, 2).ch, before[2 * 80 + 32].ch);
  EXPECT_EQ(get_cell(19, 6).ch, before[6 * 80 + 19].ch);
}

TEST_F(MenuTest, FIsNeverAHotKeyAndMatchesNothing) {
  script.key('f').key('2').escape();
  EXPECT_EQ(menu(2, 1, {"Load    F2", "eXit      "}), 0);
  hold_open([&] { menu(2, 1, {"Load    F2", "eXit      "}); });
  EXPECT_EQ(S::attr_at(4, 2), make_attr(SELECT, HIGHLIGHT));   // "L"
  EXPECT_EQ(S::attr_at(12, 2), make_attr(SELECT, TEXT));       // the "F" of "F2"
  EXPECT_EQ(S::attr_at(5, 3), make_attr(BG, HIGHLIGHT));       // the "X" of "eXit"
}

struct KeyCase {
  const char* name;
  std::vector<uint8_t> keys;
  int result;
  uint8_t direction;
};

const KeyCase key_cases[] = {
    {"Enter takes the first item", {KEY_ENTER}, 1, MENU_STAYED},
    {"Escape chooses nothing", {KEY_ESCAPE}, 0, MENU_STAYED},
    {"Up stops at the first item", {0, SCAN_UP, 0, SCAN_UP, KEY_ENTER}, 1, MENU_STAYED},
    {"Down stops at the last item", {0, SCAN_DOWN, 0, SCAN_DOWN, 0, SCAN_DOWN, 0, SCAN_DOWN, KEY_ENTER},
     3, MENU_STAYED},
    {"separators can be selected", {0, SCAN_DOWN, KEY_ENTER}, 2, MENU_STAYED},
    {"Right leaves towards the next menu", {0, SCAN_RIGHT}, 0, MENU_RIGHT},
    {"Left leaves towards the previous menu", {0, SCAN_LEFT}, 0, MENU_LEFT},
    {"a lower-case hot key chooses", {'o'}, 1, MENU_STAYED},
    {"the last item with the letter wins", {'m'}, 3, MENU_STAYED},
    {"a capital P is the Down arrow", {'P', 'P', KEY_ENTER}, 3, MENU_STAYED},
    {"a capital H is the Up arrow", {'P', 'P', 'H', KEY_ENTER}, 2, MENU_STAYED},
    {"digits and unknown letters choose nothing", {'1', 'q', KEY_ESCAPE}, 0, MENU_STAYED},
};

TEST_F(MenuTest, KeysChooseMoveAndLeave) {
  for (const KeyCase& c : key_cases) {
    SCOPED_TRACE(c.name);
    for (uint8_t k : c.keys) script.key(k);
    EXPECT_EQ(menu(10, 5, {"lOad Memory", "-----------", "Mode       "}), c.result);
    EXPECT_EQ(direction, c.direction);
    EXPECT_TRUE(script.script_done());
    expect_restored();
  }
}

TEST_F(MenuTest, HotKeysOfTheChoosers) {
  // The mode chooser: "s" picks the last item with a capital S.
  script.key('s');
  EXPECT_EQ(menu(10, 5, {"  SINGLE CHIP", "  BOOT STRAP", "  EXPANDED"}), 2);
  // The condition-code chooser: "h" picks H, a capital H moves up.
  const auto ccr = {"toggle S", "       X", "       H", "       I",
                    "       N", "       Z", "       V", "       C"};
  script.key('h');
  EXPECT_EQ(menu(10, 5, ccr), 3);
  script.extended(SCAN_DOWN).extended(SCAN_DOWN).extended(SCAN_DOWN).key('H').enter();
  EXPECT_EQ(menu(10, 5, ccr), 3);
}

TEST_F(MenuTest, MouseChoosesOnReleaseOverAnItem) {
  // Item k's hit area is its text: columns x + 2 to x + 1 + its length.
  script.press(12, 8).release(12, 8);
  EXPECT_EQ(menu(10, 5, {"one", "two", "six"}), 3);
  EXPECT_EQ(direction, MENU_STAYED);
  expect_restored();

  // Dragging over the items moves the selection; releasing off them closes
  // with nothing chosen.
  script.press(12, 6).mouse(13, 7, true).mouse(30, 7, true).idle(3).release(30, 7);
  EXPECT_EQ(menu(10, 5, {"one", "two", "six"}), 0);

  // The blank before an item's text is not the item.
  script.press(11, 6).release(11, 6);
  EXPECT_EQ(menu(10, 5, {"one", "two", "six"}), 0);
  expect_restored();
}

TEST_F(MenuTest, AClickOnTheBarLeavesWithItsDirection) {
  script.press(40, 0).release(40, 0);
  EXPECT_EQ(menu(10, 1, {"one", "two"}), 0);
  EXPECT_EQ(direction, MENU_BAR_CLICK);
}

TEST_F(MenuTest, AClickOutsideClosesWithNothingChosen) {
  // While the button is held the menu stays open and the pointer decides,
  // even over a hot key typed meanwhile.
  script.press(30, 20).key('t').idle(3).release(30, 20);
  EXPECT_EQ(menu(10, 5, {"one", "two"}), 0);
  EXPECT_EQ(direction, MENU_STAYED);
  expect_restored();
}

// ---- the menu bar ----

class MenuBarTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    display_screen();
    before = snapshot();
  }
  // The menu open on the screen, told by its first item.
  static std::string first_item_under(int x) { return S::text_at(x + 2, 2, 6); }
  ScreenCells before;
};

TEST_F(MenuBarTest, RightAndLeftMoveBetweenMenusAndEscapeLeaves) {
  // View, Right: Modify; Left: View again; Escape ends.
  script.extended(SCAN_RIGHT).extended(SCAN_LEFT).escape();
  mainmenu(3);
  EXPECT_TRUE(script.script_done());
  EXPECT_TRUE(screen_diff(before, snapshot()).empty());

  script.extended(SCAN_RIGHT).idle(2);
  hold_open([] { mainmenu(3); });
  EXPECT_EQ(first_item_under(27), "Memory");
  EXPECT_EQ(S::text_at(29, 4, 4), "pOrt");
  EXPECT_EQ(S::char_at(19, 1), 0xC4) << "the View menu is closed";
}

TEST_F(MenuBarTest, RightFromTheLastMenuOpensFileAndLeftFromFileTheLast) {
  script.extended(SCAN_RIGHT).idle(2);
  hold_open([] { mainmenu(7); });
  EXPECT_EQ(first_item_under(2), "Load  ");
  EXPECT_EQ(S::text_at(4, 4, 4), "eXit");

  display_screen();
  script.extended(SCAN_LEFT).idle(2);
  hold_open([] { mainmenu(1); });
  EXPECT_EQ(S::text_at(57, 2, 5), "Strba");
}

TEST_F(MenuBarTest, ClickingAnotherTitleOpensThatMenuAndEmptyBarReopens) {
  // From the Modify menu a click on "View" opens View; there a click on an
  // empty part of the bar opens View again; Escape ends.
  script.press(20, 0).release(20, 0).idle(2).press(75, 0).release(75, 0).idle(2).escape();
  mainmenu(4);
  EXPECT_TRUE(script.script_done());
  EXPECT_TRUE(screen_diff(before, snapshot()).empty());

  script.press(20, 0).release(20, 0).idle(2);
  hold_open([] { mainmenu(4); });
  EXPECT_EQ(first_item_under(19), "Memory");
  EXPECT_EQ(S::char_at(29, 4), ' ') << "the Modify menu is closed";
}

TEST_F(MenuBarTest, ALeftClickOnATitleOpensItsMenu) {
  // The click that reaches mainmenu(0) is still held.
  // Off the titles nothing opens.
  script.press(72, 0);
  leftb_pressed();
  mainmenu(0);
  EXPECT_TRUE(screen_diff(before, snapshot()).empty());

  script.press(57, 0).release(57, 0).idle(2);
  hold_open([] {
    leftb_pressed();
    mainmenu(0);
  });
  EXPECT_EQ(S::text_at(57, 2, 5), "Strba");
}

TEST_F(MenuBarTest, EachTitleIsItsMenusClickAreaFromFirstToLastLetter) {
  // The first and last letters of each title open its menu, its frame at
  // the title's first column.
  const int ends[][2] = {{2, 5}, {10, 14}, {19, 22}, {27, 32}, {37, 39}, {44, 50}, {55, 69}};
  for (const auto& title : ends) {
    for (int col : title) {
      SCOPED_TRACE(col);
      display_screen();
      script.press(col, 0).release(col, 0).idle(2);
      hold_open([] {
        leftb_pressed();
        mainmenu(0);
      });
      EXPECT_EQ(S::char_at(title[0], 1), 0xDA);
    }
  }
  // The columns beside the titles open nothing.
  display_screen();
  for (int col : {0, 1, 6, 9, 15, 18, 23, 26, 33, 36, 40, 43, 51, 54, 70, 79}) {
    SCOPED_TRACE(col);
    script.press(col, 0);
    leftb_pressed();
    mainmenu(0);
    EXPECT_TRUE(screen_diff(before, snapshot()).empty());
  }
}

// ---- menu bodies ----

class MenuBodyTest : public MenuBarTest {
 protected:
  void load_at(uint16_t pc) {
    current.PC = pc;
    decode_line(pc);
  }
};

TEST_F(MenuBodyTest, PinsDoNothingBeforeALoad) {
  script.key('i');
  mainmenu(7);
  script.key('x');
  mainmenu(7);
  script.key('r');
  mainmenu(7);
  EXPECT_EQ(interrupt_flags.irq, 0);
  EXPECT_EQ(interrupt_flags.xirq, 0);
  EXPECT_EQ(interrupt_flags.reset, 0);
}

TEST_F(MenuBodyTest, PinsRaiseTheirFlagsAndStrbaLatchesPortC) {
  load_at(0xE000);
  script.key('i');
  mainmenu(7);
  EXPECT_EQ(interrupt_flags.irq, 1);
  script.key('x');
  mainmenu(7);
  EXPECT_EQ(interrupt_flags.xirq, 1);
  script.key('r');
  mainmenu(7);
  EXPECT_EQ(interrupt_flags.reset, 1);

  emul_ptr[0x1003] = 0x5A;
  emul_ptr[0x1005] = 0x00;
  screen_view.refresh_reg_window = FALSE;
  script.key('s');
  mainmenu(7);
  EXPECT_EQ(emul_ptr[0x1005], 0x5A);
  EXPECT_EQ(screen_view.refresh_reg_window, TRUE);
}

TEST_F(MenuBodyTest, ModifyPcDecodesTheNewLineAndResetCyclesClearsTheCounters) {
  emul_ptr[0xE010] = 0x01;  // NOP
  load_at(0xE000);
  script.key('p').type("$E010").enter();
  mainmenu(4);
  EXPECT_EQ(current.PC, 0xE010);
  EXPECT_EQ(code_buffer.code_map[code_buffer.code_position], 0xE010);
  EXPECT_STREQ(code_buffer.code_array[code_buffer.code_position], "NOP");

  current.CYCLES = 1234;
  current.us = 617;
  script.key('c');
  mainmenu(4);
  EXPECT_EQ(current.CYCLES, 0u);
  EXPECT_EQ(current.us, 0u);
}

TEST_F(MenuBodyTest, ViewMemoryMovesTheMemoryWindow) {
  script.key('m').type("$C000").enter();
  mainmenu(3);
  EXPECT_EQ(screen_view.mem_view_top, 0xC000);
  EXPECT_TRUE(screen_diff(before, snapshot()).empty());
}

}  // namespace
