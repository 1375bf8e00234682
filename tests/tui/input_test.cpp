// The input fields: the key rules of get_value, get_name and getfloat, their
// echo on the screen, and the hexadecimal conversion of value.
#include "tui/input.h"

#include <algorithm>
#include <cstring>

#include "tests/tui/ui_fixture.h"

namespace {

using S = ScriptedBackend;

constexpr int X = 20, Y = 7, BG = 4, FG = 14;
constexpr uint8_t FIELD = (BG << 4) | FG;

class InputTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    fill_pattern();
  }
  // Queues the keys; "\b" is Backspace, "\x1b" Escape, "\r" Enter.
  void keys(const std::string& text) { script.type(text); }
};

// ---- get_value ----

struct ValueCase {
  const char* keys;
  int n;
  uint16_t result;
  const char* shown;  // the field's cells afterwards
  bool empty;         // Enter without a digit
};

const ValueCase value_cases[] = {
    {"12\b\r", 4, 1, "1    ", false},
    {"$1A2B\r", 4, 6699, "$1A2B", false},
    {"$1a2b\r", 4, 6699, "$1a2b", false},
    {"$\r", 4, 0, "$    ", true},
    {"\r", 4, 0, "     ", true},
    {"0\r", 4, 0, "0    ", false},
    {"$0\r", 4, 0, "$0   ", false},
    {"5\b\r", 4, 0, "     ", true},
    {"99999\r", 4, 34463, "99999", false},
    {"655351\r", 4, 65535, "65535", false},   // a sixth decimal digit is refused
    {"$FFFFF\r", 4, 0xFFFF, "$FFFF", false},  // a fifth hexadecimal digit is refused
    {"65536\r", 4, 0, "65536", false},
    {"A12\r", 4, 12, "12   ", false},        // a letter first is refused
    {"$\bA7\r", 4, 7, "7    ", false},       // ... and after "$" and Backspace
    {"1$2\r", 4, 12, "12   ", false},        // "$" only at the start
    {"$12\b\b\b99\r", 4, 99, "99   ", false},  // removing "$" makes it decimal again
    {"\b\b5\r", 4, 5, "5    ", false},       // Backspace on an empty entry
    {"7 x-\t\r", 4, 7, "7    ", false},       // other keys ignored
    {"$FF\r", 2, 0xFF, "$FF", false},
    {"$FFF\r", 2, 0xFF, "$FF", false},
    {"999\r", 2, 999, "999", false},          // the caller keeps the low byte
    {"1234\r", 2, 123, "123", false},
};

TEST_F(InputTest, GetValueKeyRules) {
  for (const ValueCase& c : value_cases) {
    SCOPED_TRACE(c.keys);
    keys(c.keys);
    const NumberEntry entry = read_number(X, Y, c.n, BG, FG);
    EXPECT_FALSE(entry.cancelled);
    EXPECT_EQ(entry.value, c.result);
    EXPECT_EQ(entry.empty, c.empty);
    EXPECT_EQ(S::text_at(X, Y, c.n + 1), c.shown);
    EXPECT_TRUE(script.script_done());

    keys(c.keys);
    uint16_t out = 0xBEEF;
    EXPECT_TRUE(get_value(X, Y, c.n, BG, FG, &out));
    EXPECT_EQ(out, c.result);
  }
}

// Escape ends the field at once, whatever was typed: nothing to store, and
// get_value leaves its destination as it was. The keys after it are left
// for whoever reads next.
TEST_F(InputTest, EscapeCancelsTheField) {
  for (const char* typed : {"", "$", "12", "$1A2B", "5\b"}) {
    SCOPED_TRACE(typed);
    script.type(typed).escape().type("9\r");
    const NumberEntry entry = read_number(X, Y, 4, BG, FG);
    EXPECT_TRUE(entry.cancelled);
    uint16_t out = 0xBEEF;
    EXPECT_TRUE(get_value(X, Y, 4, BG, FG, &out)) << "9 and Enter for the next field";
    EXPECT_EQ(out, 9);

    script.type(typed).escape();
    out = 0xBEEF;
    EXPECT_FALSE(get_value(X, Y, 4, BG, FG, &out));
    EXPECT_EQ(out, 0xBEEF);
    EXPECT_TRUE(script.script_done());
  }
}

