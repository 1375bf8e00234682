#include "machine/symbol_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <tuple>
#include <vector>

std::string symbols_file_option;

namespace {

// A name as a source gives it, before the sources' common order is put on
// the names of one address.
struct Found {
  std::string name;
  uint16_t address;
  bool global;
};

// Names the assembler makes for itself (.L1, .Lfoo) and empty ones are no
// symbols of the user's.
bool wanted_name(std::string_view name) { return !name.empty() && name.rfind(".L", 0) != 0; }

// Into the table in the one order of every source (see the header).
size_t add_found(std::vector<Found> found, SymbolTable& table) {
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    const auto key = [](const Found& f) { return std::make_tuple(f.address, f.name[0] == '_', !f.global); };
    return key(a) < key(b) || (key(a) == key(b) && a.name < b.name);
  });
  std::vector<Symbol> symbols;
  symbols.reserve(found.size());
  for (Found& f : found) symbols.push_back(Symbol{std::move(f.name), f.address});
  table.add_all(std::move(symbols));
  return found.size();
}

uint32_t be32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint32_t>(u[0]) << 24 | static_cast<uint32_t>(u[1]) << 16 | static_cast<uint32_t>(u[2]) << 8 | u[3];
}

// The words of a line, split at blanks and tabs (a carriage return at its
// end dropped).
std::vector<std::string_view> words(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::vector<std::string_view> out;
  size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    const size_t start = at;
    while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
    if (at > start) out.push_back(line.substr(start, at - start));
  }
  return out;
}

// 1 to 16 hexadecimal digits as a value: false when they are not, or when
// the value lies above $FFFF (`high` then set: a valid, unwanted address).
bool hex_value(std::string_view digits, uint16_t& value, bool& high) {
  high = false;
  if (digits.empty() || digits.size() > 16) return false;
  uint64_t v = 0;
  for (const char c : digits) {
    const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return false;
    v = v << 4 | static_cast<unsigned>(d);
  }
  high = v > 0xFFFF;
  value = static_cast<uint16_t>(v);
  return true;
}

// "0x0000e00c" of a map file.
bool map_address(std::string_view word, uint16_t& value, bool& high) {
  return word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X') && hex_value(word.substr(2), value, high);
}

// Calls `each` with every line of the text and its number (1-based).
template <typename Each>
void for_lines(std::string_view text, Each each) {
  size_t number = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    each(text.substr(at, end - at), ++number);
    at = end + 1;
  }
}

constexpr std::string_view MAP_HEADING = "Linker script and memory map";

// The name of a map file's assignment "NAME = ." or "PROVIDE (NAME = .)"
// (also PROVIDE_HIDDEN) from the words after its address; "" for any other.
std::string_view located_name(const std::vector<std::string_view>& w) {
  if (w.size() == 4 && w[2] == "=" && w[3] == ".") return w[1];
  if (w.size() == 5 && (w[1] == "PROVIDE" || w[1] == "PROVIDE_HIDDEN") && w[2].size() > 1 && w[2][0] == '(' &&
      w[3] == "=" && w[4] == ".)")
    return w[2].substr(1);
  return {};
}

}  // namespace

SymbolRead add_elf_symbols(const char* data, size_t size, const ElfProgram& program, SymbolTable& table) {
  SymbolRead read;
  read.ok = true;
  if (!program.has_symbols) return read;
  constexpr uint8_t STT_NOTYPE = 0, STT_OBJECT = 1, STT_FUNC = 2, STB_LOCAL = 0;
  constexpr uint16_t SHN_UNDEF = 0, SHN_LORESERVE = 0xFF00;
  const char* strings = data + program.strtab_offset;
  std::vector<Found> found;
  // Entry 0 is the undefined symbol every table starts with.
  for (uint32_t i = 1; i < program.symtab_count; ++i) {
    const char* sym = data + program.symtab_offset + size_t{i} * 16;
    if (sym + 16 > data + size) break;  // read_elf_program has made sure it is not
    const uint32_t name = be32(sym), value = be32(sym + 4);
    const uint8_t info = static_cast<uint8_t>(sym[12]);
    const uint16_t section = static_cast<uint16_t>(static_cast<uint8_t>(sym[14]) << 8 | static_cast<uint8_t>(sym[15]));
    const uint8_t type = info & 0xF;
    if (type != STT_NOTYPE && type != STT_OBJECT && type != STT_FUNC) continue;
    // Undefined, absolute (SHN_ABS), common and the other reserved indexes.
    if (section == SHN_UNDEF || section >= SHN_LORESERVE) continue;
    if (value > 0xFFFF || name >= program.strtab_size) continue;
    const char* text = strings + name;
    const void* end = std::memchr(text, '\0', program.strtab_size - name);
    if (!end) continue;  // a name that runs off its table is no name
    const std::string_view n(text, static_cast<size_t>(static_cast<const char*>(end) - text));
    if (!wanted_name(n)) continue;
    found.push_back(Found{std::string(n), static_cast<uint16_t>(value), (info >> 4) != STB_LOCAL});
  }
  read.taken = add_found(std::move(found), table);
  return read;
}

