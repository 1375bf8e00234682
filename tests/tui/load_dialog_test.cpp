// loads19 as the user meets it: the file name box, the error box, the PC box.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/cpu.h"
#include "memory/memory.h"
#include "memory/warnings.h"
#include "periph/interrupts.h"
#include "machine/code_buffer.h"
#include "tui/load_dialog.h"
#include "tui/interactive_run.h"
#include "tui/screen_state.h"
#include "tests/support/s_record.h"
#include "tests/tui/screen_test.h"
#include "tests/support/recording_backend.h"
#include "tests/support/scripted_backend.h"
#include "tests/support/snapshot.h"
#include "tests/support/temp_dir.h"
#include "machine/colors.h"
#include "term/console.h"
#include "tui/main_screen.h"

namespace {


// The code buffer's lines and where it stands, copied.
struct Listing {
  int16_t position, top;
  std::vector<uint16_t> map;
  std::vector<std::string> lines;
  bool operator==(const Listing&) const = default;
};
Listing take_listing() {
  Listing l{code_buffer.code_position, code_buffer.code_top, {}, {}};
  for (int i = 0; i < CODE_LINES; ++i) {
    l.map.push_back(code_buffer.code_map[i]);
    l.lines.emplace_back(code_buffer.code_array[i]);
  }
  return l;
}

// Each test runs in a fresh directory of its own: names typed in the box are
// relative to the working directory.
class LoadDialogTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // A recognisable screen to compare against after the boxes close.
    for (int r = 0; r < SCREEN_ROWS; ++r)
      for (int c = 0; c < SCREEN_COLS; ++c)
        put_cell(c, r, static_cast<uint8_t>('a' + (r + c) % 26), static_cast<uint8_t>(r * 3 + c));
  }
  static void write(const char* name, const char* text) {
    std::FILE* f = std::fopen(name, "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text, f);
    std::fclose(f);
  }
  // The pattern everywhere, or everywhere but the status message's cells
  // (row 24, columns 1 to 58).
  static bool screen_is_pattern(bool but_status = false) {
    for (int r = 0; r < SCREEN_ROWS; ++r)
      for (int c = 0; c < SCREEN_COLS; ++c) {
        if (but_status && r == 24 && c >= 1 && c <= 58) continue;
        const Cell cell = get_cell(c, r);
        if (cell.ch != 'a' + (r + c) % 26 || cell.attr != static_cast<uint8_t>(r * 3 + c)) return false;
      }
    return true;
  }
  // Marks and registers that every load attempt must clear.
  static void dirty_state() {
    map_ptr[0xE000].breakpoint = 1;
    map_ptr[0x0040].watchpoint = 1;
    current.ACCA.all = 0x99;
    current.PC = 0x1234;
  }
  // The marks and the registers of dirty_state, and the listing as it was.
  static void expect_unchanged(const Listing& listing) {
    EXPECT_EQ(map_ptr[0xE000].breakpoint, 1);
    EXPECT_EQ(map_ptr[0x0040].watchpoint, 1);
    EXPECT_EQ(current.ACCA.all, 0x99);
    EXPECT_EQ(current.PC, 0x1234);
    EXPECT_TRUE(take_listing() == listing);
  }
  static void expect_reset() {
    EXPECT_EQ(map_ptr[0xE000].breakpoint, 0);
    EXPECT_EQ(map_ptr[0x0040].watchpoint, 0);
    EXPECT_EQ(current.ACCA.all, 0);
    EXPECT_EQ(code_buffer.code_position, -1);
  }
  TempDir dir_;
  RecordingBackend script;
};

