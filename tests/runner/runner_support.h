// Helpers of the headless runner tests: run zorbu-run in-process with its
// output streams captured, and find the test programs.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "runner/zorbu_run.h"

// A stream that collects what is written to it.
class CapturedStream {
 public:
  CapturedStream() : file_(open_memstream(&buffer_, &size_)) {}
  ~CapturedStream() {
    if (file_) std::fclose(file_);
    std::free(buffer_);
  }
  CapturedStream(const CapturedStream&) = delete;
  CapturedStream& operator=(const CapturedStream&) = delete;
  FILE* file() { return file_; }
  std::string text() {
    std::fflush(file_);
    return std::string(buffer_, size_);
  }

 private:
  char* buffer_ = nullptr;
  size_t size_ = 0;
  FILE* file_;
};

struct RunnerOutput {
  int status;
  std::string out;
  std::string err;
};

// zorbu-run with these arguments (the program name is added).
inline RunnerOutput run_runner(std::initializer_list<std::string> args) {
  std::vector<std::string> words{"zorbu-run"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  CapturedStream out, err;
  const int status = headless_main(static_cast<int>(argv.size()), argv.data(), out.file(), err.file());
  return {status, out.text(), err.text()};
}

inline std::string runner_program(const std::string& name) {
  return std::string(ZORBU_SOURCE_DIR) + "/tests/runner/programs/" + name;
}

// The value of `key=` in key=value output, or "" if absent.
inline std::string value_of(const std::string& output, const std::string& key) {
  const std::string prefix = key + "=";
  size_t at = 0;
  while (at < output.size()) {
    size_t end = output.find('\n', at);
    if (end == std::string::npos) end = output.size();
    if (output.compare(at, prefix.size(), prefix) == 0) return output.substr(at + prefix.size(), end - at - prefix.size());
    at = end + 1;
  }
  return "";
}
