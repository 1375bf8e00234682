#include "machine/s19_loader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/cpu.h"
#include "core/format.h"
#include "memory/memory.h"
#include "periph/interrupts.h"
#include "machine/code_buffer.h"
#include "machine/elf_loader.h"
#include "machine/status_notes.h"
#include "machine/symbol_files.h"
#include "base/session_files.h"

namespace {

// ---- reading the records ----

// The end of a line's text: its terminator or its line break.
bool end_of_text(char c) { return c == '\0' || c == '\n' || c == '\r'; }

// One line of the file, without its line feed. Columns past its end read as
// the terminator, so a short line's fixed fields read as 0.
struct Line {
  const char* text;
  size_t length;
  char at(size_t column) const { return column < length ? text[column] : '\0'; }
  // Two columns as one byte; any character that is not a digit counts as 0.
  unsigned byte_at(size_t column) const {
    const int high = hex_digit(at(column)), low = hex_digit(at(column + 1));
    return static_cast<unsigned>((high < 0 ? 0 : high) << 4 | (low < 0 ? 0 : low));
  }
  bool is_record(char type) const { return (at(0) == 'S' || at(0) == 's') && at(1) == type; }
};

// Whether a record's checksum matches: the count byte, then count bytes
// (address, data, checksum), all of them digits within the line's text, and
// the ones' complement of the sum of all but the last equal to the last.
bool checksum_matches(const Line& line) {
  const unsigned count = line.byte_at(2);
  if (count < 3) return false;  // no room for the address and the checksum
  const size_t end = 2 + 2 * (static_cast<size_t>(count) + 1);
  for (size_t c = 2; c < end; ++c)
    if (end_of_text(line.at(c)) || hex_digit(line.at(c)) < 0) return false;
  unsigned sum = 0;
  for (size_t c = 2; c + 2 < end; c += 2) sum += line.byte_at(c);
  return ((sum + line.byte_at(end - 2)) & 0xFF) == 0xFF;
}

using Ranges = std::vector<std::pair<uint16_t, uint16_t>>;

// The data of an S1 record into the image: (count - 3) modulo 256 bytes
// from column 8, or fewer when the line's text ends first. The addresses
// written go to `written` (a record that wraps past $FFFF as two ranges).
void load_s1_record(const Line& line, Ranges& written) {
  unsigned n = (line.byte_at(2) - 3) & 0xFF;
  const uint16_t first = static_cast<uint16_t>(line.byte_at(4) << 8 | line.byte_at(6));
  uint16_t a = first;
  unsigned stored = 0;
  for (size_t c = 8; n > 0; c += 2, --n) {
    if (end_of_text(line.at(c)) || end_of_text(line.at(c + 1))) break;
    emul_ptr[a] = static_cast<uint8_t>(line.byte_at(c));
    a = static_cast<uint16_t>(a + 1);
    ++stored;
  }
  if (stored == 0) return;
  const uint32_t last = first + stored - 1u;
  if (last <= 0xFFFF) {
    written.emplace_back(first, static_cast<uint16_t>(last));
  } else {
    written.emplace_back(first, 0xFFFF);
    written.emplace_back(0, static_cast<uint16_t>(last - 0x10000));
  }
}

// The ranges sorted and merged where they overlap or touch.
Ranges merged(Ranges ranges) {
  std::sort(ranges.begin(), ranges.end());
  Ranges out;
  for (const auto& r : ranges) {
    if (!out.empty() && r.first <= static_cast<uint32_t>(out.back().second) + 1) {
      out.back().second = std::max(out.back().second, r.second);
    } else {
      out.push_back(r);
    }
  }
  return out;
}

// The parts of the ranges where the memory map has no memory.
Ranges without_memory(const Ranges& ranges) {
  Ranges out;
  for (const auto& [first, last] : ranges) {
    for (uint32_t a = first; a <= last; ++a) {
      if (map_bits(static_cast<uint16_t>(a)) & (MAP_RAM1 | MAP_RAM2)) continue;
      if (!out.empty() && out.back().second + 1u == a) {
        out.back().second = static_cast<uint16_t>(a);
      } else {
        out.emplace_back(static_cast<uint16_t>(a), static_cast<uint16_t>(a));
      }
    }
  }
  return out;
}

// ---- telling the user ----

std::string hex4(unsigned v) {
  char text[8];
  std::snprintf(text, sizeof text, "$%04X", v & 0xFFFF);
  return text;
}

std::string range_text(const std::pair<uint16_t, uint16_t>& r) {
  return r.first == r.second ? hex4(r.first) : hex4(r.first) + "-" + hex4(r.second);
}

// "a", "a and b", "a, b and c".
std::string join_and(const std::vector<std::string>& items) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += i + 1 == items.size() ? " and " : ", ";
    out += items[i];
  }
  return out;
}

