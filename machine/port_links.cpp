/*
 * Turns the text of --port options into PortLinkChoice values and puts those into the port
 * records. parse_port_link touches no record or file; it leaves times unconverted, since a cycle
 * count needs the crystal frequency. apply_port_links converts them with seconds_of, so the
 * crystal must be set by then, and it links the files. port_links_can_open is a dry run over the
 * same choices that changes no record.
 */
#include "machine/port_links.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "base/session_files.h"
#include "core/crystal.h"
#include "machine/status_notes.h"
#include "memory/memory.h"
#include "periph/port_files.h"
#include "periph/ports.h"

namespace {

bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// A cycle count keeps its unit flag: "1024cycles" is cut to "1024", parsed with 1.0 and stored as
// {1024, true}. Text without that ending is parsed as seconds, and a bare "cycles" is refused.
bool time_choice(const std::string& text, PortTimeChoice& t) {
  std::string_view v = text;
  for (std::string_view unit : {"cycles", "cycle"}) {
    if (!ends_with(v, unit)) continue;
    const std::string number(v.substr(0, v.size() - unit.size()));
    double n;
    if (number.empty() || !parse_port_time(number.c_str(), 1.0, &n)) return false;
    t = {n, true};
    return true;
  }
  double seconds;
  if (!parse_port_time(text.c_str(), SECONDS, &seconds)) return false;
  t = {seconds, false};
  return true;
}

float seconds_of(const PortTimeChoice& t) {
  if (!t.cycles) return static_cast<float>(t.value);
  // The factor 1e-9 takes cycle as nanoseconds: at 500, 1024 cycles give 0.000512 s. A crystal
  // without a timing entry gives 0.
  const CRYSTAL_TIMING* c = crystal_timing(simulation.crystal_freq);
  return static_cast<float>(c ? t.value * c->cycle * 1e-9 : 0.0);
}

const char* direction(bool input) { return input ? "input" : "output"; }

std::string who(const PortLinkChoice& l) {
  return std::string("port ") + static_cast<char>('A' + l.port) + " " + direction(l.input);
}

}  // namespace

bool parse_port_link(const char* text, PortLinkChoice& link, std::string& error) {
  const std::string t = text;
  const std::string usage = "--port: '" + t + "' is not PORT:in=FILE or PORT:out=FILE";
  link = PortLinkChoice{};
  if (t.size() < 2 || t[1] != ':') {
    error = usage;
    return false;
  }
  // Clearing bit 0x20 folds lower case onto upper: 'c' (0x63) becomes 'C' (0x43), which gives port
  // 2.
  const char letter = static_cast<char>(t[0] & ~0x20);
  if (letter < 'A' || letter > 'E') {
    error = "--port: '" + t.substr(0, 1) + "' is not a port (A, B, C, D or E)";
    return false;
  }
  link.port = letter - 'A';
  std::string rest = t.substr(2);
  std::string method;
  // The first comma ends the file name, so a name cannot hold one. "in=a.txt,time=2ms" leaves
  // "in=a.txt" in rest and "time=2ms" in method; a trailing comma leaves method empty, which means
  // Verbose.
  if (const size_t comma = rest.find(','); comma != std::string::npos) {
    method = rest.substr(comma + 1);
    rest.resize(comma);
  }
  if (rest.rfind("in=", 0) == 0) {
    link.input = true;
  } else if (rest.rfind("out=", 0) == 0) {
    link.input = false;
  } else {
    error = usage;
    return false;
  }
  // Only the first '=' is a separator; later ones stay part of the file name.
  link.file = rest.substr(rest.find('=') + 1);
  if (link.file.empty()) {
    error = "--port: '" + t + "' names no file (none unlinks)";
    return false;
  }
  if (link.file.size() > static_cast<size_t>(FILE_NAME_LENGTH)) {
    error = "--port: the file name '" + link.file + "' is longer than the " + std::to_string(FILE_NAME_LENGTH) +
            " characters a port link holds";
    return false;
  }
  if (method.empty()) {
    link.method = PORT_VERBOSE;
  } else if (method == "at") {
    if (!link.input) {
      error = "--port: 'at' is a method of an input only";
      return false;
    }
    link.method = PORT_AT;
  } else if (method.rfind("time=", 0) == 0) {
    link.method = PORT_TIME;
    if (!time_choice(method.substr(5), link.interval)) {
      error = "--port: '" + method.substr(5) + "' is not a time (seconds, or as 100us, 2ms, 1024cycles)";
      return false;
    }
  } else if (method.rfind("random=", 0) == 0) {
    link.method = PORT_RANDOM;
    const std::string range = method.substr(7);
    const size_t dots = range.find("..");
    if (dots == std::string::npos || !time_choice(range.substr(0, dots), link.range[0]) ||
        !time_choice(range.substr(dots + 2), link.range[1])) {
      error = "--port: '" + range + "' is not a range LOW..HIGH of times (as 100us..500us)";
      return false;
    }
  } else {
    error = "--port: '" + method + "' is not a method (time=T, random=LOW..HIGH or at)";
    return false;
  }
  return true;
}

bool apply_port_links(const std::vector<PortLinkChoice>& links, std::string& error) {
  for (const PortLinkChoice& l : links) {
    PORT_INFO& p = *all_port_records[l.port];
    uint8_t& method = l.input ? p.input_method : p.output_method;
    float& interval = l.input ? p.input_interval : p.output_interval;
    float* const range = l.input ? p.input_range : p.output_range;
    method = l.method;
    // Only the times the chosen method uses are written; the others keep their earlier values.
    if (l.method == PORT_TIME) interval = seconds_of(l.interval);
    if (l.method == PORT_RANDOM) {
      range[0] = seconds_of(l.range[0]);
      range[1] = seconds_of(l.range[1]);
    }
    // Cleared so that a stale errno from earlier work cannot be reported; if it is still 0 after a
    // failure, the text falls back to ENOENT.
    errno = 0;
    if (!(l.input ? link_port_input(p, l.file.c_str()) : link_port_output(p, l.file.c_str()))) {
      error = port_link_clashed() ? port_link_error()
                                  : "cannot open " + who(l) + " file '" + l.file + "': " +
                                        (port_link_reason().empty() ? std::strerror(errno ? errno : ENOENT)
                                                                    : port_link_reason());
      // Links made before the failing one stay, so the timed links are updated on this path as
      // well.
      update_timed_port_links();
      return false;
    }
    // A link to a port without such pins is still made; it earns a note, not a failure.
    if (!port_name_is_none(l.file.c_str()) && (l.input ? port_input_unused(p) : port_output_unused(p)))
      status_notes().message((who(l) + " is never used: the port has no " + (l.input ? "input" : "output") +
                              " pins").c_str());
  }
  update_timed_port_links();
  return true;
}

bool port_links_can_open(const std::vector<PortLinkChoice>& links, std::string& error) {
  for (const PortLinkChoice& l : links) {
    if (port_name_is_none(l.file.c_str())) continue;
    // Without waiting: an input must be a regular file, and an output that
    // is a FIFO nobody reads fails at once. An output is not emptied here.
    std::string reason;
    int fd;
    if (l.input) {
      fd = open_regular_file(l.file.c_str(), reason);
      reason = open_reason(reason);
    } else {
      // Without O_TRUNC existing contents survive, but O_CREAT leaves a new empty file behind when
      // none existed.
      fd = open(l.file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
      if (fd < 0) reason = std::strerror(errno ? errno : ENOENT);
    }
    if (fd < 0) {
      error = "cannot open " + who(l) + " file '" + l.file + "': " + reason;
      return false;
    }
    close(fd);
  }
  return true;
}
