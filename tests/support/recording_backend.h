// A scripted backend that keeps a copy of the screen each time the program
// looks for input, so a test can see the boxes that were open while it
// waited.
#pragma once
#include <string>
#include <vector>

#include "tests/support/scripted_backend.h"
#include "term/screen.h"

class RecordingBackend : public ScriptedBackend {
 public:
  void pump(int timeout_ms) override {
    screens.push_back(dump());
    cells.emplace_back(vid_mem, vid_mem + SCREEN_COLS * SCREEN_ROWS);
    ScriptedBackend::pump(timeout_ms);
  }
  // The first screen that showed `text`, as cells (empty if none did).
  std::vector<Cell> first_showing(const std::string& text) const {
    for (size_t i = 0; i < screens.size(); ++i)
      if (screens[i].find(text) != std::string::npos) return cells[i];
    return {};
  }
  bool showed(const std::string& text) const {
    for (const auto& s : screens)
      if (s.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> screens;
  std::vector<std::vector<Cell>> cells;
};
