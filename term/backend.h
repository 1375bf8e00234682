// What the console layer needs from a terminal: show the cells, deliver
// input, and keep time. The ncursesw backend (term/terminal.*) serves the real
// program; tests use a scripted backend with a virtual clock.
#pragma once
#include <cstdint>

#include "term/screen.h"

struct MouseState {
  bool left = false;
  bool right = false;
  int x = 0;  // pixels, 8 per cell
  int y = 0;
};

// A turn of the mouse wheel, one notch, over a cell (0-based).
struct WheelTurn {
  bool up = false;  // away from the user; false: towards
  int col = 0;
  int row = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Shows the cells (the backend sends only what changed).
  virtual void present(const Cell* cells) = 0;
  // Delivers pending input to the console (console_push_key,
  // console_set_mouse, console_push_wheel). timeout_ms 0: do not wait; -1: wait until something
  // arrives; otherwise wait at most that long.
  virtual void pump(int timeout_ms) = 0;
  // Milliseconds of a monotonic clock.
  virtual uint64_t now_ms() = 0;
  virtual void sleep_ms(int ms) = 0;
  virtual void set_text_cursor(bool visible) = 0;
  // How many polls of a continuous run share one look at the terminal (the
  // run polls before every instruction; reading the terminal each time would
  // bind the run to it). Scripted backends answer 1.
  virtual int run_poll_interval() const { return 1; }
  // Gives the terminal back (called at exit, also on signals and fatal errors).
  virtual void shutdown() = 0;
};
