/*
 * Checks an ELF file and copies its loadable segments into the emulator's memory. read_elf_program
 * goes through the headers in file order and records offsets into the caller's bytes, without
 * copying any of them. load_elf_bytes writes to memory only after that whole check has passed,
 * then reports the result in the form used for S-records. load_program_file and load_program_bytes
 * lead here or to the S-record loader, depending on the content.
 */
#include "machine/elf_loader.h"

#include <cstdio>
#include <cstring>

#include "memory/memory.h"

namespace {

// The fields of ELF's 32-bit headers that are read, by offset.
constexpr size_t EHDR_SIZE = 52, PHDR_SIZE = 32, SHDR_SIZE = 40, SYM_SIZE = 16;
constexpr uint8_t ELFCLASS32 = 1, ELFDATA2MSB = 2, EV_CURRENT = 1;
constexpr uint16_t ET_REL = 1, ET_EXEC = 2, ET_DYN = 3, ET_CORE = 4, EM_68HC11 = 70;
constexpr uint32_t PT_LOAD = 1, SHT_SYMTAB = 2, SHT_STRTAB = 3;

// Big-endian fields of the file; callers have checked the bytes are there.
uint16_t be16(const char* p) {
  // Plain char may be signed; without the unsigned view a byte of $80 or more would be extended
  // with ones and spoil the upper bits.
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint16_t>(u[0] << 8 | u[1]);
}
uint32_t be32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  // Each byte is widened before its shift, since a top byte of $80 or more shifted by 24 would not
  // fit in an int.
  return static_cast<uint32_t>(u[0]) << 24 | static_cast<uint32_t>(u[1]) << 16 | static_cast<uint32_t>(u[2]) << 8 | u[3];
}

std::string hex(uint64_t v) {
  char text[24];
  // Pads to four digits up to $FFFF, so 255 gives "$00FF"; larger values take as many digits as
  // they need.
  std::snprintf(text, sizeof text, v > 0xFFFF ? "$%llX" : "$%04llX", static_cast<unsigned long long>(v));
  return text;
}

// Whether [offset, offset + length) lies inside a file of `size` bytes.
bool inside(uint64_t offset, uint64_t length, size_t size) { return offset <= size && length <= size - offset; }

std::string not_executable(uint16_t type) {
  switch (type) {
    case ET_REL: return "an ELF object file, not an executable (link it with m68hc11-ld first)";
    case ET_DYN: return "an ELF shared object, not an executable";
    case ET_CORE: return "an ELF core dump, not an executable";
  }
  return "ELF file of type " + std::to_string(type) + ", not an executable";
}

// Always returns false, so a check can set the message and leave in one statement.
bool refuse(std::string& error, const std::string& why) {
  error = why;
  return false;
}

bool damaged(std::string& error, const std::string& why) { return refuse(error, "damaged ELF file: " + why); }

}  // namespace

bool is_elf(const char* data, size_t size) { return size >= 4 && std::memcmp(data, "\x7F" "ELF", 4) == 0; }

