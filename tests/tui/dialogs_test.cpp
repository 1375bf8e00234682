// The register, memory and configuration dialogs: what each stores, where
// its fields sit, the choosers' marks and hot keys, the memory map that
// follows the chip and mode, and the screen left as it was.
#include "tui/dialogs.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/cpu.h"
#include "memory/memory.h"
#include "memory/warnings.h"
#include "machine/code_buffer.h"
#include "tui/interactive_run.h"
#include "tui/screen_state.h"
#include "tests/tui/ui_fixture.h"
#include "machine/colors.h"
#include "tui/main_screen.h"

namespace {

using S = ScriptedBackend;

// Collects the codes passed to record_warning. It lives outside the fixture because the handler is
// a free function with no object to write to, and SetUp empties it so that no test sees another's
// codes.
std::vector<int> warnings;
void record_warning(int code) { warnings.push_back(code); }

// The registers a dialog may change, compared by name.
struct Regs {
  uint8_t a, b, ccr;
  uint16_t x, y, sp;
};
// The initialiser is positional, so its order must follow the fields of Regs: a, b, ccr, x, y, sp.
Regs regs() { return {current.ACCA.all, current.ACCB.all, current.CCR.all, current.INX, current.INY, current.SP}; }
// Takes the expected registers first and the actual ones second, and returns an empty text when
// all six agree. Each difference adds a line with the actual value on the left: ACCA holding $2C
// where $11 was expected gives "ACCA: $2C != $11".
std::string differences(const Regs& e, const Regs& g) {
  std::string out;
  // Captures out by reference, so each call appends to the text being built. The digits argument
  // is the zero-padded hex width, 2 for byte registers and 4 for word registers.
  auto field = [&](const char* name, unsigned expected, unsigned got, int digits) {
    if (expected == got) return;
    char line[64];
    std::snprintf(line, sizeof line, "%s: $%0*X != $%0*X\n", name, digits, got, digits, expected);
    out += line;
  };
  field("ACCA", e.a, g.a, 2);
  field("ACCB", e.b, g.b, 2);
  field("CCR", e.ccr, g.ccr, 2);
  field("INX", e.x, g.x, 4);
  field("INY", e.y, g.y, 4);
  field("SP", e.sp, g.sp, 4);
  return out;
}

class DialogTest : public UiTest {
 protected:
  // Every register gets its own value, so a dialog that stores into the wrong one, or swaps two,
  // shows up by name. The warning list is emptied before the handler that fills it is installed.
  void SetUp() override {
    UiTest::SetUp();
    warnings.clear();
    set_warning_handler(record_warning);
    current.ACCA.all = 0x11;
    current.ACCB.all = 0x22;
    current.CCR.all = 0x50;
    current.INX = 0x3333;
    current.INY = 0x4444;
    current.SP = 0x5555;
    fill_pattern();
    // Must follow fill_pattern, since this copy is what "screen restored" is measured against.
    // Tests that call fill_pattern again rely on it drawing the same cells.
    before = snapshot();
    // Cleared so that a TRUE seen later can only have been raised after setup.
    screen_view.refresh_reg_window = screen_view.refresh_mem_window = FALSE;
  }
  void TearDown() override { set_warning_handler(nullptr); }

