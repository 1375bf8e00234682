// The port dialog: its frame, lines, buttons and texts at cell level, the
// twelve buttons by keys and mouse, every action, the error boxes over it,
// the port chooser, and the right click of the main loop that opens it.

#include <cfloat>
#include <cstdio>
#include <string>

#include "core/cpu.h"
#include "memory/access.h"
#include "memory/memory.h"
#include "memory/port_hooks.h"
#include "periph/port_files.h"
#include "periph/ports.h"
#include "tui/port_dialog.h"
#include "tui/main_loop.h"
#include "tui/screen_state.h"
#include "tui/status_line.h"
#include "tests/support/temp_dir.h"
#include "tests/tui/ui_fixture.h"
#include "machine/colors.h"
#include "term/console.h"
#include "tui/windows.h"

namespace {

using S = ScriptedBackend;

// Button faces: label, column, row.
struct Face {
  const char* label;
  int x, y;
};
constexpr Face faces[12] = {
    {"VALUE", 4, 5},   {"INPUT FILE", 4, 8},   {"METHOD", 33, 8},           {"INTERVAL", 51, 8},
    {"RANGE", 51, 10}, {"OUTPUT FILE", 4, 15}, {"METHOD", 33, 15},          {"INTERVAL", 51, 15},
    {"RANGE", 51, 17}, {"OK", 4, 20},          {"RESET INPUT FILE", 20, 20}, {"RESET OUTPUT FILE", 40, 20},
};

class PortDialogTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    fill_pattern();
    before = snapshot();
  }
  void TearDown() override { close_all_port_files(); }

  static void write_file(const char* name, const char* text) { TempDir::write(name, std::string(text)); }
  static std::string read_file(const char* name) {
    bool exists = false;
    const std::vector<uint8_t> b = TempDir::read(name, &exists);
    return exists ? std::string(b.begin(), b.end()) : "<missing>";
  }

  // Script: select button n from VALUE by Tab and press it with Enter.
  void press_by_keys(int n) {
    for (int i = 0; i < n; ++i) script.key(KEY_TAB);
    script.enter();
  }
  // Script: a click held over two polls, so that the dialog sees the press
  // whether its next look is at the mouse or at the keyboard. (A dialog that
  // closes on it may leave the idle poll and the release unread.)
  // Keys typed before it are all read first: the dialog looks at the mouse
  // once a pass and takes one key a pass.
  void click(int col, int row) { script.idle(16).press(col, row).idle(1).release(col, row); }
  void click_ok() { click(5, 20); }

  uint8_t text_attr() const { return make_attr(s_colors.menu_background, s_colors.window_text_highlight); }
  uint8_t default_attr() const { return make_attr(s_colors.menu_background, s_colors.window_text_default); }
  uint8_t border_attr() const { return make_attr(s_colors.menu_background, s_colors.window_border); }
  uint8_t field_attr() const { return make_attr(s_colors.edit_value_background, s_colors.edit_value_foreground); }

  void expect_face(int n, bool marked) {
    const Face& f = faces[n];
    const std::string label = f.label;
    EXPECT_EQ(S::text_at(f.x, f.y, static_cast<int>(label.size()) + 2), marked ? "[" + label + "]" : " " + label + " ")
        << label;
    EXPECT_EQ(S::attr_at(f.x, f.y), make_attr(s_colors.button_background, s_colors.button_text)) << label;
    EXPECT_EQ(S::char_at(f.x + static_cast<int>(label.size()) + 2, f.y), 0xDC) << label << " shadow";
  }

  TempDir dir_;  // the dialog opens names here
  ScreenCells before;
};

