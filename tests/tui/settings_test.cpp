// The settings file ZORBU.CFG, "Save settings" and the memory load file.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/cpu.h"
#include "memory/memory.h"
#include "memory/warnings.h"
#include "periph/timer.h"
#include "machine/code_buffer.h"
#include "machine/s19_loader.h"
#include "tui/interactive_run.h"
#include "machine/settings_file.h"
#include "tui/setup_menu.h"
#include "machine/sim_flags.h"
#include "machine/startup.h"
#include "tui/screen_state.h"
#include "tests/support/recording_backend.h"
#include "tests/tui/screen_test.h"
#include "tests/support/temp_dir.h"
#include "machine/colors.h"
#include "term/console.h"
#include "tui/main_screen.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The settings of a first start, in file order: the 24 colours, chip 5
// (MC68HC711E9), single-chip mode, listing after loads, 8 MHz, no port
// replacement unit, and stop on error, interrupt and watch change with the
// listing method ($27).
const Bytes default_file = {7,  0,  4, 2, 1, 15, 2, 14, 0,  4,  15, 2, 15, 4, 2,
                            15, 0, 14, 4, 14, 14, 4, 14, 4, 5, 1,  1, 2,  0, 0x27};

// The bytes the program holds now, read field by field.
Bytes held_settings() {
  const SCREEN_COLORS& c = s_colors;
  return {c.menu_background, c.menu_text, c.menu_highlight, c.menu_select, c.editor_background,
          c.editor_border, c.button_background, c.button_text, c.window_text_default,
          c.window_text_highlight, c.window_border, c.register_labels, c.register_values,
          c.register_port_links, c.memory_labels, c.memory_values, c.scroll_background,
          c.scroll_buttons, c.edit_value_background, c.edit_value_foreground, c.code_text,
          c.code_highlight_background, c.code_highlight_foreground, c.code_breakpoint,
          simulation.chip, simulation.mode, simulation.only_s19, simulation.crystal_freq,
          simulation.port_replacement_unit, sim_flags.all};
}

// Something other than the defaults in every field.
void scramble_settings() {
  std::memset(&s_colors, 9, sizeof s_colors);
  simulation = SIMULATION{2, 3, 0, 1, 1};
  sim_flags.all = 0x10;
}

class SettingsFileTest : public ScreenTest {
 protected:
  TempDir dir;
};

TEST_F(SettingsFileTest, FirstStartSetsAndWritesTheDefaults) {
  scramble_settings();
  get_screen_colors();
  EXPECT_EQ(held_settings(), default_file);
  EXPECT_EQ(TempDir::read(SETTINGS_FILE), default_file);
}

TEST_F(SettingsFileTest, DefaultsLeaveTheTwoUnnamedFlagBitsAsTheyAre) {
  scramble_settings();
  sim_flags.all = 0xD8;  // bits 7, 6, 4 and 3
  set_colors_default();
  EXPECT_EQ(sim_flags.all, 0xE7);
  EXPECT_EQ(TempDir::read(SETTINGS_FILE).back(), 0xE7);
}

// What a file of another run, or a damaged one, gives. Colours are kept to
// the palette's 16 (a colour byte is drawn by its low four bits in any
// case); codes out of range are kept as they are; the run flag is cleared,
// since no run is in progress at start-up and a set one would silence the
// error boxes.
TEST_F(SettingsFileTest, ReadsWhatTheFileHolds) {
  Bytes saved = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7, 8,
                 3, 3, 0, 1, 1, 0x31};
  Bytes damaged = saved;
  damaged[0] = 16;    // colour above 15
  damaged[5] = 200;
  damaged[23] = 255;
  damaged[24] = 9;    // no such chip
  damaged[25] = 7;    // no such mode
  damaged[27] = 0;    // no such crystal
  damaged[29] = 0xCF; // the run flag and the unnamed bits set
  Bytes damaged_held = damaged;
  damaged_held[0] = 0;
  damaged_held[5] = 8;
  damaged_held[23] = 15;
  damaged_held[29] = 0xC7;

  Bytes shorter(saved.begin(), saved.begin() + 24);
  Bytes short_held = shorter;
  short_held.resize(30, 0);  // a short file leaves zeros

  Bytes longer = saved;
  longer.push_back(0x55);

  Bytes partial(saved.begin(), saved.begin() + 10);
  Bytes partial_held = partial;
  partial_held.resize(30, 0);

  const struct {
    const char* what;
    Bytes file, held;
  } cases[] = {
      {"a file of another run", saved, saved},
      {"24 bytes: colours only", shorter, short_held},
      {"31 bytes: the first 30", longer, saved},
      {"10 bytes", partial, partial_held},
      {"empty", {}, Bytes(30, 0)},
      {"out-of-range values", damaged, damaged_held},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    scramble_settings();
    TempDir::write(SETTINGS_FILE, c.file);
    get_screen_colors();
    EXPECT_EQ(held_settings(), c.held);
    EXPECT_EQ(TempDir::read(SETTINGS_FILE), c.file) << "reading must not rewrite the file";
  }
}