  // Every cell as before, except the field of `width` cells at (col, row).
  void expect_screen_except(int col, int row, int width) {
    // The field's cells are copied from the present screen into the expected one, so they match
    // whatever they hold. Only cells outside the field can produce a difference, and the caller
    // has to check the field itself.
    ScreenCells expected = before;
    const ScreenCells now = snapshot();
    for (int i = 0; i < width; ++i) expected[cell_index(col + i, row)] = now[cell_index(col + i, row)];
    EXPECT_EQ(screen_diff(expected, now), "");
  }
  ScreenCells before;
};

// ---- register dialogs ----

struct RegisterCase {
  const char* name;
  void (*dialog)();
  std::function<void(S&)> keys;
  int col, row, width;   // the field
  // Exactly width characters long, blanks included: 4660 in a field of five cells reads "4660 ".
  const char* shown;     // what the field reads afterwards
  Regs expected;         // from 11 22 50 3333 4444 5555
};

TEST_F(DialogTest, RegisterDialogsStoreTheirFieldOverTheValueTheyReplace) {
  // Values wider than the register lose their high byte: 300 is $012C, so ACCA gets $2C. Input
  // without a $ is decimal, so 4660 becomes $1234. For D the high byte goes to ACCA and the low
  // byte to ACCB. Each expected row also lists the registers that must stay untouched.
  const RegisterCase cases[] = {
      {"ACCA keeps the low byte of 300", modify_accumulators, [](S& s) { s.key('a').type("300").enter(); },
       7, 20, 3, "300", {0x2C, 0x22, 0x50, 0x3333, 0x4444, 0x5555}},
      {"ACCB chosen with Down and Enter", modify_accumulators,
       [](S& s) { s.extended(SCAN_DOWN).enter().type("$7F").enter(); }, 7, 21, 3, "$7F",
       {0x11, 0x7F, 0x50, 0x3333, 0x4444, 0x5555}},
      {"D splits into ACCA and ACCB", modify_accumulators, [](S& s) { s.key('d').type("$12FF").enter(); },
       7, 22, 5, "$12FF", {0x12, 0xFF, 0x50, 0x3333, 0x4444, 0x5555}},
      {"INX in decimal", modify_index, [](S& s) { s.key('x').type("4660").enter(); }, 30, 21, 5, "4660 ",
       {0x11, 0x22, 0x50, 0x1234, 0x4444, 0x5555}},
      {"INY", modify_index, [](S& s) { s.key('y').type("$FFFF").enter(); }, 30, 22, 5, "$FFFF",
       {0x11, 0x22, 0x50, 0x3333, 0xFFFF, 0x5555}},
      {"SP has no chooser", modify_sp, [](S& s) { s.type("$01FF").enter(); }, 5, 18, 5, "$01FF",
       {0x11, 0x22, 0x50, 0x3333, 0x4444, 0x01FF}},
  };
  for (const RegisterCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each expected row assumes these starting values, and the case before has just changed one of
    // them.
    current.ACCA.all = 0x11, current.ACCB.all = 0x22, current.CCR.all = 0x50;
    current.INX = 0x3333, current.INY = 0x4444, current.SP = 0x5555;
    // The previous dialog left its field on the screen, so the pattern is drawn again to make the
    // comparison with the saved cells valid.
    fill_pattern();
    screen_view.refresh_reg_window = FALSE;
    c.keys(script);
    c.dialog();
    // Confirms that the dialog took the whole key sequence; a dialog that closed early would leave
    // keys behind for the next case.
    EXPECT_TRUE(script.script_done());
    EXPECT_EQ(differences(c.expected, regs()), "");
    EXPECT_TRUE(screen_view.refresh_reg_window);
    EXPECT_EQ(S::text_at(c.col, c.row, c.width), c.shown);
    for (int i = 0; i < c.width; ++i)
      EXPECT_EQ(S::attr_at(c.col + i, c.row),
                make_attr(s_colors.edit_value_background, s_colors.edit_value_foreground));
    // Unlike the chooser's box, the edit field stays on the screen after Enter, so it is the one
    // area exempt from the comparison.
    expect_screen_except(c.col, c.row, c.width);
  }
}

TEST_F(DialogTest, EscapeInARegisterChooserChangesNothingAndRestoresTheScreen) {
  // modify_sp is absent because it has no chooser to escape from. The registers need no reset
  // between rounds, since each round must leave them as they were.
  for (void (*dialog)() : {modify_accumulators, modify_index, modify_ccr}) {
    screen_view.refresh_reg_window = FALSE;
    script.escape();
    dialog();
    EXPECT_EQ(differences({0x11, 0x22, 0x50, 0x3333, 0x4444, 0x5555}, regs()), "");
    EXPECT_TRUE(screen_view.refresh_reg_window);
    EXPECT_EQ(screen_diff(before, snapshot()), "");
  }
}

TEST_F(DialogTest, CcrChooserTogglesOneBit) {
  struct Case {
    const char* name;
    std::function<void(S&)> keys;
    uint8_t ccr;  // from $50: X and I set
  };
  // Two of the cases hold this helper by reference, so it has to be declared before the table and
  // live as long as it.
  auto downs = [](S& s, int n) {
    for (int i = 0; i < n; ++i) s.extended(SCAN_DOWN);
  };
  // The items run S, X, H, I, N, Z, V, C, from bit 7 down to bit 0. Toggling flips one bit of $50:
  // H ($20) gives $70, and I ($10), already set, gives $40. Five Downs from S reach Z and one Up
  // reaches N ($08), giving $58. Nine Downs are more than the list has steps, so the bar rests on
  // C ($01), giving $51.
  const Case cases[] = {
      {"h chooses H", [](S& s) { s.key('h'); }, 0x70},
      {"s chooses S", [](S& s) { s.key('s'); }, 0xD0},
      {"i clears I", [](S& s) { s.key('i'); }, 0x40},
      {"Enter on the first item is S", [](S& s) { s.enter(); }, 0xD0},
      // From Z, a capital H is the Up arrow: N is toggled, not H.
      {"capital H moves up", [&](S& s) { downs(s, 5); s.key('H').enter(); }, 0x58},
      {"Down stops at C", [&](S& s) { downs(s, 9); s.enter(); }, 0x51},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Toggles would otherwise add up from case to case, while every expected value is worked out
    // from $50.
    current.CCR.all = 0x50;
    c.keys(script);
    modify_ccr();
    EXPECT_TRUE(script.script_done());
    EXPECT_EQ(current.CCR.all, c.ccr);
    EXPECT_EQ(screen_diff(before, snapshot()), "");
  }
}

// ---- memory dialog ----

TEST_F(DialogTest, MemoryDialogWritesAnyAddressWithoutSideEffects) {
  struct Case {
    const char* name;
    const char* address;
    const char* value;
    uint16_t at;
    // The byte planted at the address before the dialog runs. The plain name before further down
    // is the fixture's saved screen, not this field.
    uint8_t before, stored;
  };
  // 65534 is $FFFE, the decimal form of the reset vector's address, and 300 keeps only $2C. The
  // dialog writes the memory image itself, so neither ROM nor an unmapped address refuses the
  // byte.
  const Case cases[] = {
      {"ROM", "$E000", "$A5", 0xE000, 0x00, 0xA5},
      {"vector area", "65534", "$E0", 0xFFFE, 0x12, 0xE0},
      // TFLG1 clears the flags written as ones on the data path; here the
      // byte is stored as typed.
      {"TFLG1", "$1023", "$C0", 0x1023, 0xC0, 0xC0},
      {"unmapped memory keeps the low byte", "$4000", "300", 0x4000, 0x00, 0x2C},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    emul_ptr[c.at] = c.before;
    screen_view.refresh_reg_window = screen_view.refresh_mem_window = FALSE;
    // Both answers are queued up front: the first Enter ends the location field, the second ends
    // the value field and closes the box.
    script.type(c.address).enter().type(c.value).enter();
    modify_memory();
    EXPECT_TRUE(script.script_done());
    EXPECT_EQ(emul_ptr[c.at], c.stored);
    EXPECT_TRUE(screen_view.refresh_reg_window);
    EXPECT_TRUE(screen_view.refresh_mem_window);
    EXPECT_EQ(screen_diff(before, snapshot()), "");
  }
  // Checked once after the loop, because the list keeps growing over the cases: a warning from any
  // one of them fails here.
  EXPECT_TRUE(warnings.empty());
  EXPECT_FALSE(events.error_occurred);
}

TEST_F(DialogTest, MemoryDialogAsksForTheLocationThenTheValueInItsBox) {
  // No Enter is typed, so the box is held with a half-filled field that can be inspected.
  hold_open([&] {
    script.type("$E0");
    modify_memory();
  });
  EXPECT_EQ(S::char_at(10, 5), 0xDA);
  EXPECT_EQ(S::char_at(37, 9), 0xD9);
  EXPECT_EQ(S::attr_at(10, 5), make_attr(s_colors.menu_background, s_colors.window_border));
  // The prompt takes 16 cells from column 12, so the five-cell field covers columns 28 to 32 and
  // column 33 is box background again.
  EXPECT_EQ(S::text_at(12, 7, 21), "Enter location: $E0  ");
  EXPECT_EQ(S::attr_at(12, 7), make_attr(s_colors.menu_background, s_colors.window_text_highlight));
  EXPECT_EQ(S::attr_at(28, 7), make_attr(s_colors.edit_value_background, s_colors.edit_value_foreground));
  EXPECT_EQ(S::attr_at(32, 7), make_attr(s_colors.edit_value_background, s_colors.edit_value_foreground));
  EXPECT_EQ(S::attr_at(33, 7), make_attr(s_colors.menu_background, 0));

  hold_open([&] {
    script.type("$E000").enter().type("$A");
    modify_memory();
  });
  // The location prompt and its field are gone.
  EXPECT_EQ(S::text_at(12, 7, 21), "Enter value: $A      ");
  // This prompt is 13 cells long, so its three-cell field covers columns 25 to 27. The 21
  // characters compared above reach column 32, the end of the old location field, which proves
  // that it was blanked.
  EXPECT_EQ(S::attr_at(24, 7), make_attr(s_colors.menu_background, s_colors.window_text_highlight));
  EXPECT_EQ(S::attr_at(25, 7), make_attr(s_colors.edit_value_background, s_colors.edit_value_foreground));
  EXPECT_EQ(S::attr_at(27, 7), make_attr(s_colors.edit_value_background, s_colors.edit_value_foreground));
  EXPECT_EQ(S::bg_at(28, 7), s_colors.menu_background);
}

// Escape in the location field closes the box; Escape in the value field
// writes nothing: ROM keeps its byte.
TEST_F(DialogTest, EscapeInTheMemoryDialogWritesNothing) {
  struct Case {
    const char* name;
    std::function<void(S&)> keys;
  };
  const Case cases[] = {
      {"location", [](S& s) { s.type("$E0").escape(); }},
      {"empty location", [](S& s) { s.escape(); }},
      {"value", [](S& s) { s.type("$E000").enter().type("$A5").escape(); }},
      {"empty value", [](S& s) { s.type("$E000").enter().escape(); }},
  };
  // Both bytes are non-zero and differ from the typed $A5, so a stray write of that value, or of 0
  // from an empty field, would change the image. Address 0 is included because an empty location
  // could be taken for it.
  emul_ptr[0xE000] = 0x86;
  emul_ptr[0x0000] = 0x11;
  // Copied after the two bytes are planted; all 64 KB are compared, so a write to any address is
  // caught.
  const std::vector<uint8_t> image(emul_ptr, emul_ptr + 0x10000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.keys(script);
    modify_memory();
    EXPECT_TRUE(script.script_done());
    EXPECT_TRUE(std::vector<uint8_t>(emul_ptr, emul_ptr + 0x10000) == image);
    EXPECT_EQ(screen_diff(before, snapshot()), "");
  }
}

// Once the location is given, the box shows the byte it holds above the
// value prompt.
TEST_F(DialogTest, MemoryDialogShowsTheByteAtTheLocation) {
  struct Case {
    const char* typed;
    uint16_t at;
    uint8_t held;
    const char* shown;
  };
  // Every text is padded to 17 characters, the length of the longest form, so the comparison also
  // covers the cells after a short value such as (0).
  const Case cases[] = {
      {"$E000", 0xE000, 0x86, "$E000 = $86 (134)"},
      {"0", 0x0000, 0x00, "$0000 = $00 (0)  "},
      {"65535", 0xFFFF, 0xFF, "$FFFF = $FF (255)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    emul_ptr[c.at] = c.held;
    script.type(c.typed).enter();
    hold_open(modify_memory);
    EXPECT_EQ(S::text_at(12, 6, 17), c.shown);
    EXPECT_EQ(S::attr_at(12, 6), make_attr(s_colors.menu_background, s_colors.window_text_highlight));
    EXPECT_EQ(S::text_at(12, 7, 13), "Enter value: ");
    // The held dialog never closed its own box, so the area under it is put back here before the
    // next case opens another.
    restore_video(10, 39, 5, 11, 1);
  }
}

TEST_F(DialogTest, RegistersWindowShowsAPortByteChangedByTheMemoryDialog) {
  emul_ptr[0x1008] = 0x00;
  // Replaces the test pattern with the real main screen, so that the registers window exists for
  // refresh_display to fill.
  display_screen();
  screen_view.refresh_reg_window = TRUE;
  refresh_display();
  ASSERT_EQ(S::text_at(57, 20, 8), "$00 (0) ");
  script.type("$1008").enter().type("$3C").enter();  // PORTD
  modify_memory();
  // The test does not raise refresh_reg_window this time: the new value can appear only because
  // the dialog raised it. $3C is 60.
  refresh_display();
  EXPECT_EQ(S::text_at(57, 20, 8), "$3C (60)");
}

// ---- configuration choosers ----

struct MarkCase {
  const char* name;
  void (*dialog)();
  // Points at the live setting, which the test overwrites with value before opening the dialog and
  // reads again afterwards.
  uint8_t* field;
  uint8_t value;
  std::vector<std::string> items;  // as shown, marks included
};

TEST_F(DialogTest, ChoosersMarkOnlyTheCurrentChoice) {
  // Choices are numbered from 1 in list order, so chip 5 puts the star on the fifth item. Crystal
  // 3 matches no item and therefore leaves both unmarked.
  const MarkCase cases[] = {
      {"chip 5", chip_select, &simulation.chip, 5,
       {"  MC68HC11E0", "  MC68HC11E1", "  MC68HC11E8", "  MC68HC11E9", "* MC68HC711E9", "  MC68HC11E20",
        "  MC68HC711E20", "  MC68HC811E2"}},
      {"chip 1", chip_select, &simulation.chip, 1,
       {"* MC68HC11E0", "  MC68HC11E1", "  MC68HC11E8", "  MC68HC11E9", "  MC68HC711E9", "  MC68HC11E20",
        "  MC68HC711E20", "  MC68HC811E2"}},
      {"expanded", mode_select, &simulation.mode, 3, {"  SINGLE CHIP", "  BOOT STRAP", "* EXPANDED"}},
      {"4 MHz", clock_select, &simulation.crystal_freq, 1, {"* 4 MHz", "  8 MHz"}},
      {"crystal 3 is not offered", clock_select, &simulation.crystal_freq, 3, {"  4 MHz", "  8 MHz"}},
  };
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.name);
    *c.field = c.value;
    hold_open(c.dialog);
    // The frame's corner at (10, 5); item k on row 6 + k from column 12.
    EXPECT_EQ(S::char_at(10, 5), 0xDA);
    // The selection bar opens on the first item, not on the marked one: with chip 5 the star is on
    // row 10 while the bar is on row 6.
    for (std::size_t k = 0; k < c.items.size(); ++k) {
      const int row = 6 + static_cast<int>(k);
      EXPECT_EQ(S::text_at(12, row, static_cast<int>(c.items[k].size())), c.items[k]) << k;
      // No letter stands out: every character in the item colour.
      const int background = k == 0 ? s_colors.menu_select : s_colors.menu_background;
      for (std::size_t i = 0; i < c.items[k].size(); ++i)
        ASSERT_EQ(S::attr_at(12 + static_cast<int>(i), row), make_attr(background, s_colors.menu_text))
            << k << " " << i;
    }
    // Opening the chooser must not store anything, not even to replace a value that it does not
    // offer.
    EXPECT_EQ(*c.field, c.value);
  }
}

