// A scripted backend that keeps a copy of the screen each time the program
// looks for input, so a test can see the boxes that were open while it
// waited.
#pragma once
#include <string>
#include <vector>

#include "tests/support/scripted_backend.h"

class RecordingBackend : public ScriptedBackend {
 public:
  void pump(int timeout_ms) override {
    screens.push_back(dump());
    ScriptedBackend::pump(timeout_ms);
  }
  bool showed(const std::string& text) const {
    for (const auto& s : screens)
      if (s.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> screens;
};
