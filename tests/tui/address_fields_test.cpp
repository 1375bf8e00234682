// The address fields of the screen take the name of a symbol of the loaded
// program where they take a number: the key rules of read_address, and every
// address field with a name, a number, and a name the program has none of
// (the nearest names on the status line, nothing changed).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/cpu.h"
#include "machine/code_buffer.h"
#include "machine/program_start.h"
#include "machine/sim_flags.h"
#include "machine/symbols.h"
#include "memory/memory.h"
#include "tests/tui/view_snapshot.h"
#include "tests/support/snapshot.h"
#include "tests/tui/ui_fixture.h"
#include "tui/dialogs.h"
#include "tui/input.h"
#include "tui/interactive_run.h"
#include "tui/load_dialog.h"
#include "tui/main_loop.h"
#include "tui/main_screen.h"
#include "tui/menus.h"
#include "tui/run_menu.h"
#include "tui/screen_state.h"
#include "tui/status_line.h"

namespace {

using S = ScriptedBackend;

constexpr int X = 20, Y = 7, BG = 4, FG = 14;
constexpr uint16_t DELAY = 0xE00D;

class AddressFieldTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    program_symbols.clear();
    program_symbols.add("main", 0xE000);
    program_symbols.add("delay", DELAY);
    program_symbols.add("done", 0xE013);
    program_symbols.add("ram_routine", 0x0020);
    program_symbols.add("_start", 0xE100);
    program_symbols.add(".L7", 0xE200);
    program_symbols.add("a_name_of_exactly_sixty_four_characters_for_the_longest_entry_xy", 0xE300);
  }
  void TearDown() override { program_symbols.clear(); }

  static std::string status_row() {
    std::string s = S::text_at(1, 24, 58);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }
};

// ---- the key rules ----

