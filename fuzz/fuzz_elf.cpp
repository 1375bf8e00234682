// The ELF loader and the symbol readers on any bytes, with any chip and
// mode. Invariants: a file refused leaves memory as it was and reports
// nothing written; a file accepted writes exactly what its PT_LOAD headers
// say (read here on their own: the bytes at the physical address, zeros
// after them where the segment runs where it loads, later segments over
// earlier ones) and starts at its entry point; the written and unmapped
// ranges agree with memory and the map; the symbols come only from a file
// the loader accepts. The same bytes read as an nm listing or a map file
// give only names a reader may give.
#include <algorithm>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "memory/memory.h"
#include "machine/elf_loader.h"
#include "machine/startup.h"
#include "machine/symbol_files.h"

namespace {

uint32_t be32_at(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(at + i < b.size() ? b[at + i] : 0);
  return v;
}
uint16_t be16_at(const std::string& b, size_t at) { return static_cast<uint16_t>(be32_at(b, at) >> 16); }

void check_names(const SymbolTable& table) {
  for (const Symbol& s : table.by_address()) {
    FUZZ_CHECK(!s.name.empty(), "an empty name at $%04X", s.address);
    FUZZ_CHECK(s.name.rfind(".L", 0) != 0, "the assembler's label %s taken", s.name.c_str());
    uint16_t address;
    FUZZ_CHECK(table.find(s.name, address), "%s not found by name", s.name.c_str());
  }
}

}  // namespace

extern "C" FUZZ_UNTRACED int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzBytes in(data, size);
  static const bool started = (reset_machine_records(), true);
  (void)started;
  const uint8_t chip = static_cast<uint8_t>(in.byte() % 10), mode = static_cast<uint8_t>(in.byte() % 5);
  const uint8_t fill = in.byte();
  const std::string file = in.rest();
  if (chip != simulation.chip || mode != simulation.mode) {
    simulation.chip = chip;
    simulation.mode = mode;
    reset_for_load();
  }
  for (uint32_t a = 0; a < 0x10000; ++a) emul_ptr[a] = static_cast<uint8_t>(fill ^ (a * 7) ^ (a >> 8));
  const std::vector<uint8_t> before(emul_ptr, emul_ptr + 0x10000);

  ElfProgram program;
  std::string error;
  const bool accepted = read_elf_program(file.data(), file.size(), program, error);
  FUZZ_CHECK(!accepted || !program.segments.empty(), "accepted without a loadable segment");
  const S19Load load = load_program_bytes(file.data(), file.size());
  const bool elf = file.size() >= 4 && file.compare(0, 4, "\x7F" "ELF") == 0;
  FUZZ_CHECK(load.elf == elf, "read as ELF: %d, magic %d", load.elf, elf);
  // The text readers on the same bytes, each as its own format.
  for (auto reader : {add_nm_symbols, add_map_symbols}) {
    SymbolTable t;
    const SymbolRead r = reader(file, t);
    FUZZ_CHECK(r.ok || t.empty(), "a refused list added symbols");
    FUZZ_CHECK(r.bad_lines == 0 || r.first_bad_line > 0, "bad lines without the first one's number");
    check_names(t);
  }
  if (!elf) return 0;  // the S-record loader has a target of its own

  FUZZ_CHECK(load.ok == accepted, "loaded %d, checked %d (%s)", load.ok, accepted, error.c_str());
  if (!load.ok) {
    FUZZ_CHECK(load.error == error, "two reasons: '%s', '%s'", load.error.c_str(), error.c_str());
    FUZZ_CHECK(!load.error.empty(), "refused without a reason");
    FUZZ_CHECK(load.written.empty() && load.unmapped.empty(), "a refused file reports ranges");
    FUZZ_CHECK(std::equal(before.begin(), before.end(), emul_ptr), "a refused file changed memory");
  } else {
    // What the program headers say, read here straight from the bytes.
    std::vector<uint8_t> expected = before;
    static uint8_t wrote[0x10000];
    std::memset(wrote, 0, sizeof wrote);
    const uint32_t phoff = be32_at(file, 28);
    const uint16_t phnum = be16_at(file, 44);
    for (uint32_t i = 0; i < phnum; ++i) {
      const size_t ph = phoff + size_t{i} * 32;
      FUZZ_CHECK(ph + 32 <= file.size(), "program header %u outside the file", i);
      if (be32_at(file, ph) != 1) continue;
      const uint32_t offset = be32_at(file, ph + 4), vaddr = be32_at(file, ph + 8), paddr = be32_at(file, ph + 12);
      const uint32_t filesz = be32_at(file, ph + 16), memsz = be32_at(file, ph + 20);
      const uint64_t length = paddr == vaddr ? memsz : filesz;
      FUZZ_CHECK(paddr + length <= 0x10000, "segment %u past $FFFF accepted", i);
      FUZZ_CHECK(uint64_t{offset} + filesz <= file.size(), "segment %u past the file accepted", i);
      for (uint64_t k = 0; k < length; ++k) {
        const size_t a = static_cast<size_t>(paddr + k);
        expected[a] = k < filesz ? static_cast<uint8_t>(file[offset + k]) : 0;
        wrote[a] = 1;
      }
    }
    for (uint32_t a = 0; a < 0x10000; ++a) {
      FUZZ_CHECK(emul_ptr[a] == expected[a], "$%04X holds $%02X, the segments say $%02X", a, emul_ptr[a], expected[a]);
      FUZZ_CHECK(s19_wrote(load, static_cast<uint16_t>(a)) == (wrote[a] != 0), "$%04X: written %d, reported %d", a,
                 wrote[a], s19_wrote(load, static_cast<uint16_t>(a)));
    }
    for (const auto& [first, last] : load.unmapped)
      for (uint32_t a = first; a <= last; ++a) {
        FUZZ_CHECK(wrote[a], "$%04X unmapped, not written", a);
        FUZZ_CHECK((map_bits(static_cast<uint16_t>(a)) & (MAP_RAM1 | MAP_RAM2)) == 0, "$%04X unmapped has memory", a);
      }
    FUZZ_CHECK(load.has_s9 && load.s9_address == be32_at(file, 24), "entry $%04X, the header says $%X", load.s9_address,
               be32_at(file, 24));
    FUZZ_CHECK(load_status_text(load, 58).size() <= 58, "the status note is too long");
    FUZZ_CHECK(unmapped_message(load).empty() == load.unmapped.empty(), "the message and the ranges disagree");
  }

  // The symbols of the ELF file.
  SymbolTable table;
  const SymbolRead read = add_symbols(file, table);
  FUZZ_CHECK(read.ok || table.empty(), "a refused file added symbols");
  FUZZ_CHECK(!read.ok || (accepted && program.has_symbols), "symbols from a file the loader refuses or has none");
  if (read.ok) FUZZ_CHECK(table.size() <= program.symtab_count, "more symbols than entries");
  check_names(table);
  return 0;
}