// Chip 0 and 9, mode 0 and 7, crystal 0 and 9 from a damaged file: the
// machine is built, runs and is drawn without any access out of bounds (the
// sanitizers watch). A chip code without a variant has no memory of its own,
// a mode code without a mode is single chip, and a crystal code without a
// frequency counts cycles while the time stands still.
TEST_F(SettingsFileTest, CodesOutOfRangeBuildRunAndDraw) {
  ScriptedBackend script;
  for (uint8_t code : {uint8_t{0}, uint8_t{9}, uint8_t{255}}) {
    SCOPED_TRACE(static_cast<int>(code));
    Bytes file = default_file;
    file[24] = code;
    file[25] = code == 0 ? 0 : 7;
    file[27] = code;
    TempDir::write(SETTINGS_FILE, file);
    get_screen_colors();
    build_machine();
    reset_for_load();
    EXPECT_EQ(map_bits(0x0000) & (MAP_RAM1 | MAP_RAM2), 0) << "no RAM without a chip";
    EXPECT_EQ(map_bits(0x1000) & MAP_RAM1, MAP_RAM1) << "the register block is always there";
    EXPECT_EQ(emul_ptr[0x103C], 0x06) << "HPRIO as after a single-chip reset";

    for (int i = 0; i < 8; ++i) emul_ptr[0x2000 + i] = 0x01;  // NOP
    current.PC = 0x2000;
    decode_line(current.PC);
    for (int i = 0; i < 5; ++i) execute_line();
    EXPECT_EQ(current.PC, 0x2005);
    EXPECT_EQ(current.CYCLES, 10u);
    EXPECT_EQ(current.us, 0u);
    display_screen();
    screen_view.refresh_code_window = screen_view.refresh_mem_window = screen_view.refresh_reg_window = TRUE;
    refresh_display();
    EXPECT_EQ(ScriptedBackend::text_at(1, 16, 9), "PC: $2005");
  }
}

TEST_F(SettingsFileTest, SaveSettingsWritesTheThirtyBytesAsTheyStand) {
  scramble_settings();
  save_settings();
  EXPECT_EQ(TempDir::read(SETTINGS_FILE), held_settings());
  EXPECT_EQ(TempDir::read(SETTINGS_FILE),
            (Bytes{9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9,
                   2, 3, 0, 1, 1, 0x10}));
  // The next start reads them back.
  const Bytes saved = held_settings();
  scramble_settings();
  simulation.chip = 7;
  get_screen_colors();
  EXPECT_EQ(held_settings(), saved);
}