TEST_F(PortDialogTest, OpeningShowsFrameLinesButtonsAndTexts) {
  emul_ptr[0x1004] = 0x3C;
  hold_open([] { modify_port(portb_info); });

  // The frame: columns 2 to 77, rows 4 to 22, with its shadow.
  EXPECT_EQ(S::char_at(2, 4), 0xDA);
  EXPECT_EQ(S::char_at(77, 4), 0xBF);
  EXPECT_EQ(S::char_at(2, 22), 0xC0);
  EXPECT_EQ(S::char_at(77, 22), 0xD9);
  EXPECT_EQ(S::bg_at(78, 5), 0);
  EXPECT_EQ(S::bg_at(3, 23), 0);
  // The box around the value.
  EXPECT_EQ(S::char_at(17, 4), 194);
  EXPECT_EQ(S::char_at(17, 5), 179);
  EXPECT_EQ(S::char_at(17, 6), 179);
  EXPECT_EQ(S::char_at(2, 7), 195);
  for (int x = 3; x <= 16; ++x) EXPECT_EQ(S::char_at(x, 7), 196) << x;
  EXPECT_EQ(S::char_at(17, 7), 217);
  EXPECT_EQ(S::attr_at(17, 7), border_attr());
  // The two dividers.
  for (int y : {12, 19}) {
    EXPECT_EQ(S::char_at(2, y), 195) << y;
    for (int x = 3; x <= 76; ++x) EXPECT_EQ(S::char_at(x, y), 196) << x << "," << y;
    EXPECT_EQ(S::char_at(77, y), 180) << y;
    EXPECT_EQ(S::attr_at(40, y), border_attr());
  }
  // The brackets and the method names, the current one highlighted.
  // The input's bracket goes on to its fourth method, At, on row 11.
  const uint8_t bracket[5] = {218, 179, 197, 179, 192};
  const uint8_t input_bracket[6] = {218, 179, 197, 179, 195, 192};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(S::char_at(42, 6 + i), input_bracket[i]) << 6 + i;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(S::char_at(42, 13 + i), bracket[i]) << 13 + i;
  EXPECT_EQ(S::text_at(43, 11, 2), "At");
  EXPECT_EQ(S::attr_at(43, 11), default_attr());
  EXPECT_EQ(S::text_at(43, 18, 2), "  ") << "an output has no At";
  for (int first : {6, 13}) {
    EXPECT_EQ(S::text_at(43, first, 7), "Verbose");
    EXPECT_EQ(S::text_at(43, first + 2, 4), "Time");
    EXPECT_EQ(S::text_at(43, first + 4, 6), "Random");
    EXPECT_EQ(S::attr_at(43, first), text_attr());
    EXPECT_EQ(S::attr_at(43, first + 2), default_attr());
    EXPECT_EQ(S::attr_at(43, first + 4), default_attr());
  }
  // The buttons, VALUE marked.
  for (int n = 0; n < 12; ++n) expect_face(n, n == 0);
  // The value, the names and the numbers.
  EXPECT_EQ(S::text_at(13, 5, 3), "$3C");
  EXPECT_EQ(S::attr_at(13, 5), text_attr());
  EXPECT_EQ(S::text_at(18, 8, 12), "none        ");
  EXPECT_EQ(S::text_at(19, 15, 12), "none        ");
  EXPECT_EQ(S::attr_at(18, 8), text_attr());
  EXPECT_EQ(S::text_at(63, 8, 14), "1.00E-04      ");
  EXPECT_EQ(S::text_at(63, 9, 3), "sec");
  EXPECT_EQ(S::attr_at(63, 8), text_attr());
  EXPECT_EQ(S::attr_at(63, 9), default_attr());
  EXPECT_EQ(S::text_at(60, 10, 17), "1.00E-04 to      ");
  EXPECT_EQ(S::text_at(60, 11, 17), "5.00E-04 sec     ");
  EXPECT_EQ(S::attr_at(60, 10), text_attr());
  EXPECT_EQ(S::attr_at(69, 10), default_attr());  // "to"
  EXPECT_EQ(S::text_at(63, 15, 14), "1.00E+00      ");
  EXPECT_EQ(S::text_at(63, 16, 3), "sec");
  EXPECT_EQ(S::text_at(60, 17, 17), "1.00E+00 to      ");
  EXPECT_EQ(S::text_at(60, 18, 17), "5.00E+00 sec     ");
}