TEST_F(AddressFieldTest, ReadAddressKeyRules) {
  ASSERT_EQ(std::string("a_name_of_exactly_sixty_four_characters_for_the_longest_entry_xy").size(),
            ADDRESS_NAME_MAX);
  struct Case {
    std::string keys;
    bool cancelled;
    uint16_t value;
    const char* shown;  // the field's five cells afterwards
  };
  const Case cases[] = {
      {"delay\r", false, DELAY, "delay"},
      {"done\r", false, 0xE013, "done "},
      {"ram_routine\r", false, 0x0020, "utine"},  // longer than the field: its end shown
      {"_start\r", false, 0xE100, "start"},
      {".L7\r", false, 0xE200, ".L7  "},
      {"de lay\x01\r", false, DELAY, "delay"},       // other keys ignored
      {"dela\b\blay\r", false, DELAY, "delay"},
      {"ram_routinX\be\r", false, 0x0020, "utine"},
      {"ram_routine\b\r", true, 0, "outin"},  // Backspace scrolls back
      {"a_name_of_exactly_sixty_four_characters_for_the_longest_entry_xyz\r", false, 0xE300,
       "ry_xy"},                                     // past ADDRESS_NAME_MAX: refused
      {"done\b\b\b\b$E0\r", false, 0xE0, "$E0  "},   // emptied: a number again
      {"done\b\b\b\b57\r", false, 57, "57   "},
      // Numbers keep their rules.
      {"$E013\r", false, 0xE013, "$E013"},
      {"$delay\r", false, 0xDEA, "$dea "},           // after "$" only hexadecimal digits
      {"9delay\r", false, 9, "9    "},               // after a digit no letter
      // Names are told apart by case; an unknown one is cancelled.
      {"Delay\r", true, 0, "Delay"},
      {"delays\r", true, 0, "elays"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    clear_status_message();
    script.type(c.keys);
    const NumberEntry entry = read_address(X, Y, 4, BG, FG);
    EXPECT_TRUE(script.script_done());
    EXPECT_EQ(entry.cancelled, c.cancelled);
    EXPECT_FALSE(entry.empty && !entry.cancelled);
    if (!c.cancelled) {
      EXPECT_EQ(entry.value, c.value);
    }
    EXPECT_EQ(S::text_at(X, Y, 5), c.shown);
    EXPECT_EQ(S::char_at(X + 5, Y), ' ');  // the field's width stays
    EXPECT_EQ(status_row().rfind("unknown symbol", 0) == 0, c.cancelled) << status_row();
  }

  // A value field takes no name: a letter first is refused as ever.
  script.type("delay\r");
  EXPECT_EQ(read_number(X, Y, 4, BG, FG).value, 0);
  // Escape in a name cancels without a message.
  clear_status_message();
  script.type("dela").escape();
  uint16_t out = 0xBEEF;
  EXPECT_FALSE(get_address(X, Y, 4, BG, FG, &out));
  EXPECT_EQ(out, 0xBEEF);
  EXPECT_EQ(status_row(), "");
}

TEST_F(AddressFieldTest, AnUnknownNameNamesTheNearestOnTheStatusLine) {
  script.type("delya\r");
  uint16_t out = 0xBEEF;
  EXPECT_FALSE(get_address(X, Y, 4, BG, FG, &out));
  EXPECT_EQ(out, 0xBEEF);
  EXPECT_EQ(status_row(), unknown_symbol_message(program_symbols, "delya"));
  EXPECT_EQ(status_row().rfind("unknown symbol 'delya' (nearest: delay, ", 0), 0u) << status_row();

  program_symbols.clear();
  script.type("delay\r");
  EXPECT_FALSE(get_address(X, Y, 4, BG, FG, &out));
  EXPECT_EQ(status_row(), "unknown symbol 'delay' (the program has no symbols)");
}

// ---- every address field ----


class EveryAddressFieldTest : public AddressFieldTest {
 protected:
  void SetUp() override {
    AddressFieldTest::SetUp();
    current.PC = 0xE000;
    current.SP = 0x01F0;
    emul_ptr[0xE000] = 0x01;  // NOP
    screen_view.mem_view_top = 0x0100;
    screen_view.mem_first_watch = 0x0050;
    decode_line(current.PC);
    display_screen();
    redraw();
  }
  static void redraw() {
    screen_view.refresh_code_window = screen_view.refresh_mem_window = screen_view.refresh_reg_window = TRUE;
    refresh_display();
  }
};

struct FieldCase {
  const char* name;
  std::function<void(S&)> to_field;      // the keys that open the field
  std::function<void(S&)> after_taken;   // the keys after a field that took its entry
  std::function<void(S&)> after_refused; // ... after one that stored nothing
  std::function<void()> open;
  std::function<bool(uint16_t)> took;    // whether the address went where the field puts it
  std::function<void()> prepare = [] {};
};

void nothing(S&) {}
void passes() {
  for (int i = 0; i < 2; ++i) main_loop_pass();
}
void modify_menu() {
  uint8_t direction;
  modifymenu(&direction);
}

TEST_F(EveryAddressFieldTest, NamesNumbersAndUnknownNames) {
  // A right click on a register zone, then the main loop's passes.
  auto right_click = [](int col, int row) {
    return [col, row](S& s) { s.mouse(col, row, false, true).idle(1).mouse(col, row, false, false); };
  };
  // From the mark dialogs' OK: Tab to ADD (1) or REMOVE (2) and Enter; the
  // dialog closed with Escape after the field.
  auto mark_field = [](int tabs) {
    return [tabs](S& s) {
      for (int i = 0; i < tabs; ++i) s.key(KEY_TAB);
      s.enter();
    };
  };
  auto close = [](S& s) { s.escape(); };
  // What REMOVE has to remove.
  auto marked = [] {
    map_ptr[DELAY].breakpoint = map_ptr[0xE013].breakpoint = 1;
    map_ptr[DELAY].watchpoint = map_ptr[0xE013].watchpoint = 1;
  };
  const FieldCase cases[] = {
      {"Breakpoints, ADD", mark_field(1), close, close, breakpoint,
       [](uint16_t a) { return map_ptr[a].breakpoint == 1; }},
      {"Breakpoints, REMOVE", mark_field(2), close, close, breakpoint,
       [](uint16_t a) { return map_ptr[a].breakpoint == 0; }, marked},
      {"Watchpoints, ADD", mark_field(1), close, close, watchpoint,
       [](uint16_t a) { return map_ptr[a].watchpoint == 1; }},
      {"Watchpoints, REMOVE", mark_field(2), close, close, watchpoint,
       [](uint16_t a) { return map_ptr[a].watchpoint == 0; }, marked},
      {"View, Memory", nothing, nothing, nothing, memory_position,
       [](uint16_t a) { return screen_view.mem_view_top == a; }},
      {"View, Memory, watches shown", nothing, nothing, nothing,
       [] {
         sim_flags.memory_watches = 1;
         memory_position();
         sim_flags.memory_watches = 0;
       },
       [](uint16_t a) { return screen_view.mem_first_watch == a; }},
      {"Modify, Memory", nothing, [](S& s) { s.type("$A5\r"); }, nothing, modify_memory,
       [](uint16_t a) { return emul_ptr[a] == 0xA5; }},
      {"Modify, Pc", [](S& s) { s.key('p'); }, nothing, nothing, modify_menu,
       [](uint16_t a) { return current.PC == a; }},
      {"Modify, Sp", nothing, nothing, nothing, modify_sp, [](uint16_t a) { return current.SP == a; }},
      {"register window, PC", right_click(9, 16), nothing, nothing, passes,
       [](uint16_t a) { return current.PC == a; }},
      {"register window, SP", right_click(5, 18), nothing, nothing, passes,
       [](uint16_t a) { return current.SP == a; }},
      // An unknown name takes the start the box offers, as Escape does.
      {"the start PC box", nothing, nothing, nothing,
       [] { get_new_pc(ProgramStart{ProgramStart::S9_RECORD, 0xE000}); },
       [](uint16_t a) { return current.PC == a; }},
  };
  struct Entry {
    const char* typed;
    int address;  // -1: a name the program has none of
  };
  const Entry entries[] = {{"delay", DELAY}, {"$E013", 0xE013}, {"57363", 0xE013}, {"delya", -1}};

  for (const FieldCase& c : cases) {
    for (const Entry& e : entries) {
      SCOPED_TRACE(std::string(c.name) + ": " + e.typed);
      SetUp();  // the same start for each
      c.prepare();
      redraw();
      clear_status_message();
      const ScreenCells screen = snapshot();
      const MachineSnapshot machine = MachineSnapshot::take();
      const View view = take_view();
      c.to_field(script);
      script.type(e.typed).enter();
      (e.address >= 0 ? c.after_taken : c.after_refused)(script);
      c.open();
      EXPECT_TRUE(script.script_done());
      if (e.address >= 0) {
        EXPECT_TRUE(c.took(static_cast<uint16_t>(e.address)));
        EXPECT_EQ(status_row(), "");
        continue;
      }
      EXPECT_EQ(differences(machine, MachineSnapshot::take()), "");
      EXPECT_TRUE(take_view() == view);
      EXPECT_EQ(status_row(), unknown_symbol_message(program_symbols, "delya"));
      // The screen as it was but for the status line.
      refresh_display();
      ScreenCells now = snapshot(), expected = screen;
      for (int col = 0; col < SCREEN_COLS; ++col) expected[cell_index(col, 24)] = now[cell_index(col, 24)];
      EXPECT_EQ(screen_diff(expected, now), "") << S::dump();
    }
  }
}

}  // namespace