// In contrast to the configuration choosers, one letter here has its own colour. For "accA",
// starting at column 12, that is the A in column 15, on the selected row and on the unselected one
// below it.
TEST_F(DialogTest, RegisterChoosersHighlightTheirHotKeys) {
  hold_open(modify_accumulators);
  EXPECT_EQ(S::text_at(12, 11, 4), "accA");
  EXPECT_EQ(S::attr_at(12, 11), make_attr(s_colors.menu_select, s_colors.menu_text));
  EXPECT_EQ(S::attr_at(15, 11), make_attr(s_colors.menu_select, s_colors.menu_highlight));
  EXPECT_EQ(S::attr_at(15, 12), make_attr(s_colors.menu_background, s_colors.menu_highlight));
}

TEST_F(DialogTest, ChipChooserPicksAndTheMapFollows) {
  // The marks sit on addresses that have no memory under the new chip, the hardest place for them
  // to survive the rebuilding of the map.
  map_ptr[0xE000].breakpoint = 1;
  map_ptr[0x0100].watchpoint = 1;
  emul_ptr[0xF800] = 0x42;
  script.key('m');  // every item has a capital M: the last one wins
  chip_select();
  EXPECT_EQ(simulation.chip, 8);
  // MC68HC811E2 in single-chip mode: 256 bytes of RAM and EEPROM from $F800.
  EXPECT_EQ(map_bits(0x00FF), MAP_RAM1);
  // In these maps MAP_RAM1 alone means RAM, MAP_RAM2 alone EEPROM, both together ROM or EPROM, and
  // neither an empty address. The mask keeps the watchpoint planted here out of the comparison.
  // $0100 is the first address past the 256 bytes of RAM.
  EXPECT_EQ(map_bits(0x0100) & (MAP_RAM1 | MAP_RAM2), 0);
  EXPECT_EQ(map_bits(0xF800), MAP_RAM2);
  EXPECT_EQ(map_bits(0xE000) & (MAP_RAM1 | MAP_RAM2), 0);  // the E9's ROM is gone
  EXPECT_EQ(map_bits(0xFFC0), MAP_RAM1 | MAP_RAM2);
  // Marks and memory stay.
  EXPECT_EQ(map_ptr[0xE000].breakpoint, 1);
  EXPECT_EQ(map_ptr[0x0100].watchpoint, 1);
  EXPECT_EQ(emul_ptr[0xF800], 0x42);
  EXPECT_EQ(screen_diff(before, snapshot()), "");
}