TEST_F(LoadDialogTest, LoadAsksForThePcAndListsTheFirstInstruction) {
  write("prog.s19", "S0030000FC\nS107E0008601200071\nS9030000FC\n");
  dirty_state();
  script.idle(1).type("prog.s19").enter().idle(1).type("$E000").enter();
  loads19();
  EXPECT_TRUE(script.script_done());
  EXPECT_TRUE(script.showed("Enter filename:"));
  EXPECT_TRUE(script.showed("Enter new PC value:"));
  EXPECT_STREQ(screen_view.filename, "prog.s19");
  EXPECT_EQ(emul_ptr[0xE000], 0x86);
  EXPECT_EQ(emul_ptr[0xE001], 0x01);
  EXPECT_EQ(current.PC, 0xE000);
  EXPECT_EQ(map_ptr[0xE000].breakpoint, 0);
  EXPECT_EQ(map_ptr[0x0040].watchpoint, 0);
  EXPECT_EQ(code_buffer.code_position, 0);
  EXPECT_EQ(code_buffer.code_map[0], 0xE000);
  EXPECT_NE(code_buffer.code_array[0][0], '\0');
  EXPECT_TRUE(screen_view.refresh_reg_window);
  EXPECT_TRUE(screen_is_pattern()) << ScriptedBackend::dump();
}

TEST_F(LoadDialogTest, PcBoxAcceptsDecimal) {
  write("prog.s19", "S9030000FC\n");  // no data at all: still asks for the PC
  script.type("prog.s19").enter().type("57344").enter();
  loads19();
  EXPECT_EQ(current.PC, 0xE000);
  EXPECT_EQ(code_buffer.code_position, 0);
}

// Escape in the name box: the machine, the listing, the marks, the last
// load's name and the status line stay as they were.
TEST_F(LoadDialogTest, EscapeInTheNameBoxChangesNothing) {
  write("prog.s19", "S107E0008601200071\n");
  dirty_state();
  emul_ptr[0xE000] = 0x42;
  current.CYCLES = 77;
  decode_line(0xE000);
  std::snprintf(screen_view.filename, sizeof screen_view.filename, "%s", "old.s19");
  const MachineSnapshot machine = MachineSnapshot::take();
  const Listing listing = take_listing();
  screen_view.refresh_code_window = screen_view.refresh_mem_window = screen_view.refresh_reg_window = FALSE;
  script.type("prog.s19").escape();
  loads19();
  EXPECT_TRUE(script.script_done());
  EXPECT_EQ(differences(machine, MachineSnapshot::take()), "");
  expect_unchanged(listing);
  EXPECT_STREQ(screen_view.filename, "old.s19");
  EXPECT_FALSE(screen_view.refresh_code_window || screen_view.refresh_mem_window || screen_view.refresh_reg_window);
  EXPECT_TRUE(screen_is_pattern()) << ScriptedBackend::dump();
}

// The status message's 58 cells as text, and whether all of them have the
// code text colour on the editor background.
std::string status_text() {
  std::string t;
  for (int c = 1; c <= 58; ++c) t += static_cast<char>(get_cell(c, 24).ch);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}
bool status_in_its_colours() {
  for (int c = 1; c <= 58; ++c)
    if (get_cell(c, 24).attr != make_attr(s_colors.editor_background, s_colors.code_text)) return false;
  return true;
}

TEST_F(LoadDialogTest, WhatCannotBeLoadedShowsErrorOneAndTheReason) {
  ASSERT_EQ(mkdir("dir.s19", 0700), 0);
  struct Case {
    const char* name;
    const char* reason;
  };
  const Case cases[] = {
      {"absent.s19", "absent.s19: cannot open: No such file or directory"},
      {"", ": cannot open: No such file or directory"},
      {"dir.s19", "dir.s19: not a regular file (it is a directory)"},
      {"/dev/zero", "/dev/zero: not a regular file (it is a device)"},  // read without end before
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dirty_state();
    decode_line(0xE000);
    const MachineSnapshot machine = MachineSnapshot::take();
    const Listing listing = take_listing();
    events.error_occurred = FALSE;
    // Enter for the name, then Enter to acknowledge the error box; no PC box.
    script.screens.clear();
    script.type(c.name).enter().idle(1).enter();
    loads19();
    EXPECT_TRUE(script.script_done());
    EXPECT_TRUE(script.showed("ERROR: Unable to open file"));
    EXPECT_FALSE(script.showed("Enter new PC value:"));
    EXPECT_TRUE(events.error_occurred);
    // Nothing was reset: the file was refused before the load began.
    EXPECT_EQ(differences(machine, MachineSnapshot::take()), "");
    expect_unchanged(listing);
    EXPECT_STREQ(screen_view.filename, "");
    EXPECT_EQ(status_text(), c.reason);
    EXPECT_TRUE(status_in_its_colours());
    EXPECT_TRUE(screen_is_pattern(true)) << ScriptedBackend::dump();
  }
}

