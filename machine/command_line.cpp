/*
 * Splits the command line into words and turns the shared options into settings. A caller steps
 * with next(), then offers the current option to the take_ functions; one that doesn't know the
 * name answers no before it consumes a value, so another can try the same word. A value is taken
 * either from the text after "=" or by moving the walker one word on.
 */
#include "machine/command_line.h"

#include <cstring>

#include "memory/memory.h"
#include "machine/chip_names.h"
#include "machine/port_links.h"

bool ArgWalker::next() {
  // The index starts at 0 and is raised first, so the program's own name in argv[0] is never
  // returned.
  if (++i_ >= argc_) return false;
  const char* arg = argv_[i_];
  inline_value_ = nullptr;
  name_.clear();
  operand_ = options_done_ || arg[0] != '-' || std::strcmp(arg, "-") == 0;
  if (operand_) return true;
  if (std::strcmp(arg, "--") == 0) {
    options_done_ = true;
    // The "--" itself is not handed out. This recurses once at most, because with options_done_
    // set the next word is an operand whatever it looks like.
    return next();
  }
  name_ = arg;
  // Only the first "=" splits: "--port=a=b" gives the name "--port" and the value "a=b".
  const size_t eq = name_.find('=');
  if (eq != std::string::npos) {
    inline_value_ = arg + eq + 1;
    name_.resize(eq);
  }
  return true;
}

bool ArgWalker::value(const char*& v, std::string& error) {
  // Tests the pointer and not the text, so "--symbols=" has a value, the empty string, and does
  // not swallow the next word.
  if (inline_value_) {
    v = inline_value_;
    return true;
  }
  if (i_ + 1 >= argc_) {
    error = name_ + " needs a value";
    return false;
  }
  // The next word is taken even if it starts with "-", and next() will then not return it.
  v = argv_[++i_];
  return true;
}

bool ArgWalker::no_value(std::string& error) const {
  if (!inline_value_) return true;
  error = name_ + " takes no value";
  return false;
}

bool parse_number(const char* text, uint64_t max, uint64_t& value) {
  if (!text) return false;
  unsigned base = 10;
  const char* p = text;
  if (*p == '$') {
    base = 16;
    ++p;
  } else if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  }
  // A prefix without digits, such as "$" or "0x", is no number.
  if (!*p) return false;
  uint64_t v = 0;
  for (; *p; ++p) {
    unsigned digit;
    if (*p >= '0' && *p <= '9') digit = static_cast<unsigned>(*p - '0');
    else if (base == 16 && *p >= 'a' && *p <= 'f') digit = static_cast<unsigned>(*p - 'a' + 10);
    else if (base == 16 && *p >= 'A' && *p <= 'F') digit = static_cast<unsigned>(*p - 'A' + 10);
    else return false;
    // Checks before multiplying, so v never passes max or overflows. With max 8, "12" fails at its
    // second digit: 1 > (8 - 2) / 10 = 0. Testing digit > max first keeps max - digit from
    // wrapping.
    if (digit > max || v > (max - digit) / base) return false;
    v = v * base + digit;
  }
  value = v;
  return true;
}

Taken take_machine_option(ArgWalker& args, MachineChoice& m, std::string& error) {
  const std::string& name = args.name();
  const char* v = nullptr;
  if (name == "--chip") {
    if (!args.value(v, error)) return Taken::error;
    uint64_t n;
    // A name such as "711E9" fails as a decimal number at its "E" and is then looked up. "0" and
    // "9" also go on to the lookup.
    if (parse_number(v, 8, n) && n >= 1) {
      m.chip = static_cast<uint8_t>(n);
    } else if (int chip = chip_by_name(v)) {
      m.chip = static_cast<uint8_t>(chip);
    } else {
      error = std::string("--chip: '") + v + "' is not 1 to 8 or a variant name (see --help)";
      return Taken::error;
    }
    m.chip_given = true;
  } else if (name == "--mode") {
    if (!args.value(v, error)) return Taken::error;
    if (equal_ignoring_case(v, "single")) m.mode = MODE_SINGLE_CHIP;
    else if (equal_ignoring_case(v, "bootstrap")) m.mode = MODE_BOOTSTRAP;
    else if (equal_ignoring_case(v, "expanded")) m.mode = MODE_EXPANDED;
    else {
      error = std::string("--mode: '") + v + "' is not single, bootstrap or expanded";
      return Taken::error;
    }
    m.mode_given = true;
  } else if (name == "--crystal") {
    if (!args.value(v, error)) return Taken::error;
    // The setting holds a code and not the frequency: 1 for 4 MHz, 2 for 8 MHz.
    if (std::strcmp(v, "4") == 0) m.crystal_freq = 1;
    else if (std::strcmp(v, "8") == 0) m.crystal_freq = 2;
    else {
      error = std::string("--crystal: '") + v + "' is not 4 or 8 (MHz)";
      return Taken::error;
    }
    m.crystal_given = true;
  } else if (name == "--pru") {
    if (!args.no_value(error)) return Taken::error;
    m.pru = true;
  } else {
    return Taken::no;
  }
  return Taken::yes;
}

Taken take_program_option(ArgWalker& args, std::vector<PortLinkChoice>& port_links, std::string& symbols,
                          std::string& error) {
  const std::string& name = args.name();
  if (name != "--port" && name != "--symbols") return Taken::no;
  const char* v = nullptr;
  if (!args.value(v, error)) return Taken::error;
  if (name == "--port") {
    PortLinkChoice link;
    if (!parse_port_link(v, link, error)) return Taken::error;
    // Reached only after a successful parse, so a bad link leaves the list as it was.
    port_links.push_back(std::move(link));
    return Taken::yes;
  }
  if (!*v) {
    error = "--symbols needs a file name";
    return Taken::error;
  }
  symbols = v;
  return Taken::yes;
}