SymbolRead add_nm_symbols(std::string_view text, SymbolTable& table) {
  SymbolRead read;
  std::vector<Found> found;
  size_t good = 0;
  for_lines(text, [&](std::string_view line, size_t number) {
    const std::vector<std::string_view> w = words(line);
    bool ok = false;
    if (w.empty()) {
      ok = true;
    } else if (w.size() == 1) {
      ok = w[0].size() > 1 && w[0].back() == ':';  // the heading of one file of several
    } else if (w.size() == 2) {
      ok = w[0].size() == 1 && (w[0] == "U" || w[0] == "w" || w[0] == "v");  // undefined: no address
    } else if (w.size() == 3 && w[1].size() == 1) {
      uint16_t address;
      bool high;
      ok = hex_value(w[0], address, high);
      const char type = w[1][0];
      constexpr std::string_view CODE_AND_DATA = "TtDdBbRrGgSsVW";
      if (ok && !high && CODE_AND_DATA.find(type) != std::string_view::npos && wanted_name(w[2]))
        found.push_back(Found{std::string(w[2]), address, type >= 'A' && type <= 'Z'});
    }
    if (ok) {
      ++good;
    } else {
      if (read.bad_lines++ == 0) read.first_bad_line = number;
    }
  });
  if (good == 0 && read.bad_lines > 0) {
    read.error = "not a list of symbols (no line reads as nm's ADDRESS TYPE NAME)";
    return read;
  }
  read.ok = true;
  read.taken = add_found(std::move(found), table);
  return read;
}

SymbolRead add_map_symbols(std::string_view text, SymbolTable& table) {
  SymbolRead read;
  const size_t heading = text.find(MAP_HEADING);
  if (heading == std::string_view::npos) {
    read.error = "not a linker map file (no \"" + std::string(MAP_HEADING) + "\")";
    return read;
  }
  std::vector<Found> found;
  for_lines(text.substr(heading), [&](std::string_view line, size_t) {
    const std::vector<std::string_view> w = words(line);
    uint16_t address, ignored;
    bool high, ignored_high;
    if (w.size() < 2 || !map_address(w[0], address, high) || high) return;
    // "0x0000e00c  delay"; not "0x0000e000  0x13 prog.o", the rest of an
    // input section's line under its long name.
    std::string_view name = w.size() == 2 && !map_address(w[1], ignored, ignored_high) ? w[1] : located_name(w);
    if (wanted_name(name)) found.push_back(Found{std::string(name), address, true});
  });
  read.ok = true;
  read.taken = add_found(std::move(found), table);
  return read;
}

SymbolFormat symbol_format(std::string_view bytes) {
  if (is_elf(bytes.data(), bytes.size())) return SymbolFormat::elf;
  if (bytes.find(MAP_HEADING) != std::string_view::npos) return SymbolFormat::map;
  return SymbolFormat::nm;
}

SymbolRead add_symbols(std::string_view bytes, SymbolTable& table) {
  switch (symbol_format(bytes)) {
    case SymbolFormat::elf: {
      ElfProgram program;
      SymbolRead read;
      if (!read_elf_program(bytes.data(), bytes.size(), program, read.error)) return read;
      if (!program.has_symbols) {
        read.error = "an ELF file without a symbol table (stripped)";
        return read;
      }
      return add_elf_symbols(bytes.data(), bytes.size(), program, table);
    }
    case SymbolFormat::map: return add_map_symbols(bytes, table);
    case SymbolFormat::nm: break;
  }
  return add_nm_symbols(bytes, table);
}

SymbolRead add_symbol_file(const std::string& path, SymbolTable& table) {
  std::string bytes;
  SymbolRead read;
  if (!read_program_file(path.c_str(), bytes, read.error)) return read;
  return add_symbols(bytes, table);
}

std::string symbols_beside(const std::string& program) {
  const size_t slash = program.rfind('/');
  const size_t dot = program.rfind('.');
  const std::string stem =
      dot != std::string::npos && (slash == std::string::npos || dot > slash + 1) ? program.substr(0, dot) : program;
  for (const char* ext : {".sym", ".map"}) {
    struct stat st;
    const std::string path = stem + ext;
    if (stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) return path;
  }
  return "";
}

std::string bad_lines_note(const std::string& file, const SymbolRead& read) {
  if (read.bad_lines == 0) return "";
  return file + ": " + std::to_string(read.bad_lines) + (read.bad_lines == 1 ? " line does" : " lines do") +
         " not read as symbols, from line " + std::to_string(read.first_bad_line);
}

void add_program_symbols(const std::string& program, std::string_view bytes, SymbolTable& table, std::string& note) {
  note.clear();
  if (is_elf(bytes.data(), bytes.size())) {
    ElfProgram layout;
    std::string error;
    if (read_elf_program(bytes.data(), bytes.size(), layout, error)) add_elf_symbols(bytes.data(), bytes.size(), layout, table);
    return;
  }
  if (program == "-") return;  // standard input has nothing beside it
  const std::string beside = symbols_beside(program);
  if (beside.empty()) return;
  const SymbolRead read = add_symbol_file(beside, table);
  note = read.ok ? bad_lines_note(beside, read) : beside + ": " + read.error;
}

void take_program_symbols(const std::string& program, std::string_view bytes, std::string& note) {
  SymbolTable table;
  if (symbols_file_option.empty()) {
    add_program_symbols(program, bytes, table, note);
  } else {
    const SymbolRead read = add_symbol_file(symbols_file_option, table);
    note = read.ok ? bad_lines_note(symbols_file_option, read) : symbols_file_option + ": " + read.error;
  }
  program_symbols = std::move(table);
}
