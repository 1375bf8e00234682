// The command-line pieces that zorbu and zorbu-run share: the words of a
// command line as options and operands, numbers, and the machine options
// (--chip, --mode, --crystal, --pru) that both programs take.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// ZORBU_VERSION, the version both programs print with --version (the title
// box shows it too), comes from the build: project(... VERSION ...).

// Walks a command line word by word. An option is "--name", "--name=value"
// or "--name value" (also a one-letter "-h"); "--" ends the options; "-" and
// every word that does not start with "-" are operands.
class ArgWalker {
 public:
  ArgWalker(int argc, const char* const* argv) : argc_(argc), argv_(argv) {}

  // Moves to the next word; false after the last one.
  bool next();
  // The current word is an operand (a program name).
  bool operand() const { return operand_; }
  const char* word() const { return argv_[i_]; }
  // The current option's name, without an "=value".
  const std::string& name() const { return name_; }

  // The option's value: the text after "=", or the next word. false with a
  // message in `error` when there is none.
  bool value(const char*& v, std::string& error);
  // false with a message when a flag was given a value ("--pru=1").
  bool no_value(std::string& error) const;

 private:
  int argc_;
  const char* const* argv_;
  int i_ = 0;
  bool options_done_ = false;
  bool operand_ = false;
  std::string name_;
  const char* inline_value_ = nullptr;
};

// A number in decimal, 0x.. or $.. hexadecimal, at most `max`.
bool parse_number(const char* text, uint64_t max, uint64_t& value);

// The chip, mode, crystal and port replacement unit of a session. The
// values start as the settings defaults (MC68HC711E9, single chip, 8 MHz, no
// port replacement unit); `*_given` says which ones the command line chose.
struct MachineChoice {
  uint8_t chip = 5;
  uint8_t mode = 1;
  uint8_t crystal_freq = 2;
  bool pru = false;
  bool chip_given = false;
  bool mode_given = false;
  bool crystal_given = false;
};

enum class Taken { no, yes, error };

// If the walker stands on --chip, --mode, --crystal or --pru, takes its value
// into `machine` (yes, or error with a message); otherwise no.
Taken take_machine_option(ArgWalker& args, MachineChoice& machine, std::string& error);

struct PortLinkChoice;
// If the walker stands on --port or --symbols, the options of a program's
// links and names that both programs take: the link appended to
// `port_links`, the file name into `symbols` (yes, or error with a
// message); otherwise no.
Taken take_program_option(ArgWalker& args, std::vector<PortLinkChoice>& port_links, std::string& symbols,
                          std::string& error);

// The --help lines of the machine options, shared by both programs.
#define MACHINE_OPTIONS_HELP                                                        \
  "  --chip N|NAME          1..8 or a variant name: MC68HC11E0 MC68HC11E1\n"          \
  "                         MC68HC11E8 MC68HC11E9 MC68HC711E9 MC68HC11E20\n"         \
  "                         MC68HC711E20 MC68HC811E2 (also without MC68HC, e.g.\n"   \
  "                         711E9, or E9 for an MC68HC11 part)\n"                    \
  "  --mode MODE            single, bootstrap or expanded\n"                          \
  "  --crystal 4|8          crystal in MHz\n"                                         \
  "  --pru                  a port replacement unit is fitted\n"