// Whatever the file held before, a save leaves exactly the 30 bytes.
TEST_F(SettingsFileTest, SaveSettingsLeavesThirtyBytesWhateverTheFileWas) {
  const struct {
    const char* name;
    Bytes before;
  } cases[] = {
      {"no file", {}},
      {"a short file", Bytes(10, 3)},
      {"a longer file", Bytes(40, 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    unlink(SETTINGS_FILE);
    if (!c.before.empty()) TempDir::write(SETTINGS_FILE, c.before);
    scramble_settings();
    save_settings();
    EXPECT_EQ(TempDir::read(SETTINGS_FILE), held_settings());
  }
}

// A save that can write only part of the file (here a file size limit of 10
// bytes; a full disk is the real case) says so, and the file keeps the old
// settings beyond what was written instead of being cut short.
TEST_F(SettingsFileTest, AFailedSaveKeepsTheRestOfTheOldFile) {
  TempDir::write(SETTINGS_FILE, default_file);
  RecordingBackend script;
  scramble_settings();
  const Bytes wanted = held_settings();
  rlimit old_limit;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old_limit;
  small.rlim_cur = 10;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  script.idle(1).enter();
  save_settings();
  setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_TRUE(script.showed("ERROR: Unable to write to config file"));
  Bytes expected(wanted.begin(), wanted.begin() + 10);
  expected.insert(expected.end(), default_file.begin() + 10, default_file.end());
  EXPECT_EQ(TempDir::read(SETTINGS_FILE), expected);
}

// A directory of the file's name: the file can be neither read nor created.
TEST_F(SettingsFileTest, SaveSettingsThatCannotWriteShowsErrorFour) {
  ASSERT_EQ(mkdir(SETTINGS_FILE, 0755), 0);
  RecordingBackend script;
  scramble_settings();
  const Bytes before = held_settings();
  script.idle(1).enter();
  save_settings();
  EXPECT_TRUE(script.script_done());
  EXPECT_TRUE(script.showed("ERROR: Unable to write to config file"));
  EXPECT_EQ(held_settings(), before);
}

// A stand-in terminal that says when it is given back.
class AnnouncingBackend : public ScriptedBackend {
 public:
  void shutdown() override { std::fprintf(stdout, "[terminal restored]\n"); }
};

TEST_F(SettingsFileTest, StartUpThatCannotCreateTheFileEndsWithStatusOne) {
  ASSERT_EQ(mkdir(SETTINGS_FILE, 0755), 0);
  // Standard output goes to standard error inside the child, where the
  // death test reads it: the terminal first, then the message.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        AnnouncingBackend terminal;
        set_fatal_cleanup(console_shutdown);  // as zorbu installs it
        get_screen_colors();
      },
      ::testing::ExitedWithCode(1), "\\[terminal restored\\]\nUnable to create file ZORBU\\.CFG\n");
}

// A FIFO of the file's name is no settings file, and nobody reads what would
// be written to it: the start-up neither waits for a writer nor for a
// reader, but ends as when the file cannot be created (the alarm ends a
// start-up that waits).
TEST_F(SettingsFileTest, StartUpWithAFifoOfTheNameDoesNotWait) {
  ASSERT_EQ(mkfifo(SETTINGS_FILE, 0644), 0);
  EXPECT_EXIT(
      {
        alarm(10);
        dup2(2, 1);
        AnnouncingBackend terminal;
        get_screen_colors();
      },
      ::testing::ExitedWithCode(1), "Unable to create file ZORBU\\.CFG\n");
}

// ---- the memory load file ----

class LoadMemoryTest : public ScreenTest {
 protected:
  // The "Line N is invalid." boxes that were shown, in order.
  std::vector<int> invalid_lines() const {
    std::vector<int> lines;
    for (const auto& screen : script.screens) {
      const size_t at = screen.find("Line ");
      if (at == std::string::npos) continue;
      const int n = std::atoi(screen.c_str() + at + 5);
      if (screen.find(" is invalid.", at) == std::string::npos) continue;
      if (lines.empty() || lines.back() != n) lines.push_back(n);
    }
    return lines;
  }
  TempDir dir;
  RecordingBackend script;
};

TEST_F(LoadMemoryTest, StoresValidLinesAndNamesEachInvalidOne) {
  TempDir::write("mem.txt",
                 "1000 1FF\n"                   // 1: $FF at $1000, the value's low byte
                 "\n"                           // 2: blank
                 "e000 12 then a comment\n"     // 3: ROM is written like RAM
                 "zz 10\n"                      // 4: no number
                 "  FFFF\t7\n"                  // 5: leading blanks, a tab between
                 "12345 abc\n"                  // 6: the address's low 16 bits
                 "4000\n"                       // 7: one number only
                 "0100 AB " + std::string(150, 'x') + "\n"  // 8: a long comment is one line
                 "4001,5\n"                     // 9: not separated by blanks
                 "0041 42");                    // 10: no line break at the end
  emul_ptr[0x4000] = 0x77;
  events.error_occurred = FALSE;
  screen_view.refresh_mem_window = FALSE;
  // The name, then a key for each box: a letter, an extended key (one key,
  // both of its bytes), Enter, Space.
  script.idle(1).type("mem.txt").enter().idle(1).key('x').idle(1).extended(SCAN_F4).idle(1).enter()
      .idle(1).key(' ');
  load_memory();
  EXPECT_TRUE(script.script_done());
  EXPECT_FALSE(key_waiting()) << "no byte of a closing key is left over";
  EXPECT_EQ(invalid_lines(), (std::vector<int>{2, 4, 7, 9}));
  EXPECT_EQ(emul_ptr[0x1000], 0xFF);
  EXPECT_EQ(emul_ptr[0xE000], 0x12);
  EXPECT_EQ(emul_ptr[0xFFFF], 0x07);
  EXPECT_EQ(emul_ptr[0x2345], 0xBC);
  EXPECT_EQ(emul_ptr[0x4000], 0x77);
  EXPECT_EQ(emul_ptr[0x0100], 0xAB);
  EXPECT_EQ(emul_ptr[0x4001], 0x00);
  EXPECT_EQ(emul_ptr[0x0041], 0x42);
  EXPECT_TRUE(screen_view.refresh_mem_window);
  EXPECT_FALSE(events.error_occurred) << "no warning: the image is written directly";
}

