// The files a session reads and writes: opened without waiting, regular
// files only for reading, every output checked against the files the
// session already uses, and the names they come by made safe to print.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// ---- opening without waiting -------------------------------------------------

// What a file that is not a regular one is, for its refusal: "it is a FIFO".
inline const char* special_file_kind(mode_t mode) {
  return S_ISDIR(mode)                     ? "it is a directory"
         : S_ISFIFO(mode)                  ? "it is a FIFO"
         : S_ISSOCK(mode)                  ? "it is a socket"
         : S_ISCHR(mode) || S_ISBLK(mode)  ? "it is a device"
                                           : "it is a special file";
}

// Opens a file for reading that must be a regular file, without waiting on
// the open (a FIFO without a writer would hold it): the descriptor, or -1
// with the reason in `error` ("cannot open: No such file or directory",
// "not a regular file (it is a FIFO)"). A directory, a FIFO or a device is
// refused at once, unread.
inline int open_regular_file(const char* path, std::string& error) {
  const int fd = open(path ? path : "", O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = std::string("cannot open: ") + std::strerror(errno);
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    error = std::string("cannot read: ") + std::strerror(errno);
    close(fd);
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    error = std::string("not a regular file (") + special_file_kind(st.st_mode) + ")";
    close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// The reason of an open_regular_file error without its "cannot open: ", for
// a message that says what could not be opened itself.
inline std::string open_reason(const std::string& error) {
  return error.rfind("cannot open: ", 0) == 0 ? error.substr(13) : error;
}

// The same as a stream ("r" or "rb"); nullptr with the reason.
inline std::FILE* open_regular_stream(const char* path, const char* mode, std::string& error) {
  const int fd = open_regular_file(path, error);
  if (fd < 0) return nullptr;
  std::FILE* f = fdopen(fd, mode);
  if (!f) {
    error = std::string("cannot open: ") + std::strerror(errno);
    close(fd);
  }
  return f;
}

// Reads a regular file whole, at most `max_bytes` of it: true with its
// bytes, or false with the reason ("too large (over N bytes)" for a longer
// one, also when it grows while it is read).
inline bool read_regular_file(const char* path, size_t max_bytes, std::string& bytes, std::string& error) {
  bytes.clear();
  const int fd = open_regular_file(path, error);
  if (fd < 0) return false;
  const std::string too_large = "too large (over " + std::to_string(max_bytes) + " bytes)";
  struct stat st;
  if (fstat(fd, &st) == 0 && static_cast<unsigned long long>(st.st_size) > max_bytes) {
    error = too_large;
    close(fd);
    return false;
  }
  char chunk[65536];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::string("cannot read: ") + std::strerror(errno);
      close(fd);
      bytes.clear();
      return false;
    }
    if (n == 0) break;
    bytes.append(chunk, static_cast<size_t>(n));
    if (bytes.size() > max_bytes) {
      error = too_large;
      close(fd);
      bytes.clear();
      return false;
    }
  }
  close(fd);
  return true;
}

// The next line of a stream into `line`, without its line feed, at most
// `max_length` characters of it; the rest of a longer line is passed over,
// but never more than `max_skip` characters of it (then the line ends
// there), so that an endless line cannot hold the reader. False at the end
// of the stream or on a read error (std::ferror).
inline bool read_bounded_line(std::FILE* f, std::string& line, size_t max_length, size_t max_skip = size_t{1} << 20) {
  line.clear();
  int c = std::fgetc(f);
  if (c == EOF) return false;
  size_t skipped = 0;
  while (c != EOF && c != '\n') {
    if (line.size() < max_length) {
      line.push_back(static_cast<char>(c));
    } else if (++skipped > max_skip) {
      break;
    }
    c = std::fgetc(f);
  }
  return true;
}

