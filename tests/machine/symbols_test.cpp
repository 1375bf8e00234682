// The symbol table: lookups by address and by name, the nearest names of an
// unknown one, and address options that take either.
#include "machine/symbols.h"

#include <gtest/gtest.h>

namespace {

// Six additions, out of address order, make five symbols.
SymbolTable sample() {
  SymbolTable t;
  t.add("delay", 0xE00C);
  t.add("_start", 0xE000);
  t.add("loop", 0xE004);
  t.add("main", 0xE000);  // a second name of $E000
  t.add("done", 0xE020);
  t.add("delay", 0xE100);  // a name already there keeps its address
  return t;
}

TEST(SymbolTable, KeepsAddressOrderAndTheFirstNameOfAnAddress) {
  const SymbolTable t = sample();
  ASSERT_EQ(t.size(), 5u);
  std::vector<std::string> names;
  for (const Symbol& s : t.by_address()) names.push_back(s.name);
  // add() sorts by address but does not rank names: _start stays ahead of main because it was
  // added first. Putting names without '_' first is left to the readers of symbol files.
  EXPECT_EQ(names, (std::vector<std::string>{"_start", "main", "loop", "delay", "done"}));
  ASSERT_NE(t.at(0xE000), nullptr);
  EXPECT_EQ(t.at(0xE000)->name, "_start");
  // at() wants the exact address, where containing() would give _start.
  EXPECT_EQ(t.at(0xE001), nullptr);
  uint16_t a = 0;
  EXPECT_TRUE(t.find("main", a));
  EXPECT_EQ(a, 0xE000);
  EXPECT_TRUE(t.find("delay", a));
  EXPECT_EQ(a, 0xE00C);
  EXPECT_FALSE(t.find("Delay", a));
}

TEST(SymbolTable, ContainingIsTheLastSymbolAtOrBelow) {
  const SymbolTable t = sample();
  // Both sides of each boundary matter: $E01F still belongs to delay at $E00C, one byte before
  // done. The last symbol has no end, so $FFFF gives done, and below the first one there is none.
  const struct {
    uint16_t address;
    const char* name;  // nullptr: none
  } cases[] = {{0x0000, nullptr}, {0xDFFF, nullptr}, {0xE000, "_start"}, {0xE003, "_start"},
               {0xE004, "loop"},  {0xE01F, "delay"}, {0xE020, "done"},   {0xFFFF, "done"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    const Symbol* s = t.containing(c.address);
    if (!c.name) {
      EXPECT_EQ(s, nullptr);
    } else {
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->name, c.name);
    }
  }
}

TEST(SymbolTable, UnknownNamesListTheNearest) {
  const SymbolTable t = sample();
  // The second argument limits how many names come back, nearest first.
  EXPECT_EQ(t.nearest("delya", 2), (std::vector<std::string>{"delay", "done"}));
  EXPECT_EQ(unknown_symbol_message(t, "lop"), "unknown symbol 'lop' (nearest: loop, done, delay)");
  // With an empty table the message says so instead of offering an empty list.
  EXPECT_EQ(unknown_symbol_message(SymbolTable{}, "x"), "unknown symbol 'x' (the program has no symbols)");
}

// "$" and "0x" both mark hex, and bare digits are decimal. 65535 is the last address; 65536 must
// be refused, not wrapped to 0.
TEST(ParseAddress, NamesAndNumbers) {
  const SymbolTable t = sample();
  const struct {
    const char* text;
    bool ok;
    uint16_t address;
  } cases[] = {{"done", true, 0xE020}, {"_start", true, 0xE000}, {"$E00C", true, 0xE00C}, {"0x10", true, 0x10},
               {"4096", true, 4096},   {"65535", true, 0xFFFF},  {"65536", false, 0},      {"dne", false, 0},
               {"", false, 0},         {"-1", false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    uint16_t a = 0;
    std::string error;
    EXPECT_EQ(parse_address(c.text, t, a, error), c.ok) << error;
    if (c.ok) {
      EXPECT_EQ(a, c.address);
    } else {
      // A refusal must give a reason, for the empty text too.
      EXPECT_FALSE(error.empty());
    }
  }
}

}  // namespace
