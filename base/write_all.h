// Writing a whole buffer to a file descriptor.
#pragma once
#include <unistd.h>

#include <cerrno>
#include <cstddef>

// Writes all `size` bytes, going on where a signal cut a write short;
// false when a write fails. Safe in a signal handler.
inline bool write_all(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}
