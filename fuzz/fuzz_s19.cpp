// The S-record loader on any bytes, with any chip and mode. Invariants: the
// loader writes only where S1 records say (the address and count of each S1
// line), a complete, well-formed record leaves its data where nothing later
// overwrote it, and the report (records, checksums, written and unmapped
// ranges, messages) agrees with what happened.
#include <algorithm>

#include "core/format.h"
#include "fuzz/fuzz_support.h"
#include "memory/memory.h"
#include "machine/s19_loader.h"
#include "machine/startup.h"

namespace {

// What the line's fixed fields say, digits that are not digits as 0.
unsigned field(const std::string& line, size_t at, size_t digits) {
  unsigned v = 0;
  for (size_t i = 0; i < digits; ++i) {
    const int d = at + i < line.size() ? hex_digit(line[at + i]) : -1;
    v = v << 4 | static_cast<unsigned>(d < 0 ? 0 : d);
  }
  return v;
}

}  // namespace

extern "C" FUZZ_UNTRACED int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzBytes in(data, size);
  static const bool started = (reset_machine_records(), true);
  (void)started;
  const uint8_t chip = static_cast<uint8_t>(in.byte() % 10), mode = static_cast<uint8_t>(in.byte() % 5);
  const uint8_t fill = in.byte();
  const std::string text = in.rest();
  if (chip != simulation.chip || mode != simulation.mode) {  // the map of this chip and mode
    simulation.chip = chip;
    simulation.mode = mode;
    reset_for_load();
  }
  for (uint32_t a = 0; a < 0x10000; ++a) emul_ptr[a] = static_cast<uint8_t>(fill ^ (a * 7) ^ (a >> 8));
  const std::vector<uint8_t> before(emul_ptr, emul_ptr + 0x10000);

  const S19Load load = load_s19_bytes(text.data(), text.size());

  // The lines as the file holds them, split at line feeds only.
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  static int last_line[0x10000];  // the last S1 line whose range holds the address
  static uint8_t allowed[0x10000];
  std::fill(last_line, last_line + 0x10000, -1);
  std::memset(allowed, 0, sizeof allowed);
  unsigned s1 = 0;
  std::vector<unsigned> records;  // line numbers of S1 and S9 records
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (l.size() < 2 || (l[0] != 'S' && l[0] != 's')) continue;
    if (l[1] == '9') records.push_back(static_cast<unsigned>(i + 1));
    if (l[1] != '1') continue;
    ++s1;
    records.push_back(static_cast<unsigned>(i + 1));
    const unsigned n = (field(l, 2, 2) - 3) & 0xFF;
    const unsigned address = field(l, 4, 4);
    for (unsigned k = 0; k < n; ++k) {
      const uint16_t a = static_cast<uint16_t>(address + k);
      allowed[a] = 1;
      last_line[a] = static_cast<int>(i);
    }
  }

  // The reported ranges as one flag per address (s19_wrote is checked
  // against them on a sample of addresses).
  static uint8_t wrote[0x10000], unmapped[0x10000];
  std::memset(wrote, 0, sizeof wrote);
  std::memset(unmapped, 0, sizeof unmapped);
  for (const auto& [first, last] : load.written)
    for (uint32_t a = first; a <= last; ++a) wrote[a] = 1;
  for (const auto& [first, last] : load.unmapped)
    for (uint32_t a = first; a <= last; ++a) unmapped[a] = 1;
  for (uint32_t a = 0; a < 0x10000; a += 251) FUZZ_CHECK(s19_wrote(load, static_cast<uint16_t>(a)) == (wrote[a] != 0), "s19_wrote($%04X)", a);

  FUZZ_CHECK(load.read, "bytes are always read: %s", load.error.c_str());
  FUZZ_CHECK(load.s1_records == s1, "%u S1 records reported, %u in the text", load.s1_records, s1);
  FUZZ_CHECK(load.ok == (s1 > 0), "ok %d with %u S1 records", load.ok, s1);
  for (uint32_t a = 0; a < 0x10000; ++a) {
    if (emul_ptr[a] != before[a]) {
      FUZZ_CHECK(allowed[a], "$%04X written, but no S1 record covers it", a);
      FUZZ_CHECK(wrote[a], "$%04X changed, not in the written ranges", a);
    }
    if (wrote[a]) FUZZ_CHECK(allowed[a], "$%04X reported written", a);
    // A complete record of digits only leaves its data, unless a later record
    // may have written the address.
    const int li = last_line[a];
    if (li < 0) continue;
    const std::string& l = lines[static_cast<size_t>(li)];
    const unsigned count = field(l, 2, 2);
    if (count < 3) continue;
    const size_t length = 4 + 2 * (static_cast<size_t>(count) + 1);
    if (l.size() < length) continue;
    bool digits = true;
    for (size_t c = 2; c < length; ++c) digits = digits && hex_digit(l[c]) >= 0;
    if (!digits) continue;
    const unsigned k = (a - field(l, 4, 4)) & 0xFFFF;
    FUZZ_CHECK(emul_ptr[a] == field(l, 8 + 2 * k, 2), "$%04X holds $%02X, line %d says $%02X", a, emul_ptr[a], li + 1,
               field(l, 8 + 2 * k, 2));
  }
  // The ranges: ascending, apart, and unmapped ones written and without memory.
  for (const auto* ranges : {&load.written, &load.unmapped}) {
    for (size_t i = 0; i < ranges->size(); ++i) {
      FUZZ_CHECK((*ranges)[i].first <= (*ranges)[i].second, "a range ends before it starts");
      if (i > 0) FUZZ_CHECK((*ranges)[i - 1].second + 1u < (*ranges)[i].first, "ranges overlap or touch");
    }
  }
  for (uint32_t a = 0; a < 0x10000; ++a) {
    const bool no_memory = (map_bits(static_cast<uint16_t>(a)) & (MAP_RAM1 | MAP_RAM2)) == 0;
    FUZZ_CHECK((unmapped[a] != 0) == (wrote[a] && no_memory), "$%04X: unmapped %d, written %d, no memory %d", a,
               unmapped[a], wrote[a], no_memory);
  }
  // Bad checksums: S1 and S9 lines, ascending.
  for (size_t i = 0; i < load.bad_checksum_lines.size(); ++i) {
    const unsigned line = load.bad_checksum_lines[i];
    FUZZ_CHECK(std::find(records.begin(), records.end(), line) != records.end(), "line %u is no S1 or S9 record", line);
    if (i > 0) FUZZ_CHECK(load.bad_checksum_lines[i - 1] < line, "bad lines out of order");
  }
  FUZZ_CHECK(unmapped_message(load).empty() == load.unmapped.empty(), "the message and the ranges disagree");
  FUZZ_CHECK(load_status_text(load, 58).size() <= 58, "the status note is too long");
  const std::vector<std::string> messages = checksum_messages(load, 20);
  FUZZ_CHECK(messages.size() == std::min<size_t>(load.bad_checksum_lines.size(), 20) +
                                    (load.bad_checksum_lines.size() > 20 ? 1 : 0),
             "%zu checksum messages", messages.size());
  return 0;
}
