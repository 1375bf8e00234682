#include "machine/sci_link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "memory/memory.h"
#include "periph/sci.h"
#include "base/session_files.h"
#include "base/signal_chain.h"

namespace {

// ---- the terminal of zorbu-run's standard input ------------------------------
// While zorbu-run reads its keystrokes from a terminal, the terminal sends
// single keys as typed, without echo (the program echoes) and with Enter as
// a carriage return, as a terminal program would; Ctrl+C still interrupts.
// The modes come back at the end, at exit and on an ending signal.
struct termios saved_modes;
volatile sig_atomic_t modes_changed = 0;
int modes_fd = -1;
struct sigaction handler_before[SIGNAL_SLOTS];
bool handlers_installed = false;

void restore_terminal_modes() {
  if (!modes_changed) return;
  modes_changed = 0;
  tcsetattr(modes_fd, TCSANOW, &saved_modes);
}

void on_ending_signal(int sig) {
  restore_terminal_modes();
  pass_signal_on(sig, handler_before[sig]);
}

void install_mode_handlers() {
  if (handlers_installed) return;
  handlers_installed = true;
  std::atexit(restore_terminal_modes);
  chain_ending_signals(on_ending_signal, handler_before);
}

void keys_as_typed(int fd) {
  struct termios modes;
  if (tcgetattr(fd, &modes) != 0) return;
  saved_modes = modes;
  modes_fd = fd;
  install_mode_handlers();
  modes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ECHONL));
  modes.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR));
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &modes) == 0) modes_changed = 1;
}

// ---- input ----------------------------------------------------------------------
class Input {
 public:
  Input(int fd, bool own, bool pty, SciLinkMode mode) : fd_(fd), own_(own), pty_(pty), mode_(mode) {
    struct stat st;
    regular_ = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const int flags = fcntl(fd, F_GETFL);
    nonblocking_ = flags >= 0 && (flags & O_NONBLOCK) != 0;
  }
  ~Input() {
    if (own_ && fd_ >= 0) close(fd_);
  }
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  int peek() {
    if (pos_ < buf_.size()) return static_cast<uint8_t>(buf_[pos_]);
    if (ended_) return SCI_INPUT_END;
    // A regular file never keeps anyone waiting; zorbu-run may look at a
    // pipe or a terminal whenever the line asks (once a character time at
    // most). zorbu reads those only when the console polls.
    if (regular_ || mode_ == SciLinkMode::headless) fill();
    if (pos_ < buf_.size()) return static_cast<uint8_t>(buf_[pos_]);
    return ended_ ? SCI_INPUT_END : SCI_NO_BYTE_YET;
  }
  void take() {
    if (pos_ < buf_.size()) ++pos_;
  }
  // Reads what has come, without waiting; true when there is something new
  // for the SCI (a byte, or the end). `typed_ahead`: what comes now was
  // typed while the program did not run, and is paced.
  bool poll_new(bool typed_ahead) {
    if (ended_ || (!pty_ && pos_ < buf_.size())) return false;
    const size_t before = buf_.size() - pos_;
    fill();
    if (typed_ahead) paced_end_ = buf_.size();
    return buf_.size() - pos_ > before || (before == 0 && ended_);
  }
  // Waits until input or its end comes (zorbu-run, a pipe or a terminal).
  bool wait() {
    if (mode_ != SciLinkMode::headless || regular_ || pos_ < buf_.size() || ended_) return false;
    struct pollfd p = {fd_, POLLIN, 0};
    while (poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
    fill();
    return true;
  }
  // Whether the next byte was typed while the program did not run.
  bool typed_ahead() const { return pos_ < paced_end_; }
  // The pseudo-terminal's far end flushed what it had not read yet (a
  // terminal program that sets its modes as it attaches); once.
  bool take_flushed() {
    const bool f = flushed_;
    flushed_ = false;
    return f;
  }

 private:
  // The pseudo-terminal keeps what is typed ahead here, up to a limit;
  // the rest waits in the system.
  static constexpr size_t PTY_LIMIT = 1 << 16;

  void fill() {
    if (pos_ == buf_.size()) {
      buf_.clear();
      pos_ = paced_end_ = 0;
    }
    if (pty_ && buf_.size() - pos_ >= PTY_LIMIT) return;
    // A descriptor of our own is non-blocking, and a read tells the end of
    // a pipe whose writer has gone even when poll() would not (a named pipe
    // opened after its writer closed it).
    if (!nonblocking_) {
      struct pollfd p = {fd_, POLLIN, 0};
      if (poll(&p, 1, 0) <= 0) return;
    }
    char chunk[4096];
    const ssize_t n = read(fd_, chunk, sizeof chunk);
    if (n > 0) {
      if (!pty_) {
        buf_.append(chunk, static_cast<size_t>(n));
      } else if (chunk[0] == TIOCPKT_DATA) {
        // The master in packet mode: a status byte before the data.
        buf_.append(chunk + 1, static_cast<size_t>(n - 1));
      } else if (chunk[0] & TIOCPKT_FLUSHREAD) {
        flushed_ = true;
      }
    } else if (n == 0) {
      if (!pty_) ended_ = true;
    } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && !(pty_ && errno == EIO)) {
      ended_ = true;  // unreadable: no more input
    }
  }

