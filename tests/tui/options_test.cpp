// The Options menu: the watch and breakpoint files, the memory and code
// window switches, and its file name box and error box.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/cpu.h"
#include "memory/memory.h"
#include "machine/code_buffer.h"
#include "machine/mark_lists.h"
#include "tui/options_menu.h"
#include "tui/interactive_run.h"
#include "machine/settings_file.h"
#include "machine/sim_flags.h"
#include "tui/screen_state.h"
#include "tests/support/recording_backend.h"
#include "tests/tui/screen_test.h"
#include "tests/support/temp_dir.h"
#include "machine/colors.h"
#include "term/console.h"

namespace {

std::vector<int> marked(bool watch) {
  std::vector<int> out;
  for (int a = 0; a < 0x10000; ++a)
    if (watch ? map_ptr[a].watchpoint : map_ptr[a].breakpoint) out.push_back(a);
  return out;
}

class MarkFileTest : public ScreenTest {
 protected:
  TempDir dir;
};

TEST_F(MarkFileTest, SavedListsAreAscendingLowerCaseHexWithoutLeadingZeros) {
  map_ptr[0xE000].breakpoint = 1;
  map_ptr[0x0000].breakpoint = 1;
  map_ptr[0x00FF].breakpoint = 1;
  map_ptr[0xFFFF].breakpoint = 1;
  map_ptr[0x1234].watchpoint = 1;  // the other kind stays out
  ASSERT_TRUE(save_mark_file("bp.txt", MAP_BREAKPOINT));
  EXPECT_EQ(TempDir::read_text("bp.txt"), "0\nff\ne000\nffff\n");
  ASSERT_TRUE(save_mark_file("w.txt", MAP_WATCHPOINT));
  EXPECT_EQ(TempDir::read_text("w.txt"), "1234\n");

  map_ptr[0x1234].watchpoint = 0;
  bool exists = false;
  ASSERT_TRUE(save_mark_file("none.txt", MAP_WATCHPOINT));
  EXPECT_TRUE(TempDir::read("none.txt", &exists).empty());
  EXPECT_TRUE(exists) << "no watches: an empty file";
}

TEST_F(MarkFileTest, LoadedListReplacesEveryMarkOfItsKind) {
  TempDir::write("w.txt",
                 "E000\n"       // upper case
                 "e000\n"       // the same address
                 "zz\n"         // no number: skipped
                 "  1f  rest\n" // leading blanks; text after the number
                 "\n"           // blank: skipped
                 "12345\n"      // the low 16 bits
                 "-5\n"         // no digit at the start: skipped
                 "0\n"
                 "c00");        // no line break at the end
  map_ptr[0x0040].watchpoint = 1;   // replaced
  map_ptr[0x0041].breakpoint = 1;   // another kind: kept
  ASSERT_TRUE(load_mark_file("w.txt", MAP_WATCHPOINT));
  EXPECT_EQ(marked(true), (std::vector<int>{0x0000, 0x001F, 0x0C00, 0x2345, 0xE000}));
  EXPECT_EQ(marked(false), (std::vector<int>{0x0041}));

  // Saved again, the file holds the list in its own form.
  ASSERT_TRUE(save_mark_file("again.txt", MAP_WATCHPOINT));
  EXPECT_EQ(TempDir::read_text("again.txt"), "0\n1f\nc00\n2345\ne000\n");

  TempDir::write("empty.txt", "");
  ASSERT_TRUE(load_mark_file("empty.txt", MAP_WATCHPOINT));
  EXPECT_TRUE(marked(true).empty());
  EXPECT_EQ(marked(false), (std::vector<int>{0x0041}));
}

// A long line is one line: what follows its first 99 characters is not read
// as a line of its own.
TEST_F(MarkFileTest, TheRestOfALongLineIsNoAddress) {
  TempDir::write("b.txt", "zz" + std::string(120, ' ') + "e000\n100\n");
  ASSERT_TRUE(load_mark_file("b.txt", MAP_BREAKPOINT));
  EXPECT_EQ(marked(false), (std::vector<int>{0x0100}));
}

// A NUL byte ends a line's text, not the line: the line after it is read.
TEST_F(MarkFileTest, ANulByteDoesNotSwallowTheNextLine) {
  const char text[] = "e000\0junk\nf000\n\0\n100";
  TempDir::write("b.txt", std::string(text, sizeof text - 1));
  ASSERT_TRUE(load_mark_file("b.txt", MAP_BREAKPOINT));
  EXPECT_EQ(marked(false), (std::vector<int>{0x0100, 0xE000, 0xF000}));
}

TEST_F(MarkFileTest, AFileThatCannotBeOpenedChangesNoMark) {
  ASSERT_EQ(mkdir("adir", 0755), 0);
  map_ptr[0x0040].watchpoint = 1;
  for (const char* name : {"absent.txt", "adir", ""}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(load_mark_file(name, MAP_WATCHPOINT));
    EXPECT_EQ(marked(true), (std::vector<int>{0x0040}));
  }
  EXPECT_FALSE(save_mark_file("nodir/w.txt", MAP_WATCHPOINT));
  EXPECT_FALSE(save_mark_file("adir", MAP_WATCHPOINT));
  EXPECT_FALSE(save_mark_file("", MAP_WATCHPOINT));
}

// ---- the menu ----

// Options opens at (44, 1): item k (from 0) is on row k + 2, its text from
// column 46.
constexpr int ITEM_COL = 50;
int item_row(int item) { return item + 1; }  // item numbers from 1

class OptionMenuTest : public ScreenTest {
 protected:
  // A click held for a few polls, so that the menu sees it whichever of
  // its reads meets the press.
  void choose(int item) { choose_on(script, item); }
  static void choose_on(RecordingBackend& on, int item) {
    on.idle(1).press(ITEM_COL, item_row(item)).idle(3).release(ITEM_COL, item_row(item)).idle(1);
  }
  void run_menu() {
    uint8_t direction = 99;
    optionmenu(&direction);
    EXPECT_EQ(direction, 0);
  }
  TempDir dir;
  RecordingBackend script;
};

TEST_F(OptionMenuTest, SaveAndLoadWatchesAndBreakpointsThroughTheNameBox) {
  map_ptr[0xE000].watchpoint = 1;
  map_ptr[0x0000].breakpoint = 1;
  choose(7);
  script.idle(2).type("w.txt").enter();  // the box waits for the name a while
  run_menu();
  choose(8);
  script.type("b.txt").enter();
  run_menu();
  EXPECT_TRUE(script.script_done());
  EXPECT_EQ(TempDir::read_text("w.txt"), "e000\n");
  EXPECT_EQ(TempDir::read_text("b.txt"), "0\n");

  // The name box of this menu is framed in the input text colour.
  const std::vector<Cell> box = script.first_showing("Enter filename:");
  ASSERT_FALSE(box.empty());
  EXPECT_EQ(box[5 * SCREEN_COLS + 44].ch, 0xBF);
  EXPECT_EQ(box[5 * SCREEN_COLS + 44].attr,
            make_attr(s_colors.menu_background, s_colors.edit_value_foreground));

  TempDir::write("w2.txt", "40\n41\n");
  TempDir::write("b2.txt", "f800\n");
  screen_view.refresh_mem_window = screen_view.refresh_code_window = FALSE;
  choose(11);
  script.type("w2.txt").enter();
  run_menu();
  EXPECT_TRUE(screen_view.refresh_mem_window);
  choose(12);
  script.type("b2.txt").enter();
  run_menu();
  EXPECT_TRUE(screen_view.refresh_code_window);
  EXPECT_EQ(marked(true), (std::vector<int>{0x40, 0x41}));
  EXPECT_EQ(marked(false), (std::vector<int>{0xF800}));
}

// The name box takes names longer than its field, paths included.
TEST_F(OptionMenuTest, ALongPathSavesAndLoadsTheWatches) {
  ASSERT_EQ(mkdir("a_directory_with_a_long_name", 0700), 0);
  const std::string path = "a_directory_with_a_long_name/the_watches_of_the_program.txt";
  map_ptr[0xE000].watchpoint = 1;
  choose(7);
  script.idle(2).type(path).enter();
  run_menu();
  EXPECT_EQ(TempDir::read_text(path.c_str()), "e000\n");
  map_ptr[0xE000].watchpoint = 0;
  choose(11);
  script.idle(2).type(path).enter();
  run_menu();
  EXPECT_TRUE(script.script_done());
  EXPECT_FALSE(script.showed("ERROR"));
  EXPECT_EQ(marked(true), (std::vector<int>{0xE000}));
}

TEST_F(OptionMenuTest, ASaveThatCannotBeWrittenSaysSoInTheWriteBox) {
  // save ports, save watches, save breakpoints onto a full disk.
  map_ptr[0x0040].watchpoint = 1;
  map_ptr[0xE000].breakpoint = 1;
  for (int item : {6, 7, 8}) {
    SCOPED_TRACE(item);
    RecordingBackend full;
    choose_on(full, item);
    full.idle(2).type("/dev/full").enter().idle(2).enter();  // the last Enter: the box's OK
    run_menu();
    EXPECT_TRUE(full.script_done());
    EXPECT_TRUE(full.showed("ERROR: Unable to write file"));
    EXPECT_TRUE(full.showed("No space left on device"));
  }
  EXPECT_EQ(marked(true), (std::vector<int>{0x0040}));
}

TEST_F(OptionMenuTest, LoadedPortLinksAreShownInTheRegisterWindow) {
  choose(6);
  script.idle(2).type("ports.set").enter();
  run_menu();
  ASSERT_EQ(TempDir::read_text("ports.set").size(), 430u) << "the set was saved";
  screen_view.refresh_reg_window = FALSE;
  choose(10);
  script.idle(2).type("ports.set").enter();
  run_menu();
  EXPECT_TRUE(script.script_done());
  EXPECT_TRUE(screen_view.refresh_reg_window);
}

TEST_F(OptionMenuTest, FilesThatCannotBeOpenedShowErrorOne) {
  map_ptr[0x0040].watchpoint = 1;
  map_ptr[0x0041].breakpoint = 1;
  for (int item : {6, 7, 8, 10, 11, 12}) {
    SCOPED_TRACE(item);
    script.screens.clear();
    choose(item);
    script.type(item < 10 ? "nodir/x" : "absent").enter().idle(1).enter();
    run_menu();
    EXPECT_TRUE(script.script_done());
    EXPECT_TRUE(script.showed("ERROR: Unable to open file"));
    EXPECT_EQ(marked(true), (std::vector<int>{0x0040}));
    EXPECT_EQ(marked(false), (std::vector<int>{0x0041}));
  }
}

TEST_F(OptionMenuTest, EscapeInTheNameBoxDoesNothing) {
  map_ptr[0x0040].watchpoint = 1;
  for (int item : {6, 7, 8, 10, 11, 12}) {
    SCOPED_TRACE(item);
    script.screens.clear();
    choose(item);
    script.type("w.txt").escape();
    run_menu();
    EXPECT_FALSE(script.showed("ERROR"));
    bool exists = true;
    TempDir::read("w.txt", &exists);
    EXPECT_FALSE(exists);
    EXPECT_EQ(marked(true), (std::vector<int>{0x0040}));
  }
}

TEST_F(OptionMenuTest, ColorsOpensTheColourDialog) {
  script.idle(1).key('c').idle(2).type("5").enter();
  run_menu();
  EXPECT_TRUE(script.showed("1> Menu/Window background"));
  EXPECT_EQ(s_colors.editor_background, 2);
  EXPECT_EQ(TempDir::read(SETTINGS_FILE).at(4), 2);
}

TEST_F(OptionMenuTest, ToggleMemoryWatchesByItsHotKey) {
  screen_view.refresh_mem_window = FALSE;
  script.idle(1).key('t');
  run_menu();
  EXPECT_EQ(sim_flags.memory_watches, 1);
  EXPECT_TRUE(screen_view.refresh_mem_window);
  script.idle(1).key('T');
  run_menu();
  EXPECT_EQ(sim_flags.memory_watches, 0);
  EXPECT_EQ(sim_flags.all, SIM_FLAGS_DEFAULT) << "no other flag moves";
}

TEST_F(OptionMenuTest, ToggleCodeDisplayBeforeALoadOnlyChangesTheMethod) {
  screen_view.refresh_code_window = FALSE;
  script.idle(1).key('o');
  run_menu();
  EXPECT_EQ(sim_flags.code_method, 0);
  EXPECT_EQ(code_buffer.code_position, -1);
  EXPECT_EQ(code_buffer.code_top, 0);
  for (int i = 0; i < CODE_LINES; ++i) {
    ASSERT_EQ(code_buffer.code_map[i], 0xFFFF) << i;
    ASSERT_EQ(code_buffer.code_array[i][0], '\0') << i;
  }
  EXPECT_TRUE(screen_view.refresh_code_window);
}

TEST_F(OptionMenuTest, ToggleCodeDisplayStartsTheOtherMethodAtThePc) {
  for (int i = 0; i < 16; ++i) emul_ptr[0x0100 + i] = 0x01;  // NOP
  clear_code_buffer();
  current.PC = 0x0100;
  decode_line(current.PC);
  for (int i = 0; i < 5; ++i) execute_line();  // a listing of $0100 to $0105
  ASSERT_EQ(code_buffer.code_position, 5);
  code_buffer.code_top = 3;

  // Trace: the new trace's first line is line 10.
  toggle_code_display();
  EXPECT_EQ(sim_flags.code_method, 0);
  EXPECT_EQ(code_buffer.code_position, 10);
  EXPECT_EQ(code_buffer.code_map[10], 0x0105);
  EXPECT_STREQ(code_buffer.code_array[10], "NOP");
  for (int i = 0; i < CODE_LINES; ++i)
    if (i != 10) {
      ASSERT_EQ(code_buffer.code_map[i], 0xFFFF) << i;
    }

  // And back to the listing: one line, at the top.
  script.idle(1).key('o');
  run_menu();
  EXPECT_EQ(sim_flags.code_method, 1);
  EXPECT_EQ(code_buffer.code_position, 0);
  EXPECT_EQ(code_buffer.code_top, 0);
  EXPECT_EQ(code_buffer.code_map[0], 0x0105);
  EXPECT_EQ(code_buffer.code_map[1], 0xFFFF);
  EXPECT_EQ(code_buffer.code_map[10], 0xFFFF);
}

}  // namespace
