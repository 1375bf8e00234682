/*
 * Puts a whole buffer into a named file, checking for a clash with the session's files before the
 * open, which would already empty the file.
 */
#include "machine/session_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/session_files.h"
#include "base/write_all.h"

bool write_session_output(const char* path, const char* what, const void* data, size_t size, std::string* error) {
  std::string ignored;
  std::string& e = error ? *error : ignored;
  const std::string named = std::string(what) + " '" + (path ? path : "") + "'";
  if (const SessionFile* clash = session_clash(path)) {
    e = named + " is " + clash->what + "; choose another name";
    return false;
  }
  const int fd = open_output_file(path);
  if (fd < 0) {
    e = "cannot open " + named + ": " + std::strerror(errno);
    return false;
  }
  errno = 0;
  bool ok = write_all(fd, data, size);
  // Saved before close() can overwrite it; 0 here after a failed write becomes EIO in the message.
  int error_number = errno;
  // A late write error may surface only at close(), so that counts as failure too.
  if (ok && close(fd) != 0) {
    ok = false;
    error_number = errno;
  } else if (!ok) {
    close(fd);
  }
  if (!ok) e = "cannot write " + named + ": " + std::strerror(error_number ? error_number : EIO);
  return ok;
}
