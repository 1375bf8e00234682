// The S-record loader: a program file into the memory image, and what the
// load found wrong, in words.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/types.h"

// The reset that starts every load: memory map, register block and marks,
// processor registers, no interrupt pending, no WAI or STOP in force, and an
// empty code buffer.
void reset_for_load();

// What one program file gave. The data of every S1 record (whole, however
// long its line) is copied straight into the memory image at the record's
// address, wrapping past $FFFF; other lines are skipped.
struct S19Load {
  bool ok = false;  // false: not loaded; `error` says why
  std::string error;
  bool read = false;  // the whole file was read (also when it holds no S1 record)
  unsigned s1_records = 0;
  // Lines (1-based) of S1 and S9 records whose checksum does not match their
  // bytes, or that are too short to hold the checksum their count places, or
  // that hold a character other than a hexadecimal digit. They are loaded as
  // they read all the same.
  std::vector<unsigned> bad_checksum_lines;
  bool has_s9 = false;  // the first S9 record's address
  uint16_t s9_address = 0;
  // Address ranges [first, last], ascending and merged, that S1 records wrote.
  std::vector<std::pair<uint16_t, uint16_t>> written;
  // The part of `written` where the chip and mode of the load have no memory
  // (the memory map as it stood, which reset_for_load builds).
  std::vector<std::pair<uint16_t, uint16_t>> unmapped;
  uint8_t chip = 0, mode = 0;  // simulation.chip and .mode at the load
  // An ELF executable (machine/elf_loader.h) rather than S-records: its
  // loadable segments stand for the S1 records (`s1_records` stays 0) and
  // its entry point for the S9 address (`has_s9` set, whatever the value).
  bool elf = false;
  unsigned segments = 0;  // the ELF segments that put bytes into memory
};

// A load's `written` ranges from the ranges its records or segments wrote
// (sorted and merged), and its `unmapped` part under the memory map as it
// stands.
void set_load_ranges(S19Load& load, std::vector<std::pair<uint16_t, uint16_t>> written);

// Files larger than this are refused ("too large").
constexpr size_t S19_MAX_FILE_SIZE = size_t{16} << 20;

// Reads a program file whole, regular files only (a directory, a FIFO or a
// device such as /dev/zero is refused without being read), at most
// S19_MAX_FILE_SIZE bytes: true with its bytes, or false with the reason in
// `error` ("cannot open: ...", "not a regular file (...)", ...). Memory is
// not touched.
bool read_program_file(const char* path, std::string& bytes, std::string& error);
// The load of a file that could not be read: nothing loaded, `error` the
// reason, the chip and mode as they stand.
S19Load unread_load(const std::string& error);
// read_program_file, then load_s19_bytes; a file that cannot be read gives
// the reason in `error`.
S19Load load_s19_file(const char* path);
// The same from bytes already read (standard input, say).
S19Load load_s19_bytes(const char* data, size_t size);
// Whether an S1 record of the load wrote the address.
bool s19_wrote(const S19Load& load, uint16_t address);
// "records at $2000-$2045 fall outside the memory of the MC68HC711E9 in
// single-chip mode; expanded mode maps them": the unmapped ranges and the
// modes of the same chip that would map all of them; "" when none.
std::string unmapped_message(const S19Load& load);
// "line 3: bad checksum; the record is loaded as it reads" for the bad
// records, at most `limit` of them, then one "and N more lines with bad
// checksums".
std::vector<std::string> checksum_messages(const S19Load& load, size_t limit);
// The interactive loader's one-line note of bad checksums and unmapped
// ranges, at most `width` characters; "" when there is nothing to say.
std::string load_status_text(const S19Load& load, size_t width);

// load_s19_file(path).read: TRUE when the file was read (and its S1 records,
// if any, loaded), for callers that only need the bytes.
BOOLEAN read_s19_file(const char* path);

// Reads the program file of a load and says how it went as a status message
// (status_notes): why a file cannot be read or holds no S1 record, or the
// one-line note of bad checksums and unmapped ranges. false when nothing
// was read. `before_records`, when given, is called once the file has been
// read and before its records go into memory (the reset of a load): a file
// that cannot be read leaves everything as it was.
// A file that starts as ELF does is loaded as one (load_elf_bytes): one
// that is refused is said as the others are, returns false and, checked
// before `before_records`, has changed nothing. A program that loads takes
// its symbols (take_program_symbols, machine/symbol_files.h).
bool load_s19_noted(const char* name, S19Load& load, void (*before_records)() = nullptr);