TEST_F(InputTest, GetValueIgnoresExtendedKeysWhole) {
  // The scan codes of Up, Left, Enter-like 13 and Escape-like 27 are not
  // taken as keys.
  script.extended(SCAN_UP).type("$").extended(SCAN_LEFT).extended(KEY_ENTER).extended(KEY_ESCAPE);
  script.extended('5').type("2").enter();
  uint16_t out = 0;
  EXPECT_TRUE(get_value(X, Y, 4, BG, FG, &out));
  EXPECT_EQ(out, 2);
}

TEST_F(InputTest, GetValueFieldColoursAndCursor) {
  keys("$1");
  hold_open([] { read_number(X, Y, 4, BG, FG); });
  for (int col = X; col <= X + 4; ++col) EXPECT_EQ(S::attr_at(col, Y), FIELD) << col;
  EXPECT_EQ(S::attr_at(X + 5, Y), (Y * 3 + X + 5) & 0x7F);  // n + 1 cells only
  EXPECT_EQ(where_x(), X + 2);
  EXPECT_EQ(where_y(), Y);
}

TEST_F(InputTest, BackspaceBlanksTheCellAndLeavesTheCursorThere) {
  keys("$12\b");
  hold_open([] { read_number(X, Y, 4, BG, FG); });
  EXPECT_EQ(S::text_at(X, Y, 5), "$1   ");
  EXPECT_EQ(where_x(), X + 2);
}

// ---- get_name ----

