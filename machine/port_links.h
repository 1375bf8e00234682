// Port links from the command line, shared by both programs:
//   --port PORT:in=FILE[,time=T|,random=LOW..HIGH|,at]
//   --port PORT:out=FILE[,time=T|,random=LOW..HIGH]
// PORT is a letter A to E (either case); without a method the link is
// "Verbose". A time is what parse_port_time takes, in seconds when no unit
// follows ("1e-4", "100us", "2ms", "1024cycles").
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A time of the command line, kept until the crystal is known: a count of
// E cycles, or seconds.
struct PortTimeChoice {
  double value = 0.0;
  bool cycles = false;
};

struct PortLinkChoice {
  int port = 0;  // 0 to 4 for A to E
  bool input = true;
  std::string file;
  uint8_t method = 0;  // PORT_VERBOSE, PORT_TIME, PORT_RANDOM or PORT_AT (input only)
  PortTimeChoice interval;
  PortTimeChoice range[2];
};

// One --port value. false with a message in `error` on bad usage.
bool parse_port_link(const char* text, PortLinkChoice& link, std::string& error);

// The links in order over the port records as they stand (so the later one
// wins for a port and direction): the method and its times, then the file
// opened as the port dialog opens it. false with a message naming the file
// when one cannot be opened; the links before it stay made.
bool apply_port_links(const std::vector<PortLinkChoice>& links, std::string& error);

// Whether each file the links name can be opened as it would be (an input
// for reading; an output for writing, which is not emptied here). false
// with the message apply_port_links would give.
bool port_links_can_open(const std::vector<PortLinkChoice>& links, std::string& error);

// The --help lines of --port, shared by both programs.
#define PORT_LINK_OPTIONS_HELP                                                      \
  "  --port PORT:in=FILE[,time=T|,random=LOW..HIGH|,at]\n"                          \
  "  --port PORT:out=FILE[,time=T|,random=LOW..HIGH]\n"                             \
  "                         link port A..E's input or output to FILE: Verbose, or\n" \
  "                         every T, at random gaps, or at the times in FILE;\n"    \
  "                         T in seconds or as 100us, 2ms, 1024cycles (repeatable)\n"