// Bad checksums and records outside the chip's memory are loaded, and said
// on the status line until the next step or load.
TEST_F(LoadDialogTest, ANoteOfWhatLoadedBadlyStaysUntilTheNextStep) {
  // LDAA #$01 with a damaged checksum, then a byte at $2000, where the
  // MC68HC711E9 has no memory in single-chip mode.
  write("prog.s19", "S0030000FC\nS105E000860100\nS104200001DA\n");
  script.type("prog.s19").enter().type("$E000").enter();
  loads19();
  ASSERT_TRUE(script.script_done());
  EXPECT_EQ(emul_ptr[0xE000], 0x86);
  EXPECT_EQ(emul_ptr[0x2000], 0x01);
  EXPECT_EQ(status_text(), "Bad checksum on line 2; no memory at $2000");
  EXPECT_TRUE(status_in_its_colours());
  EXPECT_TRUE(screen_is_pattern(true)) << ScriptedBackend::dump();
  execute_line();
  EXPECT_EQ(current.ACCA.all, 0x01);
  EXPECT_EQ(status_text(), "");
  EXPECT_TRUE(status_in_its_colours());

  // A good load clears the last one's note; one without any S1 record says
  // so and still asks for the PC.
  script.type("prog.s19").enter().type("$E000").enter();
  loads19();
  write("good.s19", "S105E000860292\n");
  script.type("good.s19").enter().type("$E000").enter();
  loads19();
  EXPECT_EQ(status_text(), "");
  write("none.s19", "S9030000FC\n");
  script.type("none.s19").enter().type("$E000").enter();
  loads19();
  ASSERT_TRUE(script.script_done());
  EXPECT_EQ(status_text(), "none.s19: not an S-record file; nothing loaded");
  EXPECT_EQ(code_buffer.code_position, 0);

  // Over the status note of the serial line, which comes back with the step.
  set_status_note("SCI: /dev/pts/7");
  script.type("prog.s19").enter().type("$E000").enter();
  loads19();
  ASSERT_TRUE(script.script_done());
  EXPECT_EQ(status_text(), "Bad checksum on line 2; no memory at $2000");
  execute_line();
  EXPECT_EQ(status_text(), "SCI: /dev/pts/7");
  EXPECT_TRUE(status_in_its_colours());
  set_status_note("");
}

// A path of exactly `length` characters under `base` to a file that does not
// exist yet: directories of 50 characters, made here, then the file's name.
std::string path_of_length(const std::string& base, size_t length) {
  std::string path = base;
  while (length - path.size() > 60) {
    path += "/" + std::string(50, 'd');
    EXPECT_TRUE(mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) << path;
  }
  const size_t rest = length - path.size() - 1;  // after the "/"
  return path + "/" + std::string(rest - 4, 'f') + ".s19";
}