  int fd_;
  bool own_;
  bool pty_;
  SciLinkMode mode_;
  bool regular_ = false;
  bool nonblocking_ = false;
  bool ended_ = false;
  bool flushed_ = false;
  std::string buf_;
  size_t pos_ = 0;
  size_t paced_end_ = 0;  // the bytes before it were typed ahead
};

// ---- output ---------------------------------------------------------------------
std::string output_name;
// The link's files among the session's (base/session_files.h).
const int link_files = 0;

// A file (or standard output) through stdio, or the pseudo-terminal through
// its descriptor, which never waits: what it cannot take yet stays here (up
// to a limit, as a terminal that nobody reads loses what is sent to it).
class Output {
 public:
  virtual ~Output() = default;
  virtual void put(uint8_t byte) = 0;
  virtual void flush() = 0;
  // Writes out and closes; false with errno set when something was lost.
  virtual bool finish() = 0;
};

class StreamOutput : public Output {
 public:
  StreamOutput(FILE* f, bool own, bool line_flush) : f_(f), own_(own), line_flush_(line_flush) {}
  ~StreamOutput() override {
    if (f_ && own_) std::fclose(f_);
  }
  StreamOutput(const StreamOutput&) = delete;
  StreamOutput& operator=(const StreamOutput&) = delete;
  void put(uint8_t byte) override {
    if (failed_) return;  // the link is closed: nothing more goes out
    errno = 0;
    bool ok = std::fputc(byte, f_) != EOF;
    if (ok && line_flush_ && (byte == '\n' || byte == '\r')) ok = std::fflush(f_) == 0;
    if (!ok) fail();
  }
  void flush() override {
    if (failed_) return;
    errno = 0;
    if (std::fflush(f_) != 0) fail();
  }
  bool finish() override {
    if (!failed_) {
      errno = 0;
      if (std::fflush(f_) != 0 || std::ferror(f_)) fail();
    }
    errno = 0;
    const bool closed = !own_ || std::fclose(f_) == 0;
    if (!closed && !failed_) {
      failed_ = true;
      errno_ = errno ? errno : EIO;
    }
    f_ = nullptr;
    if (failed_) errno = errno_;
    return !failed_;
  }

 private:
  // The first write that fails, with its own reason, is reported at once.
  void fail() {
    failed_ = true;
    errno_ = errno ? errno : EIO;
    report_output_failure("cannot write SCI output '" + output_name + "': " + std::strerror(errno_));
  }

  FILE* f_;
  bool own_;
  bool line_flush_;
  bool failed_ = false;
  int errno_ = 0;
};