const char* mode_name(uint8_t mode) {
  switch (mode) {
    case MODE_SINGLE_CHIP: return "single-chip";
    case MODE_BOOTSTRAP: return "bootstrap";
    case MODE_EXPANDED: return "expanded";
  }
  return nullptr;
}

// The other modes of the load's chip in which every unmapped address has
// memory, by name.
std::vector<std::string> modes_mapping(const S19Load& load) {
  std::vector<std::string> names;
  std::vector<uint8_t> classes(0x10000);
  for (uint8_t mode = MODE_SINGLE_CHIP; mode <= MODE_EXPANDED; ++mode) {
    if (mode == load.mode) continue;
    memory_classes(load.chip, mode, classes.data());
    bool all = true;
    for (const auto& [first, last] : load.unmapped)
      for (uint32_t a = first; a <= last && all; ++a) all = (classes[a] & (MAP_RAM1 | MAP_RAM2)) != 0;
    if (all) names.push_back(mode_name(mode));
  }
  return names;
}

// "expanded mode maps them", "bootstrap and expanded modes map it"; "" for none.
std::string modes_hint(const S19Load& load, const char* object) {
  const std::vector<std::string> modes = modes_mapping(load);
  if (modes.empty()) return "";
  return join_and(modes) + (modes.size() == 1 ? " mode maps " : " modes map ") + object;
}

constexpr size_t RANGES_NAMED = 4;

const char* const TOO_LARGE = "too large (over 16 MiB)";
static_assert(S19_MAX_FILE_SIZE == size_t{16} << 20, "the message names the limit");

}  // namespace

// ---- the loader ----

S19Load load_s19_bytes(const char* data, size_t size) {
  S19Load load;
  load.chip = simulation.chip;
  load.mode = simulation.mode;
  if (size > S19_MAX_FILE_SIZE) {
    load.error = TOO_LARGE;
    return load;
  }
  Ranges written;
  unsigned number = 0;
  for (size_t start = 0; start < size;) {
    const void* feed = std::memchr(data + start, '\n', size - start);
    const size_t end = feed ? static_cast<size_t>(static_cast<const char*>(feed) - data) : size;
    const Line line{data + start, end - start};
    ++number;
    if (line.is_record('1')) {
      ++load.s1_records;
      if (!checksum_matches(line)) load.bad_checksum_lines.push_back(number);
      load_s1_record(line, written);
    } else if (line.is_record('9')) {
      if (!checksum_matches(line)) load.bad_checksum_lines.push_back(number);
      if (!load.has_s9) {
        load.has_s9 = true;
        load.s9_address = static_cast<uint16_t>(line.byte_at(4) << 8 | line.byte_at(6));
      }
    }
    start = end + 1;
  }
  load.read = true;
  load.written = merged(std::move(written));
  load.unmapped = without_memory(load.written);
  if (load.s1_records == 0) {
    load.error = "not an S-record file";
    return load;
  }
  load.ok = true;
  return load;
}

bool read_program_file(const char* path, std::string& bytes, std::string& error) {
  if (read_regular_file(path, S19_MAX_FILE_SIZE, bytes, error)) return true;
  if (error.rfind("too large", 0) == 0) error = TOO_LARGE;
  return false;
}

S19Load unread_load(const std::string& error) {
  S19Load load;
  load.chip = simulation.chip;
  load.mode = simulation.mode;
  load.error = error;
  return load;
}

S19Load load_s19_file(const char* path) {
  std::string bytes, error;
  if (!read_program_file(path, bytes, error)) {
    return unread_load(error);
  }
  return load_s19_bytes(bytes.data(), bytes.size());
}

void set_load_ranges(S19Load& load, Ranges written) {
  load.written = merged(std::move(written));
  load.unmapped = without_memory(load.written);
}

bool s19_wrote(const S19Load& load, uint16_t address) {
  for (const auto& [first, last] : load.written)
    if (address >= first && address <= last) return true;
  return false;
}

std::string unmapped_message(const S19Load& load) {
  if (load.unmapped.empty()) return "";
  std::vector<std::string> ranges;
  for (size_t i = 0; i < load.unmapped.size() && i < RANGES_NAMED; ++i) ranges.push_back(range_text(load.unmapped[i]));
  if (load.unmapped.size() > RANGES_NAMED)
    ranges.push_back(std::to_string(load.unmapped.size() - RANGES_NAMED) + " more ranges");
  std::string text = (load.elf ? "segments at " : "records at ") + join_and(ranges) + " fall outside the memory of ";
  if (load.chip >= 1 && load.chip <= 8) {
    text += std::string("the ") + chip_names[load.chip];
  } else {
    text += "chip code " + std::to_string(load.chip);
  }
  const char* mode = mode_name(load.mode);
  text += mode ? std::string(" in ") + mode + " mode" : " in mode " + std::to_string(load.mode);
  const std::string hint = modes_hint(load, "them");
  if (!hint.empty()) text += "; " + hint;
  return text;
}