// Names longer than the box's field load, paths included, up to 255
// characters; while they are typed the field shows their end.
TEST_F(LoadDialogTest, LongNamesAndPathsLoad) {
  const std::string path200 = path_of_length(dir_.path(), 200);
  const std::string path255 = path_of_length(dir_.path(), 255);
  ASSERT_EQ(path200.size(), 200u);
  ASSERT_EQ(path255.size(), 255u);
  struct Case {
    const char* what;
    std::string name;   // the file written
    std::string typed;  // what the user types
  };
  const Case cases[] = {
      {"18 characters", "fibonacci_test.s19", "fibonacci_test.s19"},
      {"a 200-character path", path200, path200},
      {"255 characters, more typed", path255, path255 + "xyz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write(c.name.c_str(), "S107E0008601200071\n");
    emul_ptr[0xE000] = 0;
    script.screens.clear();
    script.cells.clear();
    // The console queues at most 255 key bytes: a long name comes in parts.
    for (size_t i = 0; i < c.typed.size(); i += 200) script.type(c.typed.substr(i, 200)).idle(1);
    script.enter().idle(1).type("$E000").enter();
    loads19();
    ASSERT_TRUE(script.script_done());
    EXPECT_FALSE(script.showed("ERROR"));
    EXPECT_EQ(std::string(screen_view.filename), c.name);
    EXPECT_EQ(emul_ptr[0xE000], 0x86);
    EXPECT_EQ(code_buffer.code_position, 0);
    EXPECT_EQ(std::string(code_buffer.code_array[0]), "LDAA #$01");
    // The last screen with the box open: the whole name typed, its end in
    // the 12 cells of the field.
    size_t last = script.screens.size();
    for (size_t i = 0; i < script.screens.size(); ++i)
      if (script.screens[i].find("Enter filename:") != std::string::npos) last = i;
    ASSERT_LT(last, script.screens.size());
    std::string field;
    for (int col = 28; col < 40; ++col) field += static_cast<char>(script.cells[last][cell_index(col, 7)].ch);
    EXPECT_EQ(field, c.name.substr(c.name.size() - 12));
    EXPECT_TRUE(screen_is_pattern()) << ScriptedBackend::dump();
  }
}

TEST_F(LoadDialogTest, BoxesSitWhereTheyBelong) {
  write("prog.s19", "S9030000FC\n");
  script.idle(1).type("prog.s19").enter().idle(1).enter();
  loads19();
  ASSERT_TRUE(script.script_done());
  auto at = [](const std::vector<Cell>& screen, int col, int row) { return screen[cell_index(col, row)]; };
  auto text = [&](const std::vector<Cell>& screen, int col, int row, int n) {
    std::string t;
    for (int i = 0; i < n; ++i) t += static_cast<char>(at(screen, col + i, row).ch);
    return t;
  };
  struct Box {
    const char* label;
    int right;     // frame column
    int field;     // first cell of the entry field
    int width;     // cells blanked for it
  };
  const Box boxes[] = {{"Enter filename:", 44, 28, 12}, {"Enter new PC value: ", 44, 32, 5}};
  for (const auto& b : boxes) {
    SCOPED_TRACE(b.label);
    const auto screen = script.first_showing(b.label);
    ASSERT_FALSE(screen.empty());
    EXPECT_EQ(text(screen, 12, 7, static_cast<int>(std::string(b.label).size())), b.label);
    EXPECT_EQ(at(screen, 12, 7).attr, make_attr(s_colors.menu_background, s_colors.window_text_highlight));
    EXPECT_EQ(at(screen, 10, 5).ch, 0xDA);
    EXPECT_EQ(at(screen, b.right, 5).ch, 0xBF);
    EXPECT_EQ(at(screen, b.right, 9).ch, 0xD9);
    EXPECT_EQ(at(screen, b.right, 9).attr, make_attr(s_colors.menu_background, s_colors.window_border));
    for (int c = b.field; c < b.field + b.width; ++c) {
      EXPECT_EQ(at(screen, c, 7).ch, ' ') << "column " << c;
      EXPECT_EQ(at(screen, c, 7).attr >> 4, s_colors.edit_value_background) << "column " << c;
    }
  }
}

// A new program starts on a clean processor, whatever the last one left:
// a WAI still waiting, a STOP in force, sources still pending.
TEST_F(LoadDialogTest, ASecondProgramRunsWhateverTheFirstLeftBehind) {
  struct Case {
    const char* what;
    const char* first;  // at $E000, run for two steps
    bool waiting, stopped;
    bool raise_pins;  // IRQ and XIRQ raised by the pins menu, masked by I and X
  };
  const Case cases[] = {
      {"WAI", "S104E0003EDD\n", true, false, false},
      {"STOP", "S104E000CF4C\n", false, true, false},
      {"pending IRQ and XIRQ", "S105E00020FEFC\n", false, false, true},  // BRA to itself
  };
  // CLI, LDAA #$42, BRA to itself: an IRQ still pending would be taken
  // after the CLI.
  write("second.s19", "S108E1000E864220FE22\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write("prog.s19", c.first);
    script.type("prog.s19").enter().type("$E000").enter();
    loads19();
    execute_line();
    if (c.raise_pins) interrupt_flags.irq = interrupt_flags.xirq = 1;
    execute_line();
    ASSERT_EQ(halt.waiting_for_interrupt, c.waiting ? 1 : 0);
    ASSERT_EQ(halt.stop_processing_flag, c.stopped ? 1 : 0);
    ASSERT_EQ(interrupt_flags.irq, c.raise_pins ? 1 : 0);

    script.type("second.s19").enter().type("$E100").enter();
    loads19();
    ASSERT_TRUE(script.script_done());
    EXPECT_EQ(halt.waiting_for_interrupt, 0);
    EXPECT_EQ(halt.stop_processing_flag, 0);
    EXPECT_EQ(interrupt_flags.irq, 0);
    EXPECT_EQ(interrupt_flags.xirq, 0);
    EXPECT_EQ(std::string(code_buffer.code_array[code_buffer.code_position]), "CLI");
    execute_line();
    execute_line();
    EXPECT_EQ(current.PC, 0xE103);
    EXPECT_EQ(current.ACCA.all, 0x42);
    EXPECT_EQ(current.CYCLES, 4u) << "CLI and LDAA";
  }
}

// An S1 (or S9) record of `data` at `address`, with its checksum, as a line.
std::string record(char type, uint16_t address, const std::vector<uint8_t>& data) {
  return s_record(type, address, data) + "\n";
}

// The start PC box offers where the program starts: the reset vector when
// the file wrote both its bytes, else its S9 record's address, else $0000.
// An empty Enter or Escape takes it; a number typed replaces it.
TEST_F(LoadDialogTest, StartPcBoxOffersTheProgramsStart) {
  const std::string code = record('1', 0xE000, {0x01, 0x01, 0x01});
  const std::string vector = record('1', 0xFFFE, {0xE0, 0x02});
  const std::string s9 = record('9', 0xE001, {});
  struct Case {
    const char* name;
    std::string file;
    uint8_t mode;
    const char* typed;  // then Enter; nullptr: Escape
    uint16_t pc;
    const char* hint;
  };
  const Case cases[] = {
      {"reset vector, empty Enter", code + vector + s9, MODE_SINGLE_CHIP, "", 0xE002,
       "Enter: $E002 (reset vector)"},
      {"reset vector, Escape", code + vector, MODE_SINGLE_CHIP, nullptr, 0xE002, "Enter: $E002 (reset vector)"},
      {"reset vector, a number typed", code + vector + s9, MODE_SINGLE_CHIP, "$E001", 0xE001,
       "Enter: $E002 (reset vector)"},
      {"only the vector's high byte: the S9 record", code + record('1', 0xFFFE, {0xE0}) + s9,
       MODE_SINGLE_CHIP, "", 0xE001, "Enter: $E001 (S9 record)"},
      {"S9 record, Escape", code + s9, MODE_SINGLE_CHIP, nullptr, 0xE001, "Enter: $E001 (S9 record)"},
      {"S9 record, \"$\" alone", code + s9, MODE_SINGLE_CHIP, "$", 0xE001, "Enter: $E001 (S9 record)"},
      {"S9 record, a typed 0 is taken", code + s9, MODE_SINGLE_CHIP, "0", 0x0000, "Enter: $E001 (S9 record)"},
      {"an S9 record of $0000 gives no start", code + "S9030000FC\n", MODE_SINGLE_CHIP, "", 0x0000,
       "Enter: $0000  "},
      {"neither", code, MODE_SINGLE_CHIP, "", 0x0000, "Enter: $0000  "},
      // Bootstrap mode takes its vectors from $BFC0-$BFFF.
      {"bootstrap reset vector", code + record('1', 0xBFFE, {0xE0, 0x01}) + vector, MODE_BOOTSTRAP, "",
       0xE001, "Enter: $E001 (reset vector)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    simulation.mode = c.mode;
    write("prog.s19", c.file.c_str());
    current.PC = 0x1234;
    script.screens.clear();
    script.cells.clear();
    script.type("prog.s19").enter().idle(1);
    if (c.typed)
      script.type(c.typed).enter();
    else
      script.type("$77").escape();
    loads19();
    ASSERT_TRUE(script.script_done());
    EXPECT_EQ(current.PC, c.pc);
    EXPECT_EQ(code_buffer.code_map[code_buffer.code_position], c.pc) << "the listing starts there";
    const auto screen = script.first_showing("Enter new PC value:");
    ASSERT_FALSE(screen.empty());
    std::string hint;
    for (int col = 12; col < 12 + static_cast<int>(std::strlen(c.hint)); ++col)
      hint += static_cast<char>(screen[cell_index(col, 8)].ch);
    EXPECT_EQ(hint, c.hint);
    EXPECT_TRUE(screen_is_pattern(true)) << ScriptedBackend::dump();
  }
  simulation.mode = MODE_SINGLE_CHIP;
}

// zorbu PROGRAM starts at the reset vector without a box; otherwise the box
// offers the S9 record's address, which an empty Enter takes.
TEST_F(LoadDialogTest, StartupProgramStartsAtItsVectorOrAsks) {
  write("vector.s19", (record('1', 0xE000, {0x01}) + record('1', 0xFFFE, {0xE0, 0x00})).c_str());
  load_startup_program("vector.s19");
  EXPECT_FALSE(script.showed("Enter new PC value:"));
  EXPECT_EQ(current.PC, 0xE000);

  write("s9.s19", (record('1', 0xE000, {0x01, 0x01}) + record('9', 0xE001, {})).c_str());
  script.idle(1).enter();
  load_startup_program("s9.s19");
  ASSERT_TRUE(script.script_done());
  EXPECT_TRUE(script.showed("Enter: $E001 (S9 record)"));
  EXPECT_EQ(current.PC, 0xE001);
}

// A load shows the machine as the load left it in every window, the
// registers included; one refused before it began shows it unchanged.
TEST_F(LoadDialogTest, TheRegistersWindowShowsTheMachineAfterALoad) {
  write("text.s19", "not an S-record file\n");
  struct Case {
    const char* name;
    const char* file;
    bool asks;  // the start PC box (answered with Escape)
    const char* pc;
    const char* cycles;
  };
  const Case cases[] = {
      {"read, nothing loaded", "text.s19", true, "$0000", "0    "},
      {"refused", "absent.s19", false, "$1234", "4321 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    display_screen();
    current.PC = 0x1234;
    current.CYCLES = 4321;
    screen_view.refresh_reg_window = TRUE;
    refresh_display();
    ASSERT_EQ(ScriptedBackend::text_at(5, 16, 5), "$1234");
    script.type(c.file).enter();
    if (c.asks)
      script.escape();
    else
      script.enter();  // the error box
    loads19();
    ASSERT_TRUE(script.script_done());
    refresh_display();
    EXPECT_EQ(ScriptedBackend::text_at(5, 16, 5), c.pc);
    EXPECT_EQ(ScriptedBackend::text_at(35, 16, 5), c.cycles);
  }
}

}  // namespace
