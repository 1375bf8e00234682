// Mouse states paced into the console as the terminal backend does it: a
// click whose press and release arrive together is still seen by a loop that
// polls the left button and then the right one (the main loop's order).
#include <gtest/gtest.h>

#include <string>

#include "term/backend.h"
#include "term/console.h"
#include "term/key_decoder.h"

namespace {

// The terminal backend's delivery, on a virtual clock that never moves by
// itself (so the pacer's hold limit never lets a state through).
class PacedBackend : public Backend {
 public:
  PacedBackend() {
    console_clear_input();
    console_attach(this);
  }
  ~PacedBackend() override {
    console_attach(nullptr);
    console_clear_input();
  }
  void arrive(int col, int row, bool left, bool right) {
    MouseState m;
    m.left = left;
    m.right = right;
    m.x = col * 8;
    m.y = row * 8;
    pacer.push(m);
  }
  void present(const Cell*) override {}
  void pump(int) override {
    MouseState m;
    while (pacer.next(clock, console_button_reads(), &m)) console_set_mouse(m);
  }
  uint64_t now_ms() override { return clock; }
  void sleep_ms(int) override {}
  void set_text_cursor(bool) override {}
  void shutdown() override {}

  MousePacer pacer;
  uint64_t clock = 1000;
};

// What each pass of a left-then-right polling loop saw: "L", "R", "LR", "-".
std::string passes(int n) {
  std::string seen;
  for (int i = 0; i < n; ++i) {
    const bool left = leftb_pressed();
    const bool right = rightb_pressed();
    if (!seen.empty()) seen += ' ';
    seen += left ? (right ? "LR" : "L") : (right ? "R" : "-");
  }
  return seen;
}

TEST(MousePacing, AClickArrivingAtOnceIsSeenByALeftThenRightLoop) {
  struct Case {
    const char* name;
    bool left, right;
    const char* seen;
  };
  const Case cases[] = {
      {"right click", false, true, "R - -"},
      {"left click", true, false, "L - -"},
      {"both buttons", true, true, "LR - -"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PacedBackend terminal;
    terminal.arrive(3, 20, c.left, c.right);
    terminal.arrive(3, 20, false, false);
    EXPECT_EQ(passes(3), c.seen);
    EXPECT_TRUE(terminal.pacer.empty());
  }
}

TEST(MousePacing, TwoQuickRightClicksAreTwoPresses) {
  PacedBackend terminal;
  for (int i = 0; i < 2; ++i) {
    terminal.arrive(24, 16, false, true);
    terminal.arrive(24, 16, false, false);
  }
  EXPECT_EQ(passes(5), "R - R - -");
}

TEST(MousePacing, ALoopReadingOnlyTheLeftButtonMissesARightClick) {
  // As with a real mouse: a modal loop that looks only at the left button
  // (the OK box) does not see the right click, and the click is not left
  // over for the main loop once the box has closed.
  PacedBackend terminal;
  terminal.arrive(5, 5, false, true);
  terminal.arrive(5, 5, false, false);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(leftb_pressed());
  EXPECT_FALSE(rightb_pressed());
  EXPECT_TRUE(terminal.pacer.empty());
  // A left click after it is seen as usual.
  terminal.arrive(6, 6, true, false);
  terminal.arrive(6, 6, false, false);
  EXPECT_EQ(passes(2), "L -");
}

}  // namespace