TEST_F(DialogTest, ModeChooserPicksBootstrapWithS) {
  screen_view.refresh_reg_window = FALSE;
  script.key('s');  // both SINGLE CHIP and BOOT STRAP have an S: the last one wins
  mode_select();
  EXPECT_EQ(simulation.mode, MODE_BOOTSTRAP);
  // The checks take both ends of the bootstrap area, $BF00 and $BFFF, and the address just below
  // it, so a range that is off by one fails.
  EXPECT_EQ(map_bits(0xBF00), MAP_RAM1 | MAP_RAM2);
  EXPECT_EQ(map_bits(0xBFFF), MAP_RAM1 | MAP_RAM2);
  EXPECT_EQ(map_bits(0xBEFF) & (MAP_RAM1 | MAP_RAM2), 0);
  EXPECT_TRUE(screen_view.refresh_reg_window);
  EXPECT_EQ(screen_diff(before, snapshot()), "");
}

TEST_F(DialogTest, EscapeKeepsTheChipAndModeButStillRebuildsTheMap) {
  for (void (*dialog)() : {chip_select, mode_select}) {
    // A map that does not match chip 5 in single-chip mode.
    map_ptr[0x0300].ram1 = 1;
    // Together with the bit set at $0300 this makes the map wrong in both directions: memory where
    // there is none, and ROM with half its marking missing.
    map_ptr[0xE000].ram2 = 0;
    map_ptr[0xE000].breakpoint = 1;
    screen_view.refresh_reg_window = FALSE;
    script.escape();
    dialog();
    EXPECT_EQ(simulation.chip, 5);
    EXPECT_EQ(simulation.mode, MODE_SINGLE_CHIP);
    EXPECT_EQ(map_bits(0x0300), 0);
    // Compared without a mask, to show that the rebuild restores the memory bits and keeps the
    // breakpoint in the same entry.
    EXPECT_EQ(map_bits(0xE000), MAP_RAM1 | MAP_RAM2 | MAP_BREAKPOINT);
    EXPECT_EQ(screen_diff(before, snapshot()), "");
  }
  // The flag is cleared at the start of each round, so what is seen here comes from the last
  // dialog in the list. Keep mode_select last.
  EXPECT_TRUE(screen_view.refresh_reg_window);  // mode_select refreshes the port lines either way
}