// The name box takes names longer than its field, paths included.
TEST_F(LoadMemoryTest, ALongPathLoads) {
  ASSERT_EQ(mkdir("a_directory_with_a_long_name", 0700), 0);
  const std::string path = "a_directory_with_a_long_name/the_memory_image.txt";
  TempDir::write(path.c_str(), "1000 5A\n");
  script.type(path).enter();
  load_memory();
  EXPECT_TRUE(script.script_done());
  EXPECT_FALSE(script.showed("ERROR"));
  EXPECT_EQ(emul_ptr[0x1000], 0x5A);
}

TEST_F(LoadMemoryTest, TheInvalidLineBox) {
  TempDir::write("mem.txt", "\n");
  for (int r = 0; r < SCREEN_ROWS; ++r)
    for (int c = 0; c < SCREEN_COLS; ++c) put_cell(c, r, 'a', 0x12);
  script.type("mem.txt").enter().idle(1).enter();
  load_memory();
  const std::vector<Cell> box = script.first_showing("Line 1 is invalid.");
  ASSERT_FALSE(box.empty());
  auto at = [&](int col, int row) { return box[cell_index(col, row)]; };
  std::string line7, line8;
  for (int i = 0; i < 18; ++i) line7 += static_cast<char>(at(12 + i, 7).ch);
  for (int i = 0; i < 26; ++i) line8 += static_cast<char>(at(12 + i, 8).ch);
  EXPECT_EQ(line7, "Line 1 is invalid.");
  EXPECT_EQ(line8, "Press enter to continue...");
  EXPECT_EQ(at(12, 7).attr, make_attr(s_colors.menu_background, s_colors.window_text_highlight));
  EXPECT_EQ(at(10, 5).ch, 0xDA);
  EXPECT_EQ(at(44, 9).ch, 0xD9);
  EXPECT_EQ(at(44, 9).attr, make_attr(s_colors.menu_background, s_colors.window_border));
  // Closed, the screen is as it was.
  for (int r = 0; r < SCREEN_ROWS; ++r)
    for (int c = 0; c < SCREEN_COLS; ++c) {
      ASSERT_EQ(get_cell(c, r).ch, 'a') << c << "," << r;
      ASSERT_EQ(get_cell(c, r).attr, 0x12) << c << "," << r;
    }
}

TEST_F(LoadMemoryTest, AFileThatCannotBeReadShowsErrorOne) {
  ASSERT_EQ(mkdir("adir", 0755), 0);
  for (const char* name : {"absent.txt", "adir", ""}) {
    SCOPED_TRACE(name);
    script.screens.clear();
    script.type(name).enter().idle(1).enter();
    load_memory();
    EXPECT_TRUE(script.script_done());
    EXPECT_TRUE(script.showed("ERROR: Unable to open file"));
    EXPECT_TRUE(invalid_lines().empty());
  }
}

TEST_F(LoadMemoryTest, EscapeInTheNameBoxDoesNothing) {
  TempDir::write("mem.txt", "0000 55\n");
  screen_view.refresh_mem_window = FALSE;
  script.type("mem.txt").escape();
  load_memory();
  EXPECT_EQ(emul_ptr[0x0000], 0x00);
  EXPECT_FALSE(screen_view.refresh_mem_window);
}

}  // namespace
