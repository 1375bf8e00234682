// The File and Setup menus: the code listing file and its failures, eXit,
// the load entry, the port replacement unit and the configuration choosers.
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

#include "base/session_files.h"
#include "memory/memory.h"
#include "memory/warnings.h"
#include "machine/code_buffer.h"
#include "tui/file_menu.h"
#include "tui/load_dialog.h"
#include "tui/setup_menu.h"
#include "tui/screen_state.h"
#include "tests/support/temp_dir.h"
#include "tests/tui/ui_fixture.h"
#include "machine/colors.h"
#include "tui/main_screen.h"

namespace {

using S = ScriptedBackend;

void set_line(int line, uint16_t address, const char* text) {
  code_buffer.code_map[line] = address;
  std::snprintf(code_buffer.code_array[line], CODE_LINE_SIZE, "%s", text);
}

// Each test runs in a directory of its own, removed afterwards.
class FileMenuTest : public UiTest {
 protected:
  int files_in_dir() {
    int n = 0;
    if (DIR* d = opendir(".")) {
      while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
      closedir(d);
    }
    return n;
  }
  void file_menu() {
    uint8_t direction = 0xEE;
    filemenu(&direction);
    EXPECT_EQ(direction, 0);
  }
  TempDir dir;
};

TEST_F(FileMenuTest, PrintWritesEveryNonEmptyLineInBufferOrder) {
  set_line(0, 0xE000, "LDS #$01FF");
  set_line(1, 0x00AB, "NOP");
  set_line(3, 0x0003, "ADCA #$FF (255)");                      // line 2 stays empty
  set_line(CODE_LINES - 1, 0xFFFF, "1234567890123456789012345678");  // the last line, 28 characters
  code_buffer.code_position = 3;
  {
    std::ofstream old("list.txt");
    old << std::string(500, 'x');  // an older, longer file is replaced
  }
  fill_pattern();
  const ScreenCells before = snapshot();
  script.key('p').type("list.txt").enter();
  file_menu();
  EXPECT_TRUE(script.script_done());
  EXPECT_EQ(TempDir::read_text("list.txt"),
            "$E000 LDS #$01FF\n"
            "$00AB NOP\n"
            "$0003 ADCA #$FF (255)\n"
            "$FFFF 1234567890123456789012345678\n");
  EXPECT_FALSE(events.error_occurred);
  EXPECT_EQ(screen_diff(before, snapshot()), "");  // the menu and the name box are gone
}

// The name box takes names longer than its field, paths included.
TEST_F(FileMenuTest, PrintTakesALongPath) {
  ASSERT_EQ(mkdir("a_directory_with_a_long_name", 0700), 0);
  const std::string path = "a_directory_with_a_long_name/the_code_listing.txt";
  set_line(0, 0xE000, "NOP");
  script.key('p').type(path).enter();
  file_menu();
  EXPECT_TRUE(script.script_done());
  EXPECT_FALSE(events.error_occurred);
  EXPECT_EQ(TempDir::read_text(path.c_str()), "$E000 NOP\n");
}

TEST_F(FileMenuTest, AClearedBufferGivesAnEmptyListing) {
  clear_code_buffer();
  script.key('p').type("empty.lst").enter();
  file_menu();
  std::ifstream in("empty.lst");
  ASSERT_TRUE(in.good());
  EXPECT_EQ(TempDir::read_text("empty.lst"), "");
  EXPECT_FALSE(events.error_occurred);
}

TEST_F(FileMenuTest, EscapeInTheNameBoxWritesNothing) {
  set_line(0, 0xE000, "NOP");
  script.key('p').type("list.txt").escape();
  file_menu();
  EXPECT_TRUE(script.script_done());
  EXPECT_EQ(files_in_dir(), 0);
  EXPECT_FALSE(events.error_occurred);
}

TEST_F(FileMenuTest, AListingThatCannotBeCreatedOrWrittenShowsErrorThree) {
  struct Case {
    const char* name;
    const char* typed;
    const char* error;
  };
  const Case cases[] = {
      {"no such directory", "nodir/x.lst", "ERROR: Unable to open output file"},
      {"empty name", "", "ERROR: Unable to open output file"},
      // Opens, but no byte can be written: the box says so.
      {"full device", "/dev/full", "ERROR: Unable to write file"},
  };
  set_line(0, 0xE000, "LDS #$01FF");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    events.error_occurred = FALSE;
    hold_open([&] {
      script.key('p').type(c.typed).enter();
      file_menu();
    });
    EXPECT_TRUE(events.error_occurred);
    EXPECT_EQ(S::text_at(27, 6, static_cast<int>(std::strlen(c.error))), c.error);
  }
  EXPECT_FALSE(print_code_buffer("/dev/full"));
  EXPECT_FALSE(print_code_buffer("nodir/x.lst"));
  EXPECT_EQ(files_in_dir(), 0);
}

