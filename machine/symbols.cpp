/*
 * Keeps a program's names in one vector sorted by address and answers lookups both ways: address
 * to name by binary search, name to address by a linear scan. Both ways of adding keep the rules
 * the lookups rest on: addresses never fall along the vector, and no name is empty or there twice.
 * parse_address sends text that starts like a name to the table and other text to parse_number; a
 * name not found becomes a message with its nearest spellings.
 */
#include "machine/symbols.h"

#include <algorithm>
#include <iterator>
#include <numeric>
#include <unordered_set>

#include "machine/command_line.h"

SymbolTable program_symbols;

void SymbolTable::clear() { by_address_.clear(); }

void SymbolTable::add(std::string name, uint16_t address) {
  uint16_t existing;
  if (name.empty() || find(name, existing)) return;
  // After the names already at the address: the first added stays first.
  const auto place = std::upper_bound(by_address_.begin(), by_address_.end(), address,
                                      [](uint16_t a, const Symbol& s) { return a < s.address; });
  by_address_.insert(place, Symbol{std::move(name), address});
}

void SymbolTable::add_all(std::vector<Symbol> symbols) {
  // Seeded with the table's own names, so the one insert test below rejects both names already in
  // the table and repeats within `symbols`.
  std::unordered_set<std::string> names;
  for (const Symbol& s : by_address_) names.insert(s.name);
  std::vector<Symbol> fresh;
  for (Symbol& s : symbols)
    if (!s.name.empty() && names.insert(s.name).second) fresh.push_back(std::move(s));
  // By address, each address's names in the order given, after the names
  // already there (std::merge takes equal ones from its first range first).
  const auto by_address = [](const Symbol& a, const Symbol& b) { return a.address < b.address; };
  std::stable_sort(fresh.begin(), fresh.end(), by_address);
  std::vector<Symbol> all;
  all.reserve(by_address_.size() + fresh.size());
  std::merge(std::make_move_iterator(by_address_.begin()), std::make_move_iterator(by_address_.end()),
             std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()), std::back_inserter(all),
             by_address);
  // The merge has moved the strings out of by_address_, so the old vector must be replaced whole.
  by_address_ = std::move(all);
}

// lower_bound lands on the first of several equal addresses. The pointer goes into the vector, so
// it holds only until the table next changes.
const Symbol* SymbolTable::at(uint16_t address) const {
  const auto i = std::lower_bound(by_address_.begin(), by_address_.end(), address,
                                  [](const Symbol& s, uint16_t a) { return s.address < a; });
  return i != by_address_.end() && i->address == address ? &*i : nullptr;
}

const Symbol* SymbolTable::containing(uint16_t address) const {
  auto i = std::upper_bound(by_address_.begin(), by_address_.end(), address,
                            [](uint16_t a, const Symbol& s) { return a < s.address; });
  // With symbols at $E000 and $E00C, $E005 finds $E00C here and steps back to $E000; $DFFF finds
  // the first entry and has nothing below it.
  if (i == by_address_.begin()) return nullptr;
  --i;
  // The first name of that address.
  while (i != by_address_.begin() && std::prev(i)->address == i->address) --i;
  return &*i;
}

bool SymbolTable::find(std::string_view name, uint16_t& address) const {
  for (const Symbol& s : by_address_)
    if (s.name == name) {
      address = s.address;
      return true;
    }
  return false;
}

namespace {

// Counts the insertions, deletions and substitutions that turn `a` into `b`, keeping one row of
// the table: "delya" to "delay" costs 2, since a swap counts as two substitutions.
size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  std::iota(row.begin(), row.end(), size_t{0});
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      // row[j] still holds the previous row's value while row[j - 1] is already the new one; `up`
      // saves it as the next column's diagonal.
      const size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

}  // namespace

std::vector<std::string> SymbolTable::nearest(std::string_view name, size_t count) const {
  std::vector<std::pair<size_t, const Symbol*>> ranked;
  for (const Symbol& s : by_address_) ranked.emplace_back(edit_distance(name, s.name), &s);
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& x, const auto& y) { return x.first < y.first || (x.first == y.first && x.second->name < y.second->name); });
  std::vector<std::string> names;
  for (size_t i = 0; i < ranked.size() && names.size() < count; ++i) names.push_back(ranked[i].second->name);
  return names;
}

std::string unknown_symbol_message(const SymbolTable& table, std::string_view name) {
  std::string text = "unknown symbol '" + std::string(name) + "'";
  if (table.empty()) return text + " (the program has no symbols)";
  text += " (nearest: ";
  const std::vector<std::string> names = table.nearest(name);
  for (size_t i = 0; i < names.size(); ++i) text += (i ? ", " : "") + names[i];
  return text + ")";
}

bool parse_address(std::string_view text, const SymbolTable& table, uint16_t& address, std::string& error) {
  // Text such as "E000" starts with a letter, so it is looked up as a name and never tried as a
  // number; the hexadecimal value needs "$E000" or "0xE000".
  if (names_a_symbol(text)) {
    if (table.find(text, address)) return true;
    error = unknown_symbol_message(table, text);
    return false;
  }
  uint64_t n;
  // A string_view need not end in a zero byte, which the C string passed on needs.
  const std::string copy(text);
  if (!parse_number(copy.c_str(), 0xFFFF, n)) {
    error = "'" + copy + "' is not an address (a number up to $FFFF, or a symbol)";
    return false;
  }
  address = static_cast<uint16_t>(n);
  return true;
}
