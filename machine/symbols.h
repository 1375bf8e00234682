// Names for addresses: the symbols of a program, from its ELF symbol table,
// an nm listing or a GNU ld map file, and the address fields and options
// that take a name where they take a number.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Symbol {
  std::string name;
  uint16_t address = 0;
};

// The symbols of one program, kept in address order. One address may have
// several names (a label and the routine that starts there): `at` gives the
// first one added; every name is found by `find`.
class SymbolTable {
 public:
  void clear();
  // Adds a name; a name already there keeps its first address.
  void add(std::string name, uint16_t address);
  // The same as `add` of each in turn, in one pass however many there are.
  void add_all(std::vector<Symbol> symbols);
  bool empty() const { return by_address_.empty(); }
  size_t size() const { return by_address_.size(); }
  // Every symbol, by address (names of one address in the order added).
  const std::vector<Symbol>& by_address() const { return by_address_; }

  // The symbol at exactly `address`, or nullptr.
  const Symbol* at(uint16_t address) const;
  // The symbol whose stretch holds `address`: the last one at or below it,
  // or nullptr when every symbol lies above.
  const Symbol* containing(uint16_t address) const;
  // The address of `name` (case-sensitive): true when there is one.
  bool find(std::string_view name, uint16_t& address) const;
  // Up to `count` names nearest to `name` in spelling, nearest first.
  std::vector<std::string> nearest(std::string_view name, size_t count = 3) const;

 private:
  std::vector<Symbol> by_address_;
};

// The symbols of the program loaded last (both programs): replaced by each
// load, empty when the program came without any.
extern SymbolTable program_symbols;

// "unknown symbol 'delya' (nearest: delay, done, data)", or "... (the program
// has no symbols)".
std::string unknown_symbol_message(const SymbolTable& table, std::string_view name);

// Whether a field or an option's text is a name: it starts with a letter, a
// '_' or a '.'. Numbers keep their own rules.
inline bool names_a_symbol(std::string_view text) {
  if (text.empty()) return false;
  const char c = text[0];
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '.';
}

// An address option's value: a name of `table`, or a number in decimal,
// 0x.. or $.. hexadecimal up to $FFFF. false with a message in `error`.
bool parse_address(std::string_view text, const SymbolTable& table, uint16_t& address, std::string& error);