TEST_F(FileMenuTest, TheListingIsNeverWrittenOverTheProgram) {
  // The program loaded by F2, then the listing printed to it by its own
  // name, by "./" and by a link: refused with the box, the program unchanged.
  forget_all_session_files();
  const std::string program = "S1070100010101017B\nS9030100FB\n";
  TempDir::write("prog.s19", program);
  ASSERT_EQ(symlink("prog.s19", "link.s19"), 0);
  script.type("prog.s19").enter().enter();  // the name, then the start PC box's default
  loads19();
  ASSERT_EQ(code_buffer.code_map[code_buffer.code_position], 0x0100);
  for (const char* name : {"prog.s19", "./prog.s19", "link.s19"}) {
    SCOPED_TRACE(name);
    events.error_occurred = FALSE;
    hold_open([&] {
      script.key('p').type(name).enter();
      file_menu();
    });
    EXPECT_TRUE(events.error_occurred);
    EXPECT_EQ(S::text_at(27, 6, 33), "ERROR: Unable to open output file");
    EXPECT_EQ(TempDir::read_text("prog.s19"), program);
    restore_video(25, 65, 5, 14, 0);
  }
  forget_all_session_files();
}

TEST_F(FileMenuTest, ErrorBoxIsAcknowledgedAndTheScreenRestored) {
  set_line(0, 0xE000, "NOP");
  fill_pattern();
  const ScreenCells before = snapshot();
  script.key('p').type("/dev/full").enter().enter();  // the last Enter is the box's OK
  file_menu();
  EXPECT_TRUE(script.script_done());
  EXPECT_TRUE(events.error_occurred);
  EXPECT_EQ(screen_diff(before, snapshot()), "");
}

TEST_F(FileMenuTest, ExitSetsTheQuitFlag) {
  screen_view.quit_flag = 0;
  script.key('x');
  file_menu();
  EXPECT_EQ(screen_view.quit_flag, 1);

  screen_view.quit_flag = 0;
  script.escape();
  file_menu();
  EXPECT_EQ(screen_view.quit_flag, 0);
}

// Load opens the loader's name box; Escape there leaves the marks and the
// listing as they were.
TEST_F(FileMenuTest, LoadOpensTheLoadersNameBox) {
  map_ptr[0xE000].breakpoint = 1;
  set_line(0, 0xE000, "NOP");
  code_buffer.code_position = 0;
  script.key('l');
  hold_open([this] { file_menu(); });
  EXPECT_EQ(S::text_at(12, 7, 15), "Enter filename:");
  script.key('l').escape();
  file_menu();
  EXPECT_TRUE(script.script_done());
  EXPECT_EQ(map_ptr[0xE000].breakpoint, 1);
  EXPECT_EQ(code_buffer.code_position, 0);
  EXPECT_STREQ(code_buffer.code_array[0], "NOP");
}

// ---- Setup menu ----

class SetupMenuTest : public UiTest {
 protected:
  uint8_t setup_menu() {
    uint8_t direction = 0xEE;
    setupmenu(&direction);
    return direction;
  }
};

TEST_F(SetupMenuTest, PruTogglesAndIsMarkedWhileOn) {
  // The menu at (10, 1): item 4 on row 5, its text from column 12.
  simulation.mode = MODE_EXPANDED;
  set_memory_map();
  display_screen();
  refresh_display();
  EXPECT_EQ(S::text_at(57, 17, 9), "XXX XXXXX");  // port B is the external bus

  hold_open([&] { setup_menu(); });
  EXPECT_EQ(S::text_at(12, 5, 16), "  Pru installed ");

  screen_view.refresh_reg_window = FALSE;
  script.key('p');
  EXPECT_EQ(setup_menu(), 0);
  EXPECT_EQ(simulation.port_replacement_unit, 1);
  EXPECT_TRUE(screen_view.refresh_reg_window);
  refresh_display();
  EXPECT_EQ(S::char_at(57, 17), '$');  // the unit gives port B back

  hold_open([&] { setup_menu(); });
  EXPECT_EQ(S::text_at(12, 5, 16), "* Pru installed ");
  EXPECT_EQ(S::text_at(12, 2, 16), "Chip            ");
  EXPECT_EQ(S::text_at(12, 9, 16), "Save settings   ");

  script.key('p');
  setup_menu();
  EXPECT_EQ(simulation.port_replacement_unit, 0);
  hold_open([&] { setup_menu(); });
  EXPECT_EQ(S::text_at(12, 5, 16), "  Pru installed ");
}

TEST_F(SetupMenuTest, ChipModeAndCrystalItemsOpenTheirChoosers) {
  struct Case {
    const char* name;
    const char* keys;  // the Setup item's hot key, then the chooser's
    uint8_t chip, mode, crystal;
  };
  const Case cases[] = {
      {"Chip", "cm", 8, MODE_SINGLE_CHIP, 2},
      {"Mode", "mx", 5, MODE_EXPANDED, 2},
      {"cRystal freq", "r4\r", 5, MODE_SINGLE_CHIP, 1},  // "4" is no hot key: Enter picks
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_simulation_defaults();
    set_memory_map();
    fill_pattern();
    const ScreenCells before = snapshot();
    script.type(c.keys);
    setup_menu();
    EXPECT_TRUE(script.script_done());
    EXPECT_EQ(simulation.chip, c.chip);
    EXPECT_EQ(simulation.mode, c.mode);
    EXPECT_EQ(simulation.crystal_freq, c.crystal);
    EXPECT_EQ(screen_diff(before, snapshot()), "");
  }
  // The map follows a chip chosen through the menu.
  script.type("cm");
  setup_menu();
  EXPECT_EQ(map_bits(0xF800), MAP_RAM2);
}

TEST_F(SetupMenuTest, RightAndLeftLeaveWithTheirDirection) {
  script.extended(SCAN_RIGHT);
  EXPECT_EQ(setup_menu(), 77);
  script.extended(SCAN_LEFT);
  EXPECT_EQ(setup_menu(), 75);
}

}  // namespace
