// A small ELF executable for the 68HC11 made byte by byte, as m68hc11-ld
// lays one out: the header, the program headers, the segments' bytes, the
// symbol and string tables, the section headers. Tests change its fields
// to make damaged files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ElfSegmentSpec {
  uint32_t vaddr, paddr;
  std::string bytes;
  uint32_t memsz;  // at least bytes.size()
  uint32_t type = 1;  // PT_LOAD
};

struct ElfSymbolSpec {
  std::string name;
  uint32_t value;
  uint8_t info;  // binding << 4 | type
  uint16_t section;
};

// Where the builder put things, for the tests that damage them.
struct ElfLayout {
  uint32_t phoff = 52, shoff = 0, symtab_offset = 0, strtab_offset = 0;
  std::vector<uint32_t> segment_offsets;
};

inline void put16(std::string& b, size_t at, uint32_t v) {
  b[at] = static_cast<char>(v >> 8);
  b[at + 1] = static_cast<char>(v);
}
inline void put32(std::string& b, size_t at, uint32_t v) {
  put16(b, at, v >> 16);
  put16(b, at + 2, v & 0xFFFF);
}

// STB_LOCAL/GLOBAL/WEAK << 4 | STT_NOTYPE/OBJECT/FUNC/SECTION/FILE.
constexpr uint8_t elf_info(uint8_t bind, uint8_t type) { return static_cast<uint8_t>(bind << 4 | type); }

// The file: segments in order, then (when `symbols` is not empty or
// `with_sections` is set) a symbol table with its strings and three section
// headers (null, .symtab, .strtab); `symbols` gets the null symbol first.
inline std::string build_elf(uint32_t entry, const std::vector<ElfSegmentSpec>& segments,
                             const std::vector<ElfSymbolSpec>& symbols = {}, ElfLayout* layout = nullptr,
                             bool with_sections = true) {
  ElfLayout l;
  std::string b(52 + 32 * segments.size(), '\0');
  b.replace(0, 8, std::string("\x7F" "ELF\x01\x02\x01\x00", 8));
  put16(b, 16, 2);   // ET_EXEC
  put16(b, 18, 70);  // EM_68HC11
  put32(b, 20, 1);
  put32(b, 24, entry);
  put32(b, 28, l.phoff);
  put16(b, 40, 52);
  put16(b, 42, 32);
  put16(b, 44, static_cast<uint32_t>(segments.size()));
  put16(b, 46, 40);
  for (size_t i = 0; i < segments.size(); ++i) {
    const ElfSegmentSpec& s = segments[i];
    const size_t ph = 52 + 32 * i;
    l.segment_offsets.push_back(static_cast<uint32_t>(b.size()));
    put32(b, ph, s.type);
    put32(b, ph + 4, static_cast<uint32_t>(b.size()));
    put32(b, ph + 8, s.vaddr);
    put32(b, ph + 12, s.paddr);
    put32(b, ph + 16, static_cast<uint32_t>(s.bytes.size()));
    put32(b, ph + 20, s.memsz);
    put32(b, ph + 24, 5);  // R X
    put32(b, ph + 28, 1);
    b += s.bytes;
  }
  if (symbols.empty() && !with_sections) {
    if (layout) *layout = l;
    return b;
  }
  std::string strings(1, '\0');
  std::string table(16, '\0');
  for (const ElfSymbolSpec& s : symbols) {
    std::string entry_bytes(16, '\0');
    put32(entry_bytes, 0, static_cast<uint32_t>(strings.size()));
    strings += s.name + '\0';
    put32(entry_bytes, 4, s.value);
    entry_bytes[12] = static_cast<char>(s.info);
    put16(entry_bytes, 14, s.section);
    table += entry_bytes;
  }
  l.symtab_offset = static_cast<uint32_t>(b.size());
  b += table;
  l.strtab_offset = static_cast<uint32_t>(b.size());
  b += strings;
  l.shoff = static_cast<uint32_t>(b.size());
  std::string sections(3 * 40, '\0');
  put32(sections, 40 + 4, 2);  // SHT_SYMTAB
  put32(sections, 40 + 16, l.symtab_offset);
  put32(sections, 40 + 20, static_cast<uint32_t>(table.size()));
  put32(sections, 40 + 24, 2);  // its strings: section 2
  put32(sections, 40 + 36, 16);
  put32(sections, 80 + 4, 3);  // SHT_STRTAB
  put32(sections, 80 + 16, l.strtab_offset);
  put32(sections, 80 + 20, static_cast<uint32_t>(strings.size()));
  b += sections;
  put32(b, 32, l.shoff);
  put16(b, 48, 3);
  if (layout) *layout = l;
  return b;
}
