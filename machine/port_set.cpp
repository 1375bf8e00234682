#include "machine/port_set.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

#include "machine/status_notes.h"
#include "base/session_files.h"
#include "machine/session_output.h"
#include "periph/port_files.h"
#include "periph/ports.h"

namespace {

constexpr size_t PORTS = 5;
constexpr size_t SET_SIZE = PORTS * PORT_RECORD_SIZE;
constexpr uint16_t port_addresses[PORTS] = {PORTA_OFFSET, PORTB_OFFSET, PORTC_OFFSET, PORTD_OFFSET, PORTE_OFFSET};

void clear_times(PORT_INFO& p) {
  p.next_inrandom_time = p.next_ininterval_time = 0.0f;
  p.next_outrandom_time = p.next_outinterval_time = 0.0f;
  p.next_randout = p.next_randin = 0.0f;
  p.ininterval_ns = p.randin_ns = p.outinterval_ns = p.randout_ns = 0;
}

void tell_input_stop(char port, const char* file, uint32_t line, bool bad_token) {
  char text[96];
  if (bad_token)
    std::snprintf(text, sizeof text, "PORT %c input %s: line %u is not a number", port, file, line);
  else if (line == 0)
    std::snprintf(text, sizeof text, "PORT %c input %s: no values", port, file);
  else
    std::snprintf(text, sizeof text, "PORT %c input %s: no more values after line %u", port, file, line);
  status_notes().message(text);
}

}  // namespace

void install_port_input_notes() { set_port_input_stop_handler(tell_input_stop); }

BOOLEAN save_port_set(const char* name, std::string* error) {
  if (name == nullptr) return FALSE;
  uint8_t bytes[SET_SIZE];
  for (size_t i = 0; i < PORTS; ++i) encode_port_record(*all_port_records[i], bytes + i * PORT_RECORD_SIZE);
  return write_session_output(name, "the port set", bytes, SET_SIZE, error) ? TRUE : FALSE;
}

static bool plain_set_name(const char* name) {
  return std::strchr(name, '/') == nullptr && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

BOOLEAN load_port_set(const char* name, PortSetReport* report) {
  PortSetReport ignored;
  PortSetReport& r = report ? *report : ignored;
  if (name == nullptr) return FALSE;
  std::string bytes;
  // A name that is no regular file (a directory, a FIFO) is no port set:
  // the links stay as they are (reopening them would empty the output files).
  if (!read_regular_file(name, size_t{1} << 20, bytes, r.error)) return FALSE;

  close_all_port_files();
  take_port_set_bytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  // The set itself is one of the files its links must not write.
  const int token = 0;
  remember_session_path(name, "the port set '" + std::string(name) + "'", &token);
  for (PORT_INFO* p : all_port_records) {
    char name_in[FILE_NAME_SIZE], name_out[FILE_NAME_SIZE];
    std::memcpy(name_in, p->input_filename, sizeof name_in);
    std::memcpy(name_out, p->output_filename, sizeof name_out);
    for (const bool output : {false, true}) {
      const char* file = output ? name_out : name_in;
      // A name read from a set is a file of the working directory: any
      // other could write anywhere the user can.
      if (!plain_set_name(file)) {
        r.links.push_back(std::string("port ") + port_letter(*p) + (output ? " output '" : " input '") + file +
                          "' of the set is refused: a name in a port set is a file of the working directory");
        if (output) {
          link_port_output(*p, "none");
        } else {
          link_port_input(*p, "none");
        }
        continue;
      }
      const bool linked = output ? link_port_output(*p, file) : link_port_input(*p, file);
      if (!linked) {
        r.links.push_back(port_link_error());
        if (port_link_clashed()) r.clash = true;
      }
    }
  }
  forget_session_files(&token);
  update_timed_port_links();
  return TRUE;
}

void take_port_set_bytes(const uint8_t* data, size_t size) {
  // The file's bytes over the records as they stand: a short file changes
  // only the fields it holds, and nothing is read past the five records.
  uint8_t bytes[SET_SIZE];
  for (size_t i = 0; i < PORTS; ++i) encode_port_record(*all_port_records[i], bytes + i * PORT_RECORD_SIZE);
  const size_t taken = size < SET_SIZE ? size : SET_SIZE;
  std::memcpy(bytes, data, taken);
  for (size_t i = 0; i < PORTS; ++i) {
    PORT_INFO& p = *all_port_records[i];
    decode_port_record(bytes + i * PORT_RECORD_SIZE, p);
    // A name that the end of the file cuts before its terminator is
    // damaged, as one without a terminator: "none", never the file's part
    // joined to the rest of the old name.
    for (const auto& [offset, name] : {std::pair{REC_INPUT_FILENAME, p.input_filename},
                                       std::pair{REC_OUTPUT_FILENAME, p.output_filename}}) {
      const size_t from = i * PORT_RECORD_SIZE + offset;
      if (from < taken && taken < from + static_cast<size_t>(FILE_NAME_SIZE) && std::memchr(data + from, 0, taken - from) == nullptr)
        std::strcpy(name, "none");
    }
    // The register each record belongs to is the port's own, whatever the
    // file says; a method this program does not know is "Verbose" (as an
    // older build reads "At", which it does not know).
    p.address = port_addresses[i];
    if (p.input_method >= PORT_INPUT_METHODS) p.input_method = PORT_VERBOSE;
    if (p.output_method >= PORT_OUTPUT_METHODS) p.output_method = PORT_VERBOSE;
    clear_times(p);
  }
}