bool read_elf_program(const char* data, size_t size, ElfProgram& program, std::string& error) {
  // Resets the result first, so nothing from an earlier file remains. After a later failure it may
  // be partly filled and counts only when the function returns true.
  program = ElfProgram{};
  if (!is_elf(data, size)) return refuse(error, "not an ELF file");
  // From here on the fixed header's fields, the last of which ends at byte 50, can be read without
  // further size checks.
  if (size < EHDR_SIZE)
    return damaged(error, "cut short in its header (" + std::to_string(size) + " of " + std::to_string(EHDR_SIZE) + " bytes)");
  const auto ident = [data](size_t i) { return static_cast<uint8_t>(data[i]); };
  if (ident(4) != ELFCLASS32)
    return refuse(error, ident(4) == 2 ? std::string("a 64-bit ELF file; the 68HC11's are 32-bit")
                                       : "ELF file of unknown class " + std::to_string(ident(4)) + " (not 32-bit)");
  if (ident(5) != ELFDATA2MSB)
    return refuse(error, ident(5) == 1 ? std::string("a little-endian ELF file; the 68HC11's are big-endian")
                                       : "ELF file of unknown byte order " + std::to_string(ident(5)) + " (not big-endian)");
  if (ident(6) != EV_CURRENT) return damaged(error, "ELF version " + std::to_string(ident(6)) + " in its identification, not 1");
  const uint16_t type = be16(data + 16), machine = be16(data + 18);
  // The machine is checked before the type, so an object file for another processor is reported as
  // being for that processor.
  if (machine != EM_68HC11)
    return refuse(error, "ELF file for machine " + std::to_string(machine) + ", not the 68HC11 (" + std::to_string(EM_68HC11) + ")");
  if (type != ET_EXEC) return refuse(error, not_executable(type));
  if (be32(data + 20) != EV_CURRENT) return damaged(error, "ELF version " + std::to_string(be32(data + 20)) + ", not 1");
  const uint32_t entry = be32(data + 24), phoff = be32(data + 28), shoff = be32(data + 32);
  const uint16_t ehsize = be16(data + 40), phentsize = be16(data + 42), phnum = be16(data + 44);
  const uint16_t shentsize = be16(data + 46), shnum = be16(data + 48);
  if (ehsize != EHDR_SIZE)
    return damaged(error, "header size " + std::to_string(ehsize) + ", not " + std::to_string(EHDR_SIZE));
  // Checked at full width, because the cast below would turn $18000 into $8000 without notice.
  if (entry > 0xFFFF) return damaged(error, "entry point " + hex(entry) + " beyond $FFFF");
  program.entry = static_cast<uint16_t>(entry);

  // The program headers: the loadable segments.
  if (phnum == 0) return refuse(error, "ELF file without a loadable segment");
  if (phentsize != PHDR_SIZE)
    return damaged(error, "program header size " + std::to_string(phentsize) + ", not " + std::to_string(PHDR_SIZE));
  if (!inside(phoff, uint64_t{phnum} * PHDR_SIZE, size))
    return damaged(error, "its " + std::to_string(phnum) + " program headers run past the end of the file");
  for (uint16_t i = 0; i < phnum; ++i) {
    const char* ph = data + phoff + size_t{i} * PHDR_SIZE;
    if (be32(ph) != PT_LOAD) continue;
    const uint32_t offset = be32(ph + 4), vaddr = be32(ph + 8), paddr = be32(ph + 12);
    const uint32_t filesz = be32(ph + 16), memsz = be32(ph + 20);
    const std::string segment = "segment " + std::to_string(i + 1) + " ";
    // Also keeps memsz - filesz below from wrapping to a huge count.
    if (filesz > memsz) return damaged(error, segment + "holds more bytes in the file than in memory");
    if (!inside(offset, filesz, size)) return damaged(error, segment + "runs past the end of the file");
    ElfSegment s;
    s.offset = offset;
    s.file_size = filesz;
    // With $100 bytes in the file and $180 in memory, a segment whose two addresses match gets $80
    // zero bytes; one whose addresses differ gets none.
    s.zero_size = paddr == vaddr ? memsz - filesz : 0;
    // The sum is 64-bit so that an address near the top of 32 bits cannot wrap and pass. A segment
    // may end exactly at the limit: $E000 with $2000 bytes fills memory up to $FFFF.
    if (uint64_t{paddr} + s.file_size + s.zero_size > 0x10000)
      return damaged(error, segment + "at " + hex(paddr) + " (" + std::to_string(s.file_size + s.zero_size) +
                                " bytes) does not fit below $10000");
    s.address = static_cast<uint16_t>(paddr);
    program.segments.push_back(s);
  }
  if (program.segments.empty()) return refuse(error, "ELF file without a loadable segment");

  // The section headers, for the symbol table only: none at all is a file
  // stripped of them.
  if (shnum == 0) return true;
  // From here on a fault in the section headers or symbols refuses the whole file, even though its
  // segments have already passed.
  if (shentsize != SHDR_SIZE)
    return damaged(error, "section header size " + std::to_string(shentsize) + ", not " + std::to_string(SHDR_SIZE));
  if (!inside(shoff, uint64_t{shnum} * SHDR_SIZE, size))
    return damaged(error, "its " + std::to_string(shnum) + " section headers run past the end of the file");
  const auto section = [&](uint32_t i) { return data + shoff + size_t{i} * SHDR_SIZE; };
  for (uint32_t i = 0; i < shnum; ++i) {
    const char* sh = section(i);
    if (be32(sh + 4) != SHT_SYMTAB) continue;
    const uint32_t offset = be32(sh + 16), length = be32(sh + 20), link = be32(sh + 24), entsize = be32(sh + 36);
    const std::string symtab = "its symbol table (section " + std::to_string(i) + ") ";
    if (entsize != SYM_SIZE)
      return damaged(error, symtab + "has entries of " + std::to_string(entsize) + " bytes, not " + std::to_string(SYM_SIZE));
    if (!inside(offset, length, size)) return damaged(error, symtab + "runs past the end of the file");
    // The index is tested first, and only then is that section's header read; the other way round
    // could read beyond the table.
    if (link >= shnum || be32(section(link) + 4) != SHT_STRTAB)
      return damaged(error, symtab + "names section " + std::to_string(link) + " as its strings, which is no string table");
    const uint32_t str_offset = be32(section(link) + 16), str_size = be32(section(link) + 20);
    if (!inside(str_offset, str_size, size))
      return damaged(error, "the string table of its symbols (section " + std::to_string(link) + ") runs past the end of the file");
    program.has_symbols = true;
    program.symtab_offset = offset;
    // Rounds down, so a partial entry at the end is not counted.
    program.symtab_count = length / SYM_SIZE;
    program.strtab_offset = str_offset;
    program.strtab_size = str_size;
    // Later symbol tables are neither used nor checked.
    break;
  }
  return true;
}