// What was written to the pseudo-terminal and not read yet stays in the
// system while our own end of the far side is open: a terminal program that
// attaches later reads it. Most terminal programs flush that input as they
// set their modes, though, so the bytes that were still unread are kept
// here too (the system says how many), and written again after a flush.
class PtyOutput : public Output {
 public:
  PtyOutput(int fd, int far_end) : fd_(fd), far_end_(far_end) {}
  void put(uint8_t byte) override {
    if (pending_.size() < LIMIT) pending_.push_back(static_cast<char>(byte));
  }
  void flush() override {
    size_t done = 0;
    while (done < pending_.size()) {
      const ssize_t n = write(fd_, pending_.data() + done, pending_.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    unread_.append(pending_, 0, done);
    if (done > 0) recent_.push_back({std::chrono::steady_clock::now(), done});
    if (unread_.size() > LIMIT) unread_.erase(0, unread_.size() - LIMIT);
    pending_.erase(0, done);
  }
  bool finish() override {
    flush();
    return true;
  }
  // How many bytes the far end has not read yet, as the system counts them;
  // asked before a look for its flushes.
  size_t queued_in_system() const {
    int queued = 0;
    if (ioctl(far_end_, TIOCINQ, &queued) != 0 || queued < 0) return SIZE_MAX;
    return static_cast<size_t>(queued);
  }
  // No flush since `queued` was counted: what is not queued has been read.
  // The bytes written lately may not be counted by the system yet (it takes
  // them in on a worker of its own, later on a busy machine): they are kept
  // for a while whatever the count says.
  void forget_read(size_t queued) {
    const auto now = std::chrono::steady_clock::now();
    while (!recent_.empty() && now - recent_.front().at > SETTLE) recent_.pop_front();
    size_t lately = 0;
    for (const Written& w : recent_) lately += w.bytes;
    const size_t keep = std::max(queued, lately);
    if (unread_.size() > keep) unread_.erase(0, unread_.size() - keep);
  }
  // The far end flushed its input: what it had not read is written again.
  void flushed() {
    pending_.insert(0, unread_);
    if (pending_.size() > LIMIT) pending_.resize(LIMIT);
    unread_.clear();
    recent_.clear();
  }

 private:
  static constexpr size_t LIMIT = 1 << 20;
  int fd_;
  int far_end_;
  std::string pending_;
  std::string unread_;  // written, and not read by the far end as far as known
  // The writes of the last SETTLE, which the system may not count yet.
  static constexpr std::chrono::milliseconds SETTLE{500};
  struct Written {
    std::chrono::steady_clock::time_point at;
    size_t bytes;
  };
  std::deque<Written> recent_;
};

// ---- the link -------------------------------------------------------------------
class Link : public SciHost {
 public:
  std::unique_ptr<Input> in;
  std::unique_ptr<Output> out;
  PtyOutput* pty_out = nullptr;  // out, for the pseudo-terminal
  bool paced_input = true;
  uint64_t polled_at = 0;        // the SCI's clock at the last poll

  int peek_input() override { return in ? in->peek() : SCI_NO_BYTE_YET; }
  void take_input() override {
    if (in) in->take();
  }
  bool wait_for_input() override {
    if (!in) return false;
    if (out) out->flush();  // what the program has said before it waits
    return in->wait();
  }
  void output(uint8_t byte) override {
    if (out) out->put(byte);
  }
  // A terminal's keys come as fast as the line allows, but those typed
  // while the program did not run come as typed, not as one burst.
  bool paced() const override { return paced_input || (in && in->typed_ahead()); }
};

std::unique_ptr<Link> the_link;
int pty_master = -1;
int pty_slave = -1;  // kept open, so the line stays up between terminal programs
std::string pty_name;
std::string description;

void close_pty() {
  if (pty_slave >= 0) close(pty_slave);
  if (pty_master >= 0) close(pty_master);
  pty_slave = pty_master = -1;
  pty_name.clear();
}

bool open_pty(std::string& error) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    error = std::string("cannot open a pseudo-terminal: ") + std::strerror(errno);
    if (master >= 0) close(master);
    return false;
  }
  char name[128];
  if (ptsname_r(master, name, sizeof name) != 0) {
    error = std::string("cannot name the pseudo-terminal: ") + std::strerror(errno);
    close(master);
    return false;
  }
  const int slave = open(name, O_RDWR | O_NOCTTY);
  if (slave < 0) {
    error = std::string("cannot open the pseudo-terminal '") + name + "': " + std::strerror(errno);
    close(master);
    return false;
  }
  // Raw bytes both ways: no echo of what the SCI sends, no line editing, no
  // newline translation, until the terminal program sets its own modes.
  struct termios modes;
  if (tcgetattr(slave, &modes) == 0) {
    cfmakeraw(&modes);
    tcsetattr(slave, TCSANOW, &modes);
  }
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  // Packet mode: a read also tells when the far end flushed its input.
  int on = 1;
  ioctl(master, TIOCPKT, &on);
  pty_master = master;
  pty_slave = slave;
  pty_name = name;
  return true;
}

}  // namespace

bool set_sci_link_path(const std::string& option, const char* value, SciLinkOptions& options, std::string& error) {
  if (!value || !*value) {
    error = option + " needs a file name (or - for standard " + (option == "--sci-in" ? "input)" : "output)");
    return false;
  }
  (option == "--sci-in" ? options.in : options.out) = value;
  return true;
}

