// A private working directory for a test that reads or writes files by
// name (the settings file above all): made fresh, entered, and on leaving
// removed with everything in it, the old working directory restored.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

class TempDir {
 public:
  TempDir() {
    if (!getcwd(old_, sizeof old_)) ADD_FAILURE() << "no working directory";
    char pattern[] = "/tmp/zorbu_test_XXXXXX";
    if (!mkdtemp(pattern)) {
      ADD_FAILURE() << "mkdtemp failed";
      return;
    }
    path_ = pattern;
    if (chdir(path_.c_str()) != 0) ADD_FAILURE() << "cannot enter " << path_;
  }
  ~TempDir() {
    if (chdir(old_) != 0) ADD_FAILURE() << "cannot go back to " << old_;
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }

  static void write(const char* name, const std::string& bytes) {
    std::FILE* f = std::fopen(name, "wb");
    ASSERT_NE(f, nullptr) << name;
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
  }
  static void write(const char* name, const std::vector<uint8_t>& bytes) {
    write(name, std::string(bytes.begin(), bytes.end()));
  }
  // The file's bytes; `exists` tells a missing file from an empty one.
  static std::vector<uint8_t> read(const char* name, bool* exists = nullptr) {
    std::vector<uint8_t> bytes;
    std::FILE* f = std::fopen(name, "rb");
    if (exists) *exists = f != nullptr;
    if (!f) return bytes;
    for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    return bytes;
  }
  static std::string read_text(const char* name) {
    const std::vector<uint8_t> b = read(name);
    return std::string(b.begin(), b.end());
  }

 private:
  char old_[PATH_MAX] = "";
  std::string path_;
};
