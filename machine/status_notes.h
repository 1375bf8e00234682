// How the machine tells the user what is going on without a box to close: a
// lasting note (what the serial line is linked to) and passing messages (what
// a load found wrong). The interactive program shows them on its status
// line; without a screen they go to standard error.
#pragma once
#include <cstddef>

// The width of the screen's status line for a note or a message.
constexpr size_t STATUS_NOTE_WIDTH = 58;

class StatusNotes {
 public:
  virtual ~StatusNotes() = default;
  // The lasting note; "" removes it.
  virtual void note(const char* text) = 0;
  // A passing message, until it is cleared or another one replaces it.
  virtual void message(const char* text) = 0;
  // The passing message gone, the note back.
  virtual void clear_message() = 0;
};

// Where the notes go from now on; nullptr: standard error.
void set_status_notes(StatusNotes* notes);
StatusNotes& status_notes();