TEST_F(PortDialogTest, AllButtonsByFlagsAndThePressedLook) {
  window_back(2, 78, 4, 23, s_colors.menu_background, s_colors.window_border, 1);
  BOOLEAN flags[12] = {};
  flags[3] = flags[11] = TRUE;
  put_all_buttons(flags);
  for (int n = 0; n < 12; ++n) expect_face(n, n == 3 || n == 11);

  // Pressed: the face one cell to the right, marked, the shadow gone.
  uint64_t start = script.clock_ms();
  push_correct_button(2);
  EXPECT_EQ(script.clock_ms(), start);
  EXPECT_EQ(S::char_at(33, 8), ' ');
  EXPECT_EQ(S::bg_at(33, 8), s_colors.menu_background);
  EXPECT_EQ(S::text_at(34, 8, 8), "[METHOD]");
  EXPECT_EQ(S::attr_at(34, 8), make_attr(s_colors.button_background, s_colors.button_text));
  EXPECT_EQ(S::text_at(33, 9, 9), "         ");
  EXPECT_EQ(S::bg_at(41, 9), s_colors.menu_background);
  // The two reset buttons pause after the press.
  for (int n : {10, 11}) {
    start = script.clock_ms();
    push_correct_button(n);
    EXPECT_EQ(script.clock_ms() - start, 150u) << n;
  }
  EXPECT_EQ(S::text_at(41, 20, 19), "[RESET OUTPUT FILE]");
}

TEST_F(PortDialogTest, OkClosesRestoringTheScreenAndRefreshesTheRegisters) {
  screen_view.refresh_reg_window = FALSE;
  click_ok();
  modify_port(porta_info);
  EXPECT_EQ(screen_diff(before, snapshot()), "");
  EXPECT_TRUE(screen_view.refresh_reg_window);

  // The same by keys: nine Tabs to OK, Enter.
  press_by_keys(9);
  modify_port(porta_info);
  EXPECT_TRUE(script.script_done());
  EXPECT_EQ(screen_diff(before, snapshot()), "");
}

TEST_F(PortDialogTest, TabAndShiftTabMoveTheMarkAndWrap) {
  script.key(KEY_TAB).key(KEY_TAB);
  hold_open([] { modify_port(porta_info); });
  for (int n = 0; n < 12; ++n) expect_face(n, n == 2);

  script.extended(SCAN_SHIFT_TAB).extended(SCAN_SHIFT_TAB).extended(SCAN_SHIFT_TAB);
  hold_open([] { modify_port(porta_info); });  // opens afresh on VALUE, then back past it
  for (int n = 0; n < 12; ++n) expect_face(n, n == 9);

  for (int i = 0; i < 12; ++i) script.key(KEY_TAB);
  script.key('x').key(KEY_ESCAPE).extended(SCAN_F2);  // ignored
  hold_open([] { modify_port(porta_info); });
  for (int n = 0; n < 12; ++n) expect_face(n, n == 0);
}

TEST_F(PortDialogTest, ValueGoesStraightIntoTheImage) {
  link_port_output(portb_info, "log.txt");
  script.enter().type("$5A").enter();
  hold_open([] { modify_port(portb_info); });
  EXPECT_EQ(emul_ptr[0x1004], 0x5A);  // port B's register, offset 4
  EXPECT_EQ(S::text_at(13, 5, 3), "$5A");
  EXPECT_EQ(S::attr_at(13, 5), text_attr());
  std::fflush(portb_info.output);
  EXPECT_EQ(read_file("log.txt"), "") << "no port file output for the dialog's store";
  // Decimal works too; the low byte is kept.
  script.enter().type("300").enter();
  hold_open([] { modify_port(portd_info); });
  EXPECT_EQ(emul_ptr[0x1008], 300 & 0xFF);
}

