#include "machine/status_notes.h"

#include <cstdio>

#include "base/session_files.h"

namespace {

// Without a screen: every note and message on a line of its own, its
// control characters escaped.
class ErrorStreamNotes final : public StatusNotes {
 public:
  void note(const char* text) override {
    if (*text) std::fprintf(stderr, "%s\n", escape_controls(text).c_str());
  }
  void message(const char* text) override { std::fprintf(stderr, "%s\n", escape_controls(text).c_str()); }
  void clear_message() override {}
};

ErrorStreamNotes error_stream_notes;
StatusNotes* installed = &error_stream_notes;

}  // namespace

void set_status_notes(StatusNotes* notes) { installed = notes ? notes : &error_stream_notes; }

StatusNotes& status_notes() { return *installed; }
