/*
 * Holds the event state shared with the run loop and passes warnings to a replaceable handler,
 * fatal exits through an optional cleanup.
 */
#include "memory/warnings.h"

#include <cstdio>
#include <cstdlib>

EVENT_FLAGS events;
EVENT_DETAILS event_details;
uint8_t run_attention = 0;
uint32_t quiet_until = 0;

namespace {
void record_only(int) { events.error_occurred = TRUE; }
WARNING_HANDLER handler = record_only;
void (*fatal_cleanup)() = nullptr;
}  // namespace

void set_warning_handler(WARNING_HANDLER h) { handler = h ? h : record_only; }

void raise_warning(int code, int address) {
  ask_attention(ATTENTION_RUN);
  // Stored before the call, since the handler receives only the code.
  event_details.warning_code = code;
  event_details.warning_address = address;
  handler(code);
}

void set_fatal_cleanup(void (*cleanup)()) { fatal_cleanup = cleanup; }

void run_fatal_cleanup() {
  if (fatal_cleanup) fatal_cleanup();
}

void fatal_error(int code) {
  // Comes first so the message prints on a restored terminal.
  run_fatal_cleanup();
  std::fprintf(stderr, "FATAL ERROR: code %d\n", code);
  std::exit(1);
}