TEST_F(InputTest, GetNameReturnsTheEntry) {
  struct Case {
    std::string keys;
    BOOLEAN ok;
    const char* name;
  } cases[] = {
      {"prog.s19\r", TRUE, "prog.s19"},
      {"a b~!\r", TRUE, "a b~!"},               // spaces and any printable character
      {"\r", TRUE, ""},                         // empty entry
      {"abcdefghijklmnop\r", TRUE, "abcdefghijkl"},  // stops at the capacity, 13 bytes
      {"abcdefghijklm\b\bZ\r", TRUE, "abcdefghijZ"},
      {"x\by\r", TRUE, "y"},
      {std::string("t\x01\x7f\tu\r"), TRUE, "tu"},  // control bytes and DEL ignored
      {"typed\x1b", FALSE, "unchanged"},
      {"\x1b", FALSE, "unchanged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    char destination[13] = "unchanged";
    keys(c.keys);
    EXPECT_EQ(get_name(destination, sizeof destination, X, Y, 12, BG, FG), c.ok);
    EXPECT_STREQ(destination, c.name);
    EXPECT_TRUE(script.script_done());
  }
}

TEST_F(InputTest, GetNameIgnoresExtendedKeysAndEchoesInItsField) {
  char destination[13] = "";
  script.type("ab").extended(SCAN_LEFT).extended('x').type("c");
  hold_open([&] { get_name(destination, sizeof destination, X, Y, 12, BG, FG); });
  EXPECT_EQ(S::text_at(X, Y, 13), "abc         " + std::string(1, static_cast<char>('A' + (Y * 7 + X + 12) % 26)));
  for (int col = X; col < X + 12; ++col) EXPECT_EQ(S::attr_at(col, Y), FIELD) << col;
  EXPECT_STREQ(destination, "");
}

// A long name in a field of 8 cells: the field shows the end of the text, the
// cursor just after it; Backspace brings back what scrolled out.
TEST_F(InputTest, GetNameScrollsALongNameInItsField) {
  constexpr int W = 8;
  const std::string long_text = std::string(190, 'p') + "/end.s19";  // 198 characters
  struct Case {
    const char* what;
    std::string initial, keys;
    std::string name;   // what Enter gives
    std::string shown;  // the field's W cells afterwards
  } cases[] = {
      {"fits", "", "abcdefgh\r", "abcdefgh", "abcdefgh"},
      {"one too many", "", "abcdefghi\r", "abcdefghi", "bcdefghi"},
      {"long", "", long_text + "\r", long_text, "/end.s19"},
      {"back past the scroll", "", "abcdefghijk\b\b\b\b\r", "abcdefg", "abcdefg "},
      {"back and on", "", "abcdefghijk\b\b\bXY\r", "abcdefghXY", "cdefghXY"},
      {"all back", "", "abcdefghijk" + std::string(11, '\b') + "\b\r", "", "        "},
      {"at the capacity", "", std::string(300, 'q') + "\bZ\r", std::string(254, 'q') + "Z", "qqqqqqqZ"},
      {"initial kept", "fibonacci_test.s19", "\r", "fibonacci_test.s19", "test.s19"},
      {"initial short", "log", "\r", "log", "log     "},
      {"initial edited", "fibonacci_test.s19", "\b\b\b\b\b\b\b\b\b\b\b_x\r", "fibonac_x", "ibonac_x"},
      {"initial cut to the capacity", std::string(400, 'r'), "\r", std::string(255, 'r'), "rrrrrrrr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fill_pattern();
    char destination[256] = "unchanged";
    // The console queues at most 255 key bytes: a long entry comes in parts.
    for (size_t i = 0; i < c.keys.size(); i += 200) {
      if (i > 0) script.idle(1);
      script.type(c.keys.substr(i, 200));
    }
    EXPECT_EQ(get_name(destination, sizeof destination, X, Y, W, BG, FG, c.initial.c_str()), TRUE);
    EXPECT_TRUE(script.script_done());
    EXPECT_EQ(std::string(destination), c.name);
    EXPECT_EQ(S::text_at(X, Y, W), c.shown);
    EXPECT_EQ(where_x(), X + std::min(static_cast<int>(c.name.size()), W));
    for (int col = X; col < X + W; ++col) EXPECT_EQ(S::attr_at(col, Y), FIELD) << col;
    EXPECT_EQ(S::attr_at(X + W, Y), (Y * 3 + X + W) & 0x7F) << "nothing drawn past the field";
  }
}

TEST_F(InputTest, GetNameShowsItsStartingTextAndEscapeKeepsTheDestination) {
  char destination[64] = "unchanged";
  hold_open([&] { get_name(destination, sizeof destination, X, Y, 8, BG, FG, "a_long_port_name"); });
  EXPECT_EQ(S::text_at(X, Y, 8), "ort_name");
  EXPECT_EQ(where_x(), X + 8);

  keys("\b\bxy\x1b");
  EXPECT_EQ(get_name(destination, sizeof destination, X, Y, 8, BG, FG, "a_long_port_name"), FALSE);
  EXPECT_STREQ(destination, "unchanged");
}

// ---- getfloat ----

TEST_F(InputTest, GetFloatReadsTheLeadingNumber) {
  struct Case {
    const char* keys;
    BOOLEAN ok;
    float result;
  } cases[] = {
      {"1.5e2\r", TRUE, 150.0f},
      {"-\r", TRUE, 0.0f},
      {"\r", TRUE, 0.0f},
      {"0.0001\r", TRUE, 0.0001f},
      {"+2.5\r", TRUE, 2.5f},
      {"1e\r", TRUE, 1.0f},             // the longest leading number
      {"3.5-2\r", TRUE, 3.5f},
      {"1x2,5\r", TRUE, 125.0f},        // other characters are not taken
      {"12345678901\r", TRUE, 12345678.0f},  // at most w = 8 characters
      {"12\b7\r", TRUE, 17.0f},
      {"2.5\x1b", FALSE, 0.0f},
      {"9e99\r", TRUE, 3.40282347e38f},  // too large for a float: the largest one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    float result = -7.0f;
    keys(c.keys);
    EXPECT_EQ(getfloat(X, Y, 8, BG, FG, &result), c.ok);
    EXPECT_FLOAT_EQ(result, c.result);
    EXPECT_TRUE(script.script_done());
  }
}

TEST_F(InputTest, GetFloatClearsItsWidthAndIgnoresExtendedKeys) {
  float result = 1.0f;
  script.type("1").extended(SCAN_RIGHT).extended('5').type("E3");
  hold_open([&] { getfloat(X, Y, 6, BG, FG, &result); });
  EXPECT_EQ(S::text_at(X, Y, 6), "1E3   ");
  for (int col = X; col < X + 6; ++col) EXPECT_EQ(S::attr_at(col, Y), FIELD) << col;
  EXPECT_NE(S::attr_at(X + 6, Y), FIELD);
  EXPECT_EQ(result, 0.0f);  // cleared before the first key
}

// ---- value ----

TEST(ValueTest, HexadecimalOfTheFirstCountCharacters) {
  struct Case {
    const char* text;
    int count;
    uint16_t result;
  } cases[] = {
      {"00FF", 4, 255},   {"1G", 2, 16},        {"12345", 5, 0x2345}, {"ffff", 4, 0xFFFF},
      {"aB", 2, 0xAB},    {"S1130000", 2, 0x01}, {"1234", 2, 0x12},   {"1234", 0, 0},
      {"1234", -3, 0},    {"zz9", 3, 9},         {"1", 2, 0x10},      {"", 3, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(value(c.text, c.count), c.result) << c.text << "," << c.count;
}

}  // namespace