std::vector<std::string> checksum_messages(const S19Load& load, size_t limit) {
  std::vector<std::string> out;
  const size_t n = load.bad_checksum_lines.size();
  for (size_t i = 0; i < n && i < limit; ++i)
    out.push_back("line " + std::to_string(load.bad_checksum_lines[i]) + ": bad checksum; the record is loaded as it reads");
  if (n > limit) out.push_back("and " + std::to_string(n - limit) + " more lines with bad checksums");
  return out;
}

std::string load_status_text(const S19Load& load, size_t width) {
  std::string checksums, unmapped, hint;
  const std::vector<unsigned>& bad = load.bad_checksum_lines;
  if (bad.size() == 1) {
    checksums = "bad checksum on line " + std::to_string(bad[0]);
  } else if (bad.size() == 2) {
    checksums = "bad checksums on lines " + std::to_string(bad[0]) + " and " + std::to_string(bad[1]);
  } else if (bad.size() > 2) {
    checksums = "bad checksums on " + std::to_string(bad.size()) + " lines from line " + std::to_string(bad[0]);
  }
  if (!load.unmapped.empty()) {
    unmapped = "no memory at " + range_text(load.unmapped[0]);
    if (load.unmapped.size() > 1) unmapped += " and " + std::to_string(load.unmapped.size() - 1) + " more";
    const std::string modes = modes_hint(load, load.unmapped.size() == 1 ? "it" : "them");
    if (!modes.empty()) hint = " (" + modes + ")";
  }
  auto join = [](const std::string& a, const std::string& b) { return a.empty() || b.empty() ? a + b : a + "; " + b; };
  std::string text = join(checksums, unmapped + hint);
  if (text.size() > width) text = join(checksums, unmapped);
  if (text.size() > width) text = width >= 3 ? text.substr(0, width - 3) + "..." : text.substr(0, width);
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

BOOLEAN read_s19_file(const char* path) { return load_s19_file(path).read ? TRUE : FALSE; }

void reset_for_load() {
  set_memory_map();
  set_memory_emul();
  set_chip_defaults();
  // A program left waiting, stopped or with a source pending must not hold
  // up the next one.
  clear_processor_states();
  clear_code_buffer();
}

// What a load found wrong is said as a passing status message: the file is
// loaded all the same, and the user goes on without a box to close.
bool load_s19_noted(const char* name, S19Load& load, void (*before_records)()) {
  std::string bytes, error;
  if (!read_program_file(name, bytes, error)) {
    load = S19Load{};
    load.chip = simulation.chip;
    load.mode = simulation.mode;
    load.error = error;
    status_notes().message((std::string(name) + ": " + error).c_str());
    return false;
  }
  if (is_elf(bytes.data(), bytes.size())) {
    // Checked whole before the reset: a file refused changes nothing.
    ElfProgram program;
    if (!read_elf_program(bytes.data(), bytes.size(), program, error)) {
      load = S19Load{};
      load.chip = simulation.chip;
      load.mode = simulation.mode;
      load.elf = true;
      load.error = error;
      status_notes().message((std::string(name) + ": " + error + "; nothing loaded").c_str());
      return false;
    }
    if (before_records) before_records();
    load = load_elf_bytes(bytes.data(), bytes.size());
  } else {
    if (before_records) before_records();
    load = load_s19_bytes(bytes.data(), bytes.size());
  }
  std::string symbols_note;
  if (load.ok) take_program_symbols(name, bytes, symbols_note);
  if (!load.ok) {
    // Read, but without a single S1 record: nothing is loaded, and the start
    // is asked for all the same.
    status_notes().message((std::string(name) + ": " + load.error + "; nothing loaded").c_str());
  } else {
    std::string note = load_status_text(load, STATUS_NOTE_WIDTH);
    // What the symbols found wrong comes after what the load did.
    if (!symbols_note.empty()) note += (note.empty() ? "" : "; ") + symbols_note;
    if (note.size() > STATUS_NOTE_WIDTH) note = note.substr(0, STATUS_NOTE_WIDTH - 3) + "...";
    if (!note.empty()) status_notes().message(note.c_str());
  }
  return true;
}
