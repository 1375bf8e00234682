// Shared by the libFuzzer targets: an invariant that does not hold aborts
// with a message (libFuzzer then keeps the input), the machine in its
// start-up state, and reading the fuzz bytes a piece at a time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The targets' own work (building inputs, checking every address) is not
// coverage-traced: the fuzzer follows the simulator's code, and is not slowed
// by comparisons of the checks. AddressSanitizer still watches it.
#define FUZZ_UNTRACED __attribute__((no_sanitize("coverage")))

#define FUZZ_CHECK(condition, ...)                                           \
  do {                                                                       \
    if (!(condition)) {                                                      \
      std::fprintf(stderr, "invariant broken at %s:%d: %s\n", __FILE__,      \
                   __LINE__, #condition);                                    \
      std::fprintf(stderr, "  " __VA_ARGS__);                                \
      std::fputc('\n', stderr);                                              \
      std::abort();                                                          \
    }                                                                        \
  } while (0)

// The fuzz bytes, taken from the front: numbers first, the rest as a file.
class FuzzBytes {
 public:
  FuzzBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint16_t word() { return static_cast<uint16_t>(byte() << 8 | byte()); }
  uint32_t u32() { return static_cast<uint32_t>(word()) << 16 | word(); }
  bool empty() const { return at_ >= size_; }
  // Everything not taken yet.
  std::string rest() {
    std::string r(reinterpret_cast<const char*>(data_) + at_, size_ - at_);
    at_ = size_;
    return r;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// A text's lines as the simulator's own files are read: up to 99 characters
// of each (the line feed counted when it falls within them), the rest of a
// longer line passed over, and each line's text ending at a NUL byte.
inline std::vector<std::string> text_lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t feed = text.find('\n', at);
    const size_t end = feed == std::string::npos ? text.size() : feed + 1;  // the feed included
    std::string piece = text.substr(at, std::min<size_t>(end - at, 99));
    const size_t nul = piece.find('\0');
    if (nul != std::string::npos) piece.resize(nul);
    lines.push_back(piece);
    at = end;
  }
  return lines;
}

// A read-only stream over bytes (fmemopen needs a buffer it may keep).
class ByteStream {
 public:
  explicit ByteStream(const std::string& bytes) : buffer_(bytes.begin(), bytes.end()) {
    if (buffer_.empty()) buffer_.push_back(0);  // fmemopen wants a size of at least 1
    file_ = fmemopen(buffer_.data(), bytes.empty() ? 0 : buffer_.size(), "r");
    if (bytes.empty()) {
      std::fclose(file_);
      file_ = std::tmpfile();  // an empty file
    }
  }
  ~ByteStream() {
    if (file_) std::fclose(file_);
  }
  ByteStream(const ByteStream&) = delete;
  ByteStream& operator=(const ByteStream&) = delete;
  std::FILE* file() { return file_; }

 private:
  std::vector<char> buffer_;
  std::FILE* file_ = nullptr;
};