TEST_F(PortDialogTest, InputFileLinksAndEscapeKeepsTheLinkWhereItWas) {
  write_file("data.txt", "11 22 33");
  press_by_keys(1);
  script.type("data.txt").enter();
  hold_open([] { modify_port(porte_info); });
  ASSERT_NE(porte_info.input, nullptr);
  EXPECT_STREQ(porte_info.input_filename, "data.txt");
  EXPECT_EQ(S::text_at(18, 8, 12), "data.txt    ");
  uint8_t v = 0;
  ASSERT_TRUE(read_port_value(porte_info.input, &v));
  EXPECT_EQ(v, 0x11);

  FILE* const open_before = porte_info.input;
  press_by_keys(1);
  script.type("other").escape();
  hold_open([] { modify_port(porte_info); });
  EXPECT_EQ(porte_info.input, open_before);
  EXPECT_STREQ(porte_info.input_filename, "data.txt");
  EXPECT_EQ(S::text_at(18, 8, 12), "data.txt    ");
  ASSERT_TRUE(read_port_value(porte_info.input, &v));
  EXPECT_EQ(v, 0x22) << "the reading position is kept";

  // RESET INPUT FILE: reading starts again from the beginning.
  press_by_keys(10);
  hold_open([] { modify_port(porte_info); });
  ASSERT_TRUE(read_port_value(porte_info.input, &v));
  EXPECT_EQ(v, 0x11);

  // "none" in any case unlinks (the box starts with "data.txt").
  press_by_keys(1);
  script.type(std::string(8, '\b') + "NoNe").enter();
  hold_open([] { modify_port(porte_info); });
  EXPECT_EQ(porte_info.input, nullptr);
  EXPECT_EQ(S::text_at(18, 8, 12), "NoNe        ");
}

