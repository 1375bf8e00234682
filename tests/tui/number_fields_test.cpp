// Every number field of the screen, cancelled: Escape stores nothing, adds
// or removes no mark and moves no window, and the screen comes back as it
// was once the windows are drawn again.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/cpu.h"
#include "machine/code_buffer.h"
#include "machine/sim_flags.h"
#include "memory/memory.h"
#include "periph/ports.h"
#include "tests/tui/view_snapshot.h"
#include "tests/support/snapshot.h"
#include "tests/tui/ui_fixture.h"
#include "tui/dialogs.h"
#include "tui/interactive_run.h"
#include "tui/main_loop.h"
#include "tui/main_screen.h"
#include "tui/menus.h"
#include "tui/port_dialog.h"
#include "tui/run_menu.h"
#include "tui/screen_state.h"

namespace {

using S = ScriptedBackend;


// Gives registers, memory and marks known values, so that a number field that stored its entry
// would leave a difference. The test queues a case's keys in the script, runs the call that opens
// the field and reads them, then compares machine, view and screen with copies taken before.
class NumberFieldTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    current.PC = 0xE000;
    current.SP = 0x01F0;
    current.ACCA.all = 0x11;
    current.ACCB.all = 0x22;
    current.INX = 0x3333;
    current.INY = 0x4444;
    current.CYCLES = 99;
    emul_ptr[0xE000] = 0x01;  // NOP, in ROM
    emul_ptr[0x1004] = 0x5C;  // PORTB
    // One mark of each kind, at the addresses the REMOVE cases name: a removal that went through
    // would have something to remove.
    map_ptr[0x0040].breakpoint = 1;
    map_ptr[0x0050].watchpoint = 1;
    // Both positions differ from the $40 typed in the View, Memory cases, so a move there could
    // not pass for the old place.
    screen_view.mem_view_top = 0x0100;
    screen_view.mem_first_watch = 0x0050;
    // Comes after PC and the byte at $E000 are set, since it decodes at that address.
    decode_line(current.PC);
    display_screen();
    redraw();
  }

  static void redraw() {
    screen_view.refresh_code_window = screen_view.refresh_mem_window = screen_view.refresh_reg_window = TRUE;
    refresh_display();
  }
  // A right click on a register zone, then the main loop's passes.
  void right_click(int col, int row) { script.mouse(col, row, false, true).idle(1).mouse(col, row, false, false); }
};

// One cancelled entry. keys must run before open, because it only queues input, which open then
// reads.
struct FieldCase {
  const char* name;
  std::function<void(S&)> keys;  // to the field, something typed, Escape, and out
  std::function<void()> open;
};

// The register window cases have no dialog call of their own: their field is opened by the main
// loop when it meets the queued right click.
void passes() {
  for (int i = 0; i < 2; ++i) main_loop_pass();
}
// Fits modifymenu(), which takes a direction pointer, to the argument-free open; the direction is
// not used.
void modify_menu() {
  uint8_t direction;
  modifymenu(&direction);
}

TEST_F(NumberFieldTest, EscapeInAnyNumberFieldChangesNothing) {
  auto typed_escape = [](S& s) { s.type("$12").escape(); };
  // The outer call fixes the cell, and the returned function queues the input later. col and row
  // are captured by copy because the outer call has returned by then.
  auto right = [this](int col, int row) {
    return [this, col, row](S& s) {
      right_click(col, row);
      s.type("$12").escape();
    };
  };
  // From the mark dialogs' OK: Tab to ADD (1) or REMOVE (2), Enter, the
  // location and Escape, then Escape to close the dialog.
  auto mark_edit = [](int tabs, const char* location) {
    // mark_edit(2, "$0040") queues Tab, Tab, Enter, "$0040", Escape, Escape.
    return [tabs, location](S& s) {
      for (int i = 0; i < tabs; ++i) s.key(KEY_TAB);
      s.enter().type(location).escape().escape();
    };
  };
  const FieldCase cases[] = {
      {"Modify, Accumulator, accA", [](S& s) { s.key('a').type("$12").escape(); }, modify_accumulators},
      {"Modify, Accumulator, accB", [](S& s) { s.key('b').type("$12").escape(); }, modify_accumulators},
      {"Modify, Accumulator, accD", [](S& s) { s.key('d').type("$1234").escape(); }, modify_accumulators},
      {"Modify, Index, inX", [](S& s) { s.key('x').type("$12").escape(); }, modify_index},
      {"Modify, Index, inY", [](S& s) { s.key('y').type("$12").escape(); }, modify_index},
      {"Modify, Sp", typed_escape, modify_sp},
      {"Modify, Pc", [](S& s) { s.key('p').type("$E010").escape(); }, modify_menu},
      {"Modify, Memory: the location", [](S& s) { s.type("$E0").escape(); }, modify_memory},
      {"Modify, Memory: the value", [](S& s) { s.type("$E000").enter().type("$A5").escape(); }, modify_memory},
      {"View, Memory", [](S& s) { s.type("$40").escape(); }, memory_position},
      {"View, Memory, watches shown", [](S& s) { s.type("$40").escape(); },
       [] {
         // Set only around the call and cleared before the comparison, so the switch itself is no
         // difference.
         sim_flags.memory_watches = 1;
         memory_position();
         sim_flags.memory_watches = 0;
       }},
      {"register window, PC", right(9, 16), passes},
      {"register window, SP", right(5, 18), passes},
      {"register window, ACCA", right(1, 20), passes},
      {"register window, ACCB", right(13, 21), passes},
      {"register window, ACCD", right(3, 22), passes},
      {"register window, INX", right(25, 21), passes},
      {"register window, INY", right(38, 22), passes},
      {"Breakpoints, ADD", mark_edit(1, "$1234"), breakpoint},
      {"Breakpoints, REMOVE", mark_edit(2, "$0040"), breakpoint},
      {"Watchpoints, ADD", mark_edit(1, "$1234"), watchpoint},
      {"Watchpoints, REMOVE", mark_edit(2, "$0050"), watchpoint},
      // VALUE, then nine Tabs to OK.
      {"port dialog, VALUE",
       [](S& s) {
         s.enter().type("$A5").escape();
         // Escape left only the field, with the mark still on VALUE, button 0; nine Tabs reach
         // button 9, OK.
         for (int i = 0; i < 9; ++i) s.key(KEY_TAB);
         s.enter();
       },
       [] { modify_port(portb_info); }},
  };
  // Taken once for all cases, so each must bring back the starting screen, not just the one its
  // predecessor left.
  const ScreenCells screen = snapshot();
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken anew for each case, so a change is reported under the case that made it.
    const MachineSnapshot machine = MachineSnapshot::take();
    const View view = take_view();
    c.keys(script);
    c.open();
    // Keys left unread would run into the next case.
    EXPECT_TRUE(script.script_done());
    EXPECT_EQ(differences(machine, MachineSnapshot::take()), "");
    EXPECT_TRUE(take_view() == view);
    // No window flag is raised here, unlike in redraw().
    refresh_display();
    EXPECT_EQ(screen_diff(screen, snapshot()), "") << S::dump();
  }
}

}  // namespace