S19Load load_elf_bytes(const char* data, size_t size) {
  S19Load load;
  // The report carries the current chip and mode, since nothing in the ELF file sets them here.
  load.chip = simulation.chip;
  load.mode = simulation.mode;
  load.elf = true;
  ElfProgram program;
  if (size > S19_MAX_FILE_SIZE) {
    load.error = "too large (over 16 MiB)";
    return load;
  }
  // On refusal load.ok is not set and the reason is already in load.error.
  if (!read_elf_program(data, size, program, load.error)) return load;
  std::vector<std::pair<uint16_t, uint16_t>> written;
  for (const ElfSegment& s : program.segments) {
    const uint32_t length = s.file_size + s.zero_size;
    // An empty segment has no last address: at $0000, address + length - 1 would wrap to $FFFF and
    // report the whole memory as written.
    if (length == 0) continue;
    // Segments are written in program header order, so where two overlap the later one wins. The
    // bounds were checked by read_elf_program.
    std::memcpy(emul_ptr + s.address, data + s.offset, s.file_size);
    std::memset(emul_ptr + s.address + s.file_size, 0, s.zero_size);
    // Ranges include their last address: $100 bytes at $E000 are recorded as $E000 to $E0FF.
    written.emplace_back(s.address, static_cast<uint16_t>(s.address + length - 1));
    ++load.segments;
  }
  load.read = true;
  set_load_ranges(load, std::move(written));
  load.has_s9 = true;
  load.s9_address = program.entry;
  load.ok = true;
  return load;
}

// The one place where the format is chosen.
S19Load load_program_bytes(const char* data, size_t size) {
  return is_elf(data, size) ? load_elf_bytes(data, size) : load_s19_bytes(data, size);
}

S19Load load_program_file(const char* path) {
  std::string bytes, error;
  if (!read_program_file(path, bytes, error)) {
    return unread_load(error);
  }
  return load_program_bytes(bytes.data(), bytes.size());
}