TEST_F(PortDialogTest, AFileThatCannotBeOpenedShowsItsErrorOverTheDialog) {
  struct Case {
    int button;
    const char* error;
    int name_x, name_y;
  };
  const Case cases[] = {{1, "ERROR: Unable to open input file", 18, 8}, {5, "ERROR: Unable to open output file", 19, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    press_by_keys(c.button);
    script.type("no/dir/x").enter();
    hold_open([] { modify_port(portc_info); });
    EXPECT_EQ(S::text_at(27, 6, static_cast<int>(std::string(c.error).size())), c.error);
    EXPECT_EQ(S::text_at(38, 10, 4), "[OK]");
    // Under the box the dialog is whole, and under the dialog the screen.
    restore_video(25, 65, 5, 14, 0);
    EXPECT_EQ(S::char_at(2, 4), 0xDA);
    EXPECT_EQ(S::char_at(17, 4), 194);
    restore_video(2, 79, 4, 24, 1);
    EXPECT_EQ(screen_diff(before, snapshot()), "");
    EXPECT_EQ(portc_info.input, nullptr);
    EXPECT_EQ(portc_info.output, nullptr);

    press_by_keys(c.button);
    script.type("no/dir/x").enter().enter();  // the name, then the box's OK
    hold_open([] { modify_port(portc_info); });
    EXPECT_EQ(S::text_at(c.name_x, c.name_y, 12), "none        ");
    EXPECT_EQ(S::text_at(27, 6, 10), "          ") << "the box has closed";
    EXPECT_STREQ(c.button == 1 ? portc_info.input_filename : portc_info.output_filename, "none");
    restore_video(2, 79, 4, 24, 1);
    EXPECT_EQ(screen_diff(before, snapshot()), "");
  }
}

TEST_F(PortDialogTest, TheTitleNamesThePort) {
  struct Case {
    PORT_INFO* port;
    const char* title;
  };
  const Case cases[] = {{&porta_info, " PORT A "}, {&portb_info, " PORT B "}, {&portc_info, " PORT C "},
                        {&portd_info, " PORT D "}, {&porte_info, " PORT E "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    hold_open([&] { modify_port(*c.port); });
    // Centred on the top frame (columns 2 to 77), in the frame's colours.
    EXPECT_EQ(S::text_at(36, 4, 8), c.title);
    EXPECT_EQ(S::attr_at(36, 4), border_attr());
    EXPECT_EQ(S::attr_at(43, 4), border_attr());
    EXPECT_EQ(S::char_at(35, 4), 196);
    EXPECT_EQ(S::char_at(44, 4), 196);
    EXPECT_EQ(S::char_at(17, 4), 194) << "the value box's joint stays";
    restore_video(2, 79, 4, 24, 1);
  }
}

// The file boxes start with the linked name ("none" is no name). Enter on
// it leaves the link as it was: the reading place of the input, the lines
// of the output. The name can be edited.
TEST_F(PortDialogTest, AFileBoxStartsWithTheLinkedNameAndEnterKeepsTheLink) {
  write_file("data.txt", "11 22 33");
  ASSERT_TRUE(link_port_input(portb_info, "data.txt"));
  ASSERT_TRUE(link_port_output(portb_info, "out.txt"));
  uint8_t v = 0;
  ASSERT_TRUE(read_port_value(portb_info.input, &v));
  ASSERT_EQ(v, 0x11);
  current.us = 42;
  memwrite(0x1004, 0x0F);
  std::fflush(portb_info.output);
  ASSERT_EQ(read_file("out.txt"), "42 us 00001111\n");

  struct Box {
    PORT_INFO* port;
    int button, x, y;
    const char* shown;
  };
  const Box boxes[] = {{&portb_info, 1, 18, 8, "data.txt    "}, {&portb_info, 5, 19, 15, "out.txt     "},
                       {&portc_info, 1, 18, 8, "            "}, {&portc_info, 5, 19, 15, "            "}};
  for (const Box& b : boxes) {
    SCOPED_TRACE(testing::Message() << b.button << " " << b.shown);
    press_by_keys(b.button);
    hold_open([&] { modify_port(*b.port); });
    EXPECT_EQ(S::text_at(b.x, b.y, 12), b.shown);
    for (int col = b.x; col < b.x + 12; ++col) EXPECT_EQ(S::attr_at(col, b.y), field_attr()) << col;
    EXPECT_EQ(where_x(), b.x + static_cast<int>(std::string(b.shown).find_last_not_of(' ') + 1));
    EXPECT_EQ(where_y(), b.y);
    restore_video(2, 79, 4, 24, 1);
  }

  FILE* const input_before = portb_info.input;
  FILE* const output_before = portb_info.output;
  // INPUT FILE, Enter; four Tabs to OUTPUT FILE, Enter; four Tabs to OK.
  press_by_keys(1);
  script.enter().key(KEY_TAB).key(KEY_TAB).key(KEY_TAB).key(KEY_TAB).enter().enter();
  script.key(KEY_TAB).key(KEY_TAB).key(KEY_TAB).key(KEY_TAB).enter();
  modify_port(portb_info);
  EXPECT_TRUE(script.script_done());
  EXPECT_EQ(portb_info.input, input_before);
  EXPECT_EQ(portb_info.output, output_before);
  EXPECT_STREQ(portb_info.input_filename, "data.txt");
  EXPECT_STREQ(portb_info.output_filename, "out.txt");
  ASSERT_TRUE(read_port_value(portb_info.input, &v));
  EXPECT_EQ(v, 0x22) << "the reading place is kept";
  std::fflush(portb_info.output);
  EXPECT_EQ(read_file("out.txt"), "42 us 00001111\n") << "the output is not emptied";

  // Edited: "data.txt" less "txt", then "two".
  write_file("data.two", "77");
  press_by_keys(1);
  script.type("\b\b\btwo").enter();
  hold_open([] { modify_port(portb_info); });
  EXPECT_STREQ(portb_info.input_filename, "data.two");
  EXPECT_EQ(S::text_at(18, 8, 12), "data.two    ");
  ASSERT_TRUE(read_port_value(portb_info.input, &v));
  EXPECT_EQ(v, 0x77);
}

// A port file name has at most 12 characters (the port record and the port
// set file hold 13 bytes): a longer one is refused with the reason on the
// status line, and the link stays as it was; 12 characters link.
TEST_F(PortDialogTest, ANameLongerThanTwelveCharactersIsRefused) {
  write_file("data.txt", "11 22 33");
  write_file("twelve.chars", "44");
  struct Case {
    const char* what;
    int button;
    const char* linked;  // before, or nullptr
  };
  const Case cases[] = {
      {"input, linked", 1, "data.txt"},
      {"input, none", 1, nullptr},
      {"output, linked", 5, "old.txt"},
      {"output, none", 5, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool input = c.button == 1;
    close_all_port_files();
    port_defaults();
    if (c.linked) {
      ASSERT_TRUE(input ? link_port_input(portd_info, c.linked) : link_port_output(portd_info, c.linked));
    }
    FILE* const stream = input ? portd_info.input : portd_info.output;
    const char* const name = input ? portd_info.input_filename : portd_info.output_filename;
    const std::string name_before = name;
    show_status_message("");  // a blank status line

    press_by_keys(c.button);
    script.type(std::string(12, '\b') + "thirteen.char").enter();  // 13 characters
    hold_open([] { modify_port(portd_info); });
    EXPECT_EQ(S::text_at(1, 24, 58), std::string(PORT_NAME_TOO_LONG) + std::string(58 - 41, ' '));
    EXPECT_EQ(input ? portd_info.input : portd_info.output, stream);
    EXPECT_EQ(std::string(name), name_before);
    EXPECT_EQ(S::text_at(input ? 18 : 19, input ? 8 : 15, 12), (name_before + "            ").substr(0, 12));
    EXPECT_EQ(S::text_at(27, 6, 5), "     ") << "no error box";
    EXPECT_EQ(read_file("thirteen.char"), "<missing>");
    EXPECT_EQ(read_file("thirteen.cha"), "<missing>") << "nor the name cut to 12";
    if (input && stream) {
      uint8_t v = 0;
      ASSERT_TRUE(read_port_value(portd_info.input, &v));
      EXPECT_EQ(v, 0x11) << "the reading place is kept";
    }
    restore_video(2, 79, 4, 24, 1);

    // Twelve characters link.
    show_status_message("");
    press_by_keys(c.button);
    script.type(std::string(12, '\b') + "twelve.chars").enter();
    hold_open([] { modify_port(portd_info); });
    EXPECT_STREQ(name, "twelve.chars");
    EXPECT_NE(input ? portd_info.input : portd_info.output, nullptr);
    EXPECT_EQ(S::text_at(1, 24, 41), std::string(41, ' '));
    restore_video(2, 79, 4, 24, 1);
  }
}

TEST_F(PortDialogTest, OutputFileEmptiesItsFileAndResetOutputEmptiesItAgain) {
  write_file("out.txt", "old lines\n");
  press_by_keys(5);
  script.type("out.txt").enter();
  click_ok();
  modify_port(portb_info);
  ASSERT_NE(portb_info.output, nullptr);
  EXPECT_EQ(read_file("out.txt"), "");
  current.us = 42;
  memwrite(0x1004, 0x0F);
  std::fflush(portb_info.output);
  EXPECT_EQ(read_file("out.txt"), "42 us 00001111\n");

  press_by_keys(11);
  click_ok();
  const uint64_t start = script.clock_ms();
  modify_port(portb_info);
  EXPECT_GE(script.clock_ms() - start, 150u) << "the reset button pauses";
  ASSERT_NE(portb_info.output, nullptr);
  EXPECT_EQ(read_file("out.txt"), "");

  // A reset with no file named does nothing and reports nothing.
  press_by_keys(10);
  hold_open([] { modify_port(portb_info); });
  EXPECT_EQ(portb_info.input, nullptr);
  EXPECT_EQ(S::text_at(27, 6, 5), "     ");
}

TEST_F(PortDialogTest, MethodStepsThroughTheThreeAndBack) {
  link_port_output(portc_info, "log.txt");
  const uint8_t methods[] = {PORT_TIME, PORT_RANDOM, PORT_VERBOSE};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    press_by_keys(6);
    hold_open([] { modify_port(portc_info); });
    EXPECT_EQ(portc_info.output_method, methods[i]);
    EXPECT_EQ(timed_port_links_active, methods[i] != PORT_VERBOSE);
    for (int m = 0; m < 3; ++m)
      EXPECT_EQ(S::attr_at(43, 13 + 2 * m), m == methods[i] ? text_attr() : default_attr()) << m;
    EXPECT_EQ(portc_info.input_method, PORT_VERBOSE) << "the input's method stays";
  }
}

TEST_F(PortDialogTest, HoldingTheButtonOnMethodRepeatsAboutEvery150Ms) {
  script.press(36, 8).idle(7).release(36, 8);
  script.key(KEY_TAB).key(KEY_TAB).key(KEY_TAB).key(KEY_TAB).key(KEY_TAB).key(KEY_TAB).key(KEY_TAB).enter();  // OK
  const uint64_t start = script.clock_ms();
  modify_port(porta_info);
  EXPECT_TRUE(script.script_done());
  // Nothing but the method's pause takes time in this script.
  const uint64_t held = script.clock_ms() - start;
  const int advances = static_cast<int>(held / 150);
  EXPECT_EQ(held % 150, 0u);
  EXPECT_GE(advances, 3);
  EXPECT_EQ(porta_info.input_method, advances % 4);  // Verbose, Time, Random, At
}

TEST_F(PortDialogTest, IntervalAndRangeFields) {
  press_by_keys(3);
  script.type("2.5e-3").enter();
  hold_open([] { modify_port(porta_info); });
  EXPECT_FLOAT_EQ(porta_info.input_interval, 0.0025f);
  EXPECT_EQ(S::text_at(63, 8, 14), "2.50E-03      ");

  // Escape keeps the value; an empty entry with Enter gives 0.
  press_by_keys(7);
  script.type("9").escape();
  hold_open([] { modify_port(porta_info); });
  EXPECT_EQ(porta_info.output_interval, 1.0f);
  EXPECT_EQ(S::text_at(63, 15, 8), "1.00E+00");
  press_by_keys(7);
  script.enter();
  hold_open([] { modify_port(porta_info); });
  EXPECT_EQ(porta_info.output_interval, 0.0f);
  EXPECT_EQ(S::text_at(63, 15, 8), "0.00E+00");

  // The range: low bound, then high bound; Escape on the first skips the second.
  press_by_keys(4);
  script.type("0.001").enter().type("-2").enter();
  hold_open([] { modify_port(porta_info); });
  EXPECT_FLOAT_EQ(porta_info.input_range[0], 0.001f);
  EXPECT_FLOAT_EQ(porta_info.input_range[1], -2.0f);
  EXPECT_EQ(S::text_at(60, 10, 12), "1.00E-03 to ");
  EXPECT_EQ(S::text_at(60, 11, 13), "-2.00E+00 sec");
  press_by_keys(8);
  script.type("7").escape().type("8").enter();
  hold_open([] { modify_port(porta_info); });
  EXPECT_EQ(porta_info.output_range[0], 1.0f);
  EXPECT_EQ(porta_info.output_range[1], 5.0f);
  // Escape on the second keeps the high bound alone.
  press_by_keys(8);
  script.type("3").enter().escape();
  hold_open([] { modify_port(porta_info); });
  EXPECT_EQ(porta_info.output_range[0], 3.0f);
  EXPECT_EQ(porta_info.output_range[1], 5.0f);
}

TEST_F(PortDialogTest, TimeFieldsTakeUnitsAndRefuseWhatIsNoTime) {
  simulation.crystal_freq = 2;  // 8 MHz: a cycle is 0.5 us
  struct Case {
    int button;
    const char* typed;
    bool taken;
    float value;  // the interval, or the range's low bound
  };
  const Case cases[] = {
      {3, "100us", true, 1e-4f},      {3, "2ms", true, 2e-3f},   {7, "1024cycles", true, 512e-6f},
      {7, "0.25", true, 0.25f},       {3, "1e40", true, FLT_MAX}, {3, "12 ms", false, 0},
      {7, "fast", false, 0},          {4, "10us", true, 1e-5f},   {8, "3cycle", true, 1.5e-6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    porta_info.input_interval = porta_info.output_interval = 7.0f;
    porta_info.input_range[0] = porta_info.output_range[0] = 7.0f;
    show_status_message("");
    press_by_keys(c.button);
    script.type(c.typed).enter();
    if ((c.button == 4 || c.button == 8) && c.taken) script.type("1ms").enter();  // the high bound
    hold_open([] { modify_port(porta_info); });
    const float got = c.button == 3   ? porta_info.input_interval
                      : c.button == 7 ? porta_info.output_interval
                      : c.button == 4 ? porta_info.input_range[0]
                                      : porta_info.output_range[0];
    EXPECT_FLOAT_EQ(got, c.taken ? c.value : 7.0f);
    if (c.taken && (c.button == 4 || c.button == 8)) {
      EXPECT_FLOAT_EQ(c.button == 4 ? porta_info.input_range[1] : porta_info.output_range[1], 1e-3f);
    }
    EXPECT_EQ(S::text_at(1, 24, 10) == "Not a time", !c.taken) << S::text_at(1, 24, 58);
  }
}

TEST_F(PortDialogTest, TheInputMethodStepsThroughAtTheOutputsDoesNot) {
  TempDir::write("stim.txt", std::string("10 01\n"));
  ASSERT_TRUE(link_port_input(porta_info, "stim.txt"));
  const uint8_t methods[] = {PORT_TIME, PORT_RANDOM, PORT_AT, PORT_VERBOSE};
  const int rows[] = {6, 8, 10, 11};
  for (uint8_t method : methods) {
    SCOPED_TRACE(int{method});
    press_by_keys(2);
    hold_open([] { modify_port(porta_info); });
    EXPECT_EQ(porta_info.input_method, method);
    EXPECT_EQ(timed_port_links_active, method != PORT_VERBOSE);
    for (int m = 0; m < 4; ++m) EXPECT_EQ(S::attr_at(43, rows[m]), m == method ? text_attr() : default_attr()) << m;
  }
  porta_info.output_method = PORT_RANDOM;
  press_by_keys(6);
  hold_open([] { modify_port(porta_info); });
  EXPECT_EQ(porta_info.output_method, PORT_VERBOSE) << "an output has three methods";
}

TEST_F(PortDialogTest, PortBsInputAndPortEsOutputSayTheyAreNeverUsed) {
  struct Case {
    PORT_INFO* port;
    bool input_unused, output_unused;
  };
  const Case cases[] = {{&portb_info, true, false}, {&porte_info, false, true}, {&porta_info, false, false},
                        {&portd_info, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port->address);
    static PORT_INFO* shown;
    shown = c.port;
    hold_open([] { modify_port(*shown); });
    EXPECT_EQ(S::text_at(4, 10, 25), c.input_unused ? "never used: no input pins" : std::string(25, ' '));
    EXPECT_EQ(S::text_at(4, 17, 26), c.output_unused ? "never used: no output pins" : std::string(26, ' '));
  }
}

TEST_F(PortDialogTest, AClickOnALabelPressesItAClickOnItsShadowDoesNot) {
  // METHOD (input) at column 33: face 33..40, shadow column 41 and row 9.
  struct Case {
    int col, row;
    int advances;
  };
  const Case cases[] = {{33, 8, 1}, {40, 8, 1}, {41, 8, 0}, {35, 9, 0}, {32, 8, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.col << "," << c.row);
    porta_info.input_method = PORT_VERBOSE;
    click(c.col, c.row);
    click_ok();
    modify_port(porta_info);
    EXPECT_EQ(porta_info.input_method, c.advances);
  }
  // Every button's first and last column: OK closes at either end.
  for (int col : {4, 7}) {
    click(col, 20);
    modify_port(porta_info);  // returns
    EXPECT_EQ(screen_diff(before, snapshot()), "") << col;
  }
}

TEST_F(PortDialogTest, ThePortChooserOpensTheChosenPort) {
  emul_ptr[0x1003] = 0xC3;  // PORTC
  script.key('c');  // hot key of "portC"
  hold_open([] { modify_ports(); });
  EXPECT_EQ(S::text_at(13, 5, 3), "$C3");
  restore_video(2, 79, 4, 24, 1);
  EXPECT_EQ(screen_diff(before, snapshot()), "");

  // The menu itself: five items at (10, 10).
  hold_open([] { modify_ports(); });
  EXPECT_EQ(S::char_at(10, 10), 0xDA);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(S::text_at(12, 11 + i, 5), std::string("port") + char('A' + i));
  restore_video(10, 20, 10, 18, 0);

  script.escape();
  modify_ports();
  EXPECT_TRUE(script.script_done());
  EXPECT_EQ(screen_diff(before, snapshot()), "");
}

TEST_F(PortDialogTest, ARightClickOnAPortLineOpensThatPortsDialog) {
  struct Case {
    int row;
    uint16_t address;
  };
  const Case cases[] = {{16, 0x1000}, {17, 0x1004}, {18, 0x1003}, {20, 0x1008}, {21, 0x100A}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    emul_ptr[c.address] = 0;
    for (int col : {50, 64}) {
      // The right button held, then the dialog's keys and its OK.
      script.mouse(col, c.row, false, true).enter().type("$6B").enter().mouse(col, c.row, false, false);
      click_ok();
      main_loop_pass();
      EXPECT_EQ(emul_ptr[c.address], 0x6B) << col;
      emul_ptr[c.address] = 0;
    }
  }
}

}  // namespace