TEST_F(DialogTest, ExpandedModeMakesALabProgramAt2000Runnable) {
  struct Case {
    const char* name;
    // Each letter occurs in one item only: x in EXPANDED, g in SINGLE CHIP. An s would pick BOOT
    // STRAP, the last item containing it.
    char key;  // in the mode chooser
    uint8_t mode;
    std::vector<int> warnings;
    uint8_t acca, at_2011, at_0000;
  };
  // The eight warnings add up as two for listing LDAA, two for executing it, two for listing STAA
  // and two for executing that. Listing the line at $2006 adds none.
  const Case cases[] = {
      {"expanded", 'x', MODE_EXPANDED, {}, 0x5A, 0x5A, 0xAB},
      // Nothing is at $2000 on the chip alone: each address byte that the
      // listing and the execution read there gives 0 with warning 1 (two
      // per instruction each time), so LDAA loads from $0000 and STAA
      // stores there, and $2010 and $2011 are never reached.
      {"single chip", 'g', MODE_SINGLE_CHIP, std::vector<int>(8, 1), 0xAB, 0x77, 0xAB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    warnings.clear();
    // Starts from a mode other than the wanted one, so the chooser has to make the change.
    // Assigning the mode does not touch the map, hence the call that follows.
    simulation.mode = c.mode == MODE_EXPANDED ? MODE_SINGLE_CHIP : MODE_EXPANDED;
    set_memory_map();
    script.key(static_cast<uint8_t>(c.key));
    mode_select();
    ASSERT_EQ(simulation.mode, c.mode);
    // LDAA $2010; STAA $2011
    const uint8_t program[] = {0xB6, 0x20, 0x10, 0xB7, 0x20, 0x11};
    // Written straight into the image, so the program is present in both cases and only the map
    // decides whether its address bytes can be read.
    for (int i = 0; i < 6; ++i) emul_ptr[0x2000 + i] = program[i];
    emul_ptr[0x2010] = 0x5A;
    emul_ptr[0x2011] = 0x77;
    emul_ptr[0x0000] = 0xAB;
    // Three different values tell the outcomes apart: $5A was loaded from $2010, $AB from $0000,
    // and $EE would mean that nothing was loaded.
    current.ACCA.all = 0xEE;
    current.PC = 0x2000;
    clear_code_buffer();
    decode_line(current.PC);
    execute_line();
    execute_line();
    // Two instructions of three bytes each lead to $2006 in both modes, since a failed address
    // read does not change an instruction's length.
    EXPECT_EQ(current.PC, 0x2006);
    EXPECT_EQ(current.ACCA.all, c.acca);
    EXPECT_EQ(emul_ptr[0x2011], c.at_2011);
    EXPECT_EQ(emul_ptr[0x0000], c.at_0000);
    EXPECT_EQ(warnings, c.warnings);
  }
}

TEST_F(DialogTest, ClockChooserSetsTheCrystalForTheNextInstruction) {
  script.enter();  // the first item: 4 MHz
  clock_select();
  EXPECT_EQ(simulation.crystal_freq, 1);
  EXPECT_EQ(screen_diff(before, snapshot()), "");

  emul_ptr[0x0000] = 0x01;  // NOP, 2 cycles
  current.PC = 0x0000;
  decode_line(current.PC);
  execute_line();
  EXPECT_EQ(current.CYCLES, 2u);
  // The processor's E clock is a quarter of the crystal: 4 MHz gives 1 MHz, so the two cycles of
  // NOP take two microseconds.
  EXPECT_EQ(current.us, 2u);  // one microsecond a cycle at 4 MHz

  script.extended(SCAN_DOWN).enter();
  clock_select();
  EXPECT_EQ(simulation.crystal_freq, 2);
  // The setting is now the second item while the bar opens on the first, so an Escape that stored
  // the bar's item would turn the 2 into 1.
  script.escape();
  clock_select();
  EXPECT_EQ(simulation.crystal_freq, 2);
}

}  // namespace