// Opens (creates, empties) a file for writing without waiting on the open:
// a FIFO nobody reads is refused at once ("No such device or address").
// The descriptor, or -1 with errno set.
inline int open_output_file(const char* path) {
  const int fd = open(path ? path : "", O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// The same as a stream ("w" or "wb"); nullptr with errno set.
inline std::FILE* open_output_stream(const char* path, const char* mode) {
  const int fd = open_output_file(path);
  if (fd < 0) return nullptr;
  std::FILE* f = fdopen(fd, mode);
  if (!f) {
    const int e = errno;
    close(fd);
    errno = e;
  }
  return f;
}

// ---- the session's files -----------------------------------------------------
// Every file the session reads or writes, by device and inode, so that an
// output is never opened over one of them, whatever name it comes by (a
// link, "./", a hard link, standard input).

struct SessionFile {
  dev_t dev;
  ino_t ino;
  std::string what;     // "the program 'lab.s19'", "standard input"
  const void* owner;    // who forgets it again (a link); nullptr: for the session
};

inline std::vector<SessionFile>& session_files() {
  static std::vector<SessionFile> files;
  return files;
}

// A file remembered again by the same owner (a program loaded twice) is
// kept once, under its first description.
inline void remember_session_stat(const struct stat& st, const std::string& what, const void* owner) {
  for (SessionFile& f : session_files())
    if (f.dev == st.st_dev && f.ino == st.st_ino && f.owner == owner) return;
  session_files().push_back({st.st_dev, st.st_ino, what, owner});
}
// The file open on the descriptor; nothing when it cannot be looked at.
inline void remember_session_fd(int fd, const std::string& what, const void* owner = nullptr) {
  struct stat st;
  if (fd >= 0 && fstat(fd, &st) == 0) remember_session_stat(st, what, owner);
}
// The file the path names now; nothing when there is none.
inline void remember_session_path(const char* path, const std::string& what, const void* owner = nullptr) {
  struct stat st;
  if (path && stat(path, &st) == 0) remember_session_stat(st, what, owner);
}
// The files one owner remembered.
inline void forget_session_files(const void* owner) {
  auto& files = session_files();
  for (size_t i = files.size(); i-- > 0;)
    if (files[i].owner == owner) files.erase(files.begin() + static_cast<std::ptrdiff_t>(i));
}
inline void forget_all_session_files() { session_files().clear(); }

// What of the session the path is already ("the program 'lab.s19'"), or
// nullptr when it names no file yet or one the session does not use; the
// files of `ignored` (the link about to be reopened) do not count.
inline const SessionFile* session_clash(const char* path, const void* ignored = nullptr) {
  struct stat st;
  if (!path || stat(path, &st) != 0) return nullptr;
  // Character devices (/dev/null, a terminal) are shared by nature.
  if (S_ISCHR(st.st_mode)) return nullptr;
  for (const SessionFile& f : session_files())
    if (f.dev == st.st_dev && f.ino == st.st_ino && (ignored == nullptr || f.owner != ignored)) return &f;
  return nullptr;
}

// ---- names in messages -------------------------------------------------------

// Outside text made safe for a terminal: control characters (C0, DEL, and
// C1 as UTF-8 or as a single byte) and bytes that are no UTF-8 as \xHH,
// the usual ones as \n, \r, \t, a backslash doubled; the rest as it is.
inline std::string escape_controls(std::string_view text) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  auto escaped = [&](unsigned char b) {
    out += "\\x";
    out += hex[b >> 4];
    out += hex[b & 15];
  };
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == '\\') {
      out += "\\\\";
    } else if (b == '\n') {
      out += "\\n";
    } else if (b == '\r') {
      out += "\\r";
    } else if (b == '\t') {
      out += "\\t";
    } else if (b < 0x20 || b == 0x7F) {
      escaped(b);
    } else if (b < 0x80) {
      out += static_cast<char>(b);
    } else {
      // A whole UTF-8 sequence is kept, unless it is a C1 control.
      const size_t n = b >= 0xF0 && b < 0xF5 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
      bool whole = n != 0 && i + n <= text.size();
      for (size_t k = 1; whole && k < n; ++k) whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
      if (whole && n == 2 && b == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) whole = false;
      if (!whole) {
        escaped(b);
      } else {
        out.append(text.substr(i, n));
        i += n;
        continue;
      }
    }
    ++i;
  }
  return out;
}

// A message cut to `width` characters so that its reason stays: the part
// between its first and its last quote (a file name) loses its middle to
// "..."; a message without one, or one whose quote cannot shrink enough,
// is cut at its end.
inline std::string shorten_quoted(const std::string& text, size_t width) {
  if (text.size() <= width) return text;
  const size_t open = text.find('\'');
  const size_t close = text.rfind('\'');
  if (open != std::string::npos && close > open + 1) {
    const size_t inner = close - open - 1;
    const size_t over = text.size() - width;
    constexpr size_t DOTS = 3;
    if (inner >= over + DOTS + 2) {
      const size_t keep = inner - over - DOTS;
      const size_t head = (keep + 1) / 2, tail = keep - head;
      return text.substr(0, open + 1 + head) + "..." + text.substr(close - tail);
    }
  }
  return text.substr(0, width);
}

// ---- writes that fail --------------------------------------------------------
// An output that cannot be written is reported when it happens, once, with
// the file and the reason ("cannot write port B output 'log': No space left
// on device"); the program says how. Without a handler: standard error.
using OutputFailureHandler = void (*)(const std::string& message);
inline OutputFailureHandler& output_failure_handler() {
  static OutputFailureHandler handler = nullptr;
  return handler;
}
inline void report_output_failure(const std::string& message) {
  if (OutputFailureHandler h = output_failure_handler()) {
    h(message);
  } else {
    std::fprintf(stderr, "%s\n", escape_controls(message).c_str());
  }
}