bool check_zorbu_sci_options(const SciLinkOptions& o, std::string& error) {
  if (o.in == "-" || o.out == "-") {
    error = "zorbu's standard input and output are its terminal; give the SCI a file or --sci-pty";
    return false;
  }
  if (o.pty && (!o.in.empty() || !o.out.empty())) {
    error = "--sci-pty is both ends of the serial line; it cannot be given with --sci-in or --sci-out";
    return false;
  }
  return true;
}

bool sci_link_open(const SciLinkOptions& o, SciLinkMode mode, FILE* standard_output, std::string& error) {
  std::string ignored;
  sci_link_close(ignored);
  if (!o.any()) return true;
  auto made = std::make_unique<Link>();
  description = "SCI:";

  if (o.pty) {
    if (!open_pty(error)) return false;
    made->in = std::make_unique<Input>(pty_master, false, true, mode);
    auto out = std::make_unique<PtyOutput>(pty_master, pty_slave);
    made->pty_out = out.get();
    made->out = std::move(out);
    made->paced_input = false;
    description += " " + pty_name;
  }
  if (!o.in.empty()) {
    int fd;
    bool own = true;
    if (o.in == "-") {
      fd = STDIN_FILENO;
      own = false;
    } else {
      fd = open(o.in.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) {
        error = "cannot open SCI input '" + o.in + "': " + std::strerror(errno);
        close_pty();
        return false;
      }
      struct stat st;
      if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        error = "cannot read SCI input '" + o.in + "': it is a directory";
        close(fd);
        close_pty();
        return false;
      }
    }
    remember_session_fd(fd, fd == STDIN_FILENO ? "standard input" : "the SCI input '" + o.in + "'", &link_files);
    made->in = std::make_unique<Input>(fd, own, false, mode);
    made->paced_input = true;
    if (fd == STDIN_FILENO && mode == SciLinkMode::headless && isatty(fd)) keys_as_typed(fd);
    description += " in " + o.in;
  }
  if (!o.out.empty()) {
    if (o.out == "-") {
      made->out = std::make_unique<StreamOutput>(standard_output, false, mode == SciLinkMode::headless);
    } else {
      const SessionFile* clash = session_clash(o.out.c_str());
      FILE* f = clash ? nullptr : open_output_stream(o.out.c_str(), "wb");
      if (!f) {
        error = clash ? "the SCI output '" + o.out + "' is " + clash->what + "; choose another name"
                      : "cannot open SCI output '" + o.out + "': " + std::strerror(errno);
        forget_session_files(&link_files);
        restore_terminal_modes();
        close_pty();
        return false;
      }
      remember_session_fd(fileno(f), "the SCI output '" + o.out + "'", &link_files);
      made->out = std::make_unique<StreamOutput>(f, true, mode == SciLinkMode::headless);
    }
    output_name = o.out;
    description += std::string(o.in.empty() ? " " : ", ") + "out " + o.out;
  }
  the_link = std::move(made);
  sci_attach(the_link.get());
  return true;
}

void sci_link_poll() {
  if (!the_link) return;
  Link& link = *the_link;
  // Less than a character time since the last poll: the program is stopped
  // (or single steps), and what is typed now is typed ahead of it. So is
  // all that comes before the machine is there (the title box).
  const uint64_t now = sci_now();
  const bool typed_ahead = !emul_ptr || now - link.polled_at < sci_character_cycles();
  link.polled_at = now;
  // What the far end has not read is counted before its flushes are looked
  // at: a flush in between is then seen, and nothing unread is forgotten.
  const size_t queued = link.pty_out ? link.pty_out->queued_in_system() : 0;
  if (link.in && link.in->poll_new(typed_ahead)) sci_input_ready();
  if (link.pty_out) {
    if (link.in->take_flushed())
      link.pty_out->flushed();
    else
      link.pty_out->forget_read(queued);
  }
  if (link.out) link.out->flush();
}

bool sci_link_close(std::string& error) {
  bool ok = true;
  if (the_link) {
    sci_detach();
    if (the_link->out) {
      errno = 0;
      if (!the_link->out->finish()) {
        error = "cannot write SCI output '" + output_name + "': " + std::strerror(errno ? errno : EIO);
        ok = false;
      }
    }
    the_link.reset();
  }
  forget_session_files(&link_files);
  restore_terminal_modes();
  close_pty();
  description.clear();
  output_name.clear();
  return ok;
}

const char* sci_link_pty_name() { return pty_name.c_str(); }

std::string sci_link_description() { return the_link ? description : std::string(); }
