#include "runner/runner_load.h"

#include "base/session_files.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "core/cpu.h"
#include "memory/memory.h"
#include "machine/elf_loader.h"
#include "machine/program_start.h"
#include "machine/s19_loader.h"
#include "machine/startup.h"
#include "machine/symbol_files.h"

namespace {

// Bad checksums shown before the rest are counted in one line.
constexpr size_t CHECKSUM_LINES_SHOWN = 20;

// How a program is named in messages: 'lab1.s19', or standard input for "-".
std::string program_label(const std::string& name) {
  return name == "-" ? std::string("from standard input") : "'" + name + "'";
}

std::string quoted_list(const std::vector<std::string>& names) {
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) text += i + 1 == names.size() ? " and " : ", ";
    text += program_label(names[i]);
  }
  return text;
}

// Standard input read to its end (no further than one byte past the
// loader's limit, which then refuses it as too large) and loaded.
S19Load load_stream(FILE* in, std::string& bytes) {
  bytes.clear();
  char chunk[65536];
  while (bytes.size() <= S19_MAX_FILE_SIZE) {
    const size_t n = std::fread(chunk, 1, sizeof chunk, in);
    bytes.append(chunk, n);
    if (n < sizeof chunk) break;
  }
  if (std::ferror(in)) {
    S19Load load;
    load.error = std::string("cannot read: ") + std::strerror(errno ? errno : EIO);
    return load;
  }
  return load_program_bytes(bytes.data(), bytes.size());
}

// A program file read and loaded, S-records or ELF by its content.
S19Load load_file(const std::string& path, std::string& bytes) {
  std::string error;
  if (!read_program_file(path.c_str(), bytes, error)) {
    return unread_load(error);
  }
  return load_program_bytes(bytes.data(), bytes.size());
}

}  // namespace

bool load_program(const RunOptions& o, FILE* err, std::string& failure, FILE* in) {
  reset_machine_records();
  // The start-up again with the chosen settings, as the interactive program
  // starts after reading its settings file.
  simulation.chip = o.machine.chip;
  simulation.mode = o.machine.mode;
  simulation.crystal_freq = o.machine.crystal_freq;
  simulation.port_replacement_unit = o.machine.pru ? 1 : 0;
  build_machine();

  // The load itself, as the interactive loader does it, once for every
  // program, each read once and laid over what the ones before it left.
  reset_for_load();
  // The symbols: --symbols FILE, else those each program brings.
  SymbolTable symbols;
  if (!o.symbols.empty()) {
    const SymbolRead read = add_symbol_file(o.symbols, symbols);
    if (!read.ok) {
      failure = "symbols '" + o.symbols + "': " + read.error;
      return false;
    }
    const std::string note = bad_lines_note(o.symbols, read);
    if (!note.empty()) std::fprintf(err, "%s: %s\n", RUNNER_NAME, note.c_str());
  }
  std::vector<S19Load> loads;
  for (const std::string& program : o.programs) {
    const std::string label = program_label(program);
    std::string bytes;
    loads.push_back(program == "-" ? load_stream(in, bytes) : load_file(program, bytes));
    const S19Load& load = loads.back();
    // No output of the run may be opened over a program.
    if (program == "-") {
      remember_session_fd(fileno(in), "standard input");
    } else {
      remember_session_path(program.c_str(), "the program '" + program + "'");
    }
    if (!load.ok) {
      failure = "program " + label + ": " + load.error;
      return false;
    }
    if (o.symbols.empty()) {
      std::string note;
      add_program_symbols(program, bytes, symbols, note);
      if (!note.empty()) std::fprintf(err, "%s: %s\n", RUNNER_NAME, note.c_str());
    }
    // What is wrong with a program that loads is said, and the run goes on.
    for (const std::string& line : checksum_messages(load, CHECKSUM_LINES_SHOWN))
      std::fprintf(err, "%s: program %s: %s\n", RUNNER_NAME, escape_controls(label).c_str(), line.c_str());
    const std::string unmapped = unmapped_message(load);
    if (!unmapped.empty())
      std::fprintf(err, "%s: program %s: %s\n", RUNNER_NAME, escape_controls(label).c_str(), unmapped.c_str());
  }
  program_symbols = std::move(symbols);

  if (o.pc_given) {
    current.PC = o.pc;
    return true;
  }
  // A --set PC= after the load gives the start.
  for (const RegisterSet& set : o.sets)
    if (set.reg == SetRegister::PC) return true;
  // The reset vector, when the programs' records set both of its bytes.
  const uint16_t vector = reset_vector_address();
  const uint16_t low = static_cast<uint16_t>(vector + 1);
  auto written = [&loads](uint16_t address) {
    for (const S19Load& load : loads)
      if (s19_wrote(load, address)) return true;
    return false;
  };
  if (written(vector) && written(low)) {
    current.PC = peek_word(vector);
    return true;
  }
  // Else the last program's S9 record (or ELF entry point). $0000 in an S9
  // record is what the tools write for a program without a start address.
  const S19Load& last = loads.back();
  if (last.has_s9 && (last.elf || last.s9_address != 0)) {
    current.PC = last.s9_address;
    return true;
  }
  char range[16];
  std::snprintf(range, sizeof range, "$%04X-$%04X", vector, low);
  const bool one = o.programs.size() == 1;
  failure = one ? "program " + quoted_list(o.programs) + " does not set"
                : "programs " + quoted_list(o.programs) + " do not set";
  failure += std::string(" the reset vector at ") + range;
  // Why the S9 record gave no start either: the last program's is the one
  // that counts, whatever the ones before it say.
  const std::string last_name = program_label(o.programs.back());
  if (!last.has_s9)
    failure += one ? " and has no S9 record" : ", and the last of them, " + last_name + ", has no S9 record";
  else
    failure += one ? ", and its S9 record gives no start address ($0000)"
                   : ", and the last S9 record, of " + last_name + ", gives no start address ($0000)";
  for (size_t i = loads.size() - 1; i-- > 0;) {
    if (!loads[i].has_s9 || loads[i].s9_address == 0) continue;
    char earlier[8];
    std::snprintf(earlier, sizeof earlier, "$%04X", loads[i].s9_address);
    failure += std::string("; only the last program's S9 record counts, not the ") + earlier + " of " +
               program_label(o.programs[i]);
    break;
  }
  failure += "; give the start address with --pc";
  return false;
}

void apply_pokes_and_sets(const RunOptions& o) {
  for (const Poke& poke : o.pokes)
    for (size_t i = 0; i < poke.bytes.size(); ++i) emul_ptr[poke.address + i] = poke.bytes[i];
  for (const RegisterSet& set : o.sets) {
    const uint16_t v = set.value;
    switch (set.reg) {
      case SetRegister::PC: current.PC = v; break;
      case SetRegister::SP: current.SP = v; break;
      case SetRegister::A: current.ACCA.all = static_cast<uint8_t>(v); break;
      case SetRegister::B: current.ACCB.all = static_cast<uint8_t>(v); break;
      case SetRegister::D:
        current.ACCA.all = static_cast<uint8_t>(v >> 8);
        current.ACCB.all = static_cast<uint8_t>(v & 0xFF);
        break;
      case SetRegister::X: current.INX = v; break;
      case SetRegister::Y: current.INY = v; break;
      case SetRegister::CCR: current.CCR.all = static_cast<uint8_t>(v); break;
    }
  }
}
