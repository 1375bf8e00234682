// The terminal backend: ncursesw for output, the terminal's own bytes for
// input (decoded by KeyDecoder), xterm mouse reporting, and the terminal
// given back on every way out.
#include "base/session_files.h"
#include "term/terminal.h"

// Before curses.h, whose KEY_ macros would clash with the key names.
#include "term/console.h"
#include "term/key_decoder.h"
#include "base/write_all.h"

#include "base/signal_chain.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <term.h>
#undef lines
#undef columns

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

// ---- code page 437 ----

namespace {

const char16_t cp437_table[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x0020,
};

// ASCII stand-ins for 0x00-0x1F and 0x7F-0xFF: frames as + - | =, blocks as
// #, arrows as ^ v < >, accented letters as their base letters.
const char ascii_low[] = " oo*****#o#oo!!*><|!PS_|^v><L-^v";
static_assert(sizeof ascii_low == 33);
const char ascii_high[] =
    "^"                   // 7F
    "CueaaaaceeeiiiAA"    // 80
    "EaAooouuyOUcLYPf"    // 90
    "aiounNao?--%%!<>"    // A0
    "###|++++++|+++++"    // B0
    "++++-++++++++=++"    // C0
    "+++++++++++#_||-"    // D0
    "aBGpSsutFTOd8oen"    // E0
    "=+><()/~o..vn2# ";   // F0
static_assert(sizeof ascii_high == 130);

}  // namespace

char32_t cp437_to_unicode(uint8_t ch) { return cp437_table[ch]; }

char cp437_to_ascii(uint8_t ch) {
  if (ch < 0x20) return ascii_low[ch];
  if (ch < 0x7f) return static_cast<char>(ch);
  return ascii_high[ch - 0x7f];
}

// ---- colours ----

ColourDepth colour_depth_for(int colours, int colour_pairs) {
  if (colours >= 256 && colour_pairs >= 256) return ColourDepth::XTERM256;
  if (colours >= 16 && colour_pairs >= 256) return ColourDepth::SIXTEEN;
  if (colours >= 8 && colour_pairs >= 64) return ColourDepth::EIGHT;
  return ColourDepth::MONO;
}

CellLook cell_look(uint8_t attr, ColourDepth depth) {
  CellLook look{attr & 15, attr >> 4, 0, false, false, false};
  if (depth == ColourDepth::MONO) {
    look.reverse = look.bg != 0 && look.bg != 8;
    look.bold = look.fg >= 8;
    look.blank = look.fg == look.bg;
    return look;
  }
  int colours = 16;
  if (depth == ColourDepth::EIGHT) {
    colours = 8;
    look.bold = look.fg >= 8;
    look.fg &= 7;
    look.bg &= 7;  // a bright background shows as its dark twin
  }
  look.blank = (attr & 15) == (attr >> 4);
  // Pairs are numbered background * colours + foreground. Invisible text is
  // drawn as a blank with some other foreground, and pair 0 (the terminal's
  // own colours, which cannot be redefined) is never used.
  if (look.blank) {
    look.bold = false;
    look.pair = look.bg * colours + (look.bg == 7 ? 0 : 7);
  } else {
    if (look.fg == 0 && look.bg == 0) {
      look.fg = 7;  // 8 colours: dark grey on black, shown light grey
      look.bold = false;
    } else if (look.fg == look.bg) {
      // 8 colours: a colour on its own twin (white on light grey, the
      // frames of every menu and box). Not every terminal shows bold text
      // brighter, so the text takes the contrasting colour instead: black
      // on the light backgrounds, light grey on the dark ones. Bold stays,
      // for the terminals that do brighten it.
      const bool light = look.bg == 2 || look.bg == 3 || look.bg == 6 || look.bg == 7;
      look.fg = light ? 0 : 7;
    }
    look.pair = look.bg * colours + look.fg;
  }
  return look;
}

int curses_colour(int colour, ColourDepth depth) {
  // Text-mode order to curses order: blue and red, cyan and brown swap places.
  static const int ansi[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                              COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
  // The exact text-mode colours in the xterm palette (brown is #AA5500,
  // the bright ones are the dark ones plus #555555).
  static const int xterm[16] = {16, 19, 34, 37, 124, 127, 130, 248,
                                240, 63, 83, 87, 203, 207, 227, 231};
  colour &= 15;
  switch (depth) {
    case ColourDepth::XTERM256: return xterm[colour];
    case ColourDepth::SIXTEEN: return ansi[colour & 7] + (colour & 8);
    default: return ansi[colour & 7];
  }
}

// ---- the backend ----

namespace {

constexpr int ESCAPE_TIMEOUT_MS = 50;  // a lone Escape: nothing follows in this time

// What the signal handlers need, kept where they may reach it safely.
struct termios original_termios;
bool have_original_termios = false;
struct termios raw_termios;  // the modes the program runs in
bool have_raw_termios = false;
volatile sig_atomic_t terminal_taken = 0;   // our modes and screen are in force
volatile sig_atomic_t terminal_wanted = 0;  // the backend is open (taken again on SIGCONT)
char restore_sequence[512];
size_t restore_length = 0;
char takeover_sequence[256];
size_t takeover_length = 0;
int wake_pipe[2] = {-1, -1};
// What a byte in the wake pipe asks the next pump to do.
constexpr char WAKE_RESIZE = 'w', WAKE_CONTINUED = 'c';

const char MOUSE_ON[] = "\033[?1000h\033[?1002h\033[?1006h";
const char MOUSE_OFF[] = "\033[?1006l\033[?1002l\033[?1000l";

// Async-signal-safe: the saved escape sequences and the saved modes.
void restore_terminal_raw() {
  if (!terminal_taken) return;
  terminal_taken = 0;
  write_all(STDOUT_FILENO, restore_sequence, restore_length);
  if (have_original_termios) tcsetattr(STDIN_FILENO, TCSADRAIN, &original_termios);
}

void wake(char why) {
  if (wake_pipe[1] >= 0) (void)!write(wake_pipe[1], &why, 1);
}

// Async-signal-safe: our modes and screen again after a stop; the next pump
// redraws everything.
void retake_terminal_raw() {
  if (!terminal_wanted) return;
  if (have_raw_termios) tcsetattr(STDIN_FILENO, TCSADRAIN, &raw_termios);
  write_all(STDOUT_FILENO, takeover_sequence, takeover_length);
  terminal_taken = 1;
  wake(WAKE_CONTINUED);
}

// Ctrl+Z or a SIGTSTP: the terminal is given back as at exit, the program
// stops, and when it is continued the terminal is taken again and redrawn.
// (A program whose process group has no job-control shell above it is not
// stopped: the signal's default action is then nothing, and it goes on.)
void on_suspend_signal(int sig) {
  const int saved = errno;
  restore_terminal_raw();
  struct sigaction stop_now, ours;
  std::memset(&stop_now, 0, sizeof stop_now);
  stop_now.sa_handler = SIG_DFL;
  sigemptyset(&stop_now.sa_mask);
  sigaction(sig, &stop_now, &ours);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, sig);
  sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
  raise(sig);  // stopped here until SIGCONT
  sigprocmask(SIG_BLOCK, &just_this, nullptr);
  sigaction(sig, &ours, nullptr);
  if (!terminal_taken) retake_terminal_raw();  // the SIGCONT handler usually has
  errno = saved;
}

// Also after a SIGSTOP, which no handler sees: whoever had the terminal
// meanwhile may have changed its modes.
void on_continue_signal(int) {
  const int saved = errno;
  retake_terminal_raw();
  errno = saved;
}

void on_ending_signal(int sig) {
  const int saved = errno;
  restore_terminal_raw();
  errno = saved;
  // The handler was reset to the default on entry; the signal is delivered
  // again once this handler returns, and ends the program as it would have.
  raise(sig);
}

void on_resize_signal(int) {
  const int saved = errno;
  wake(WAKE_RESIZE);
  errno = saved;
}

// Appends a terminal capability, without its padding ($<5> and the like),
// which only tputs understands.
void append_capability(std::string& s, const char* name) {
  const char* cap = tigetstr(const_cast<char*>(name));
  if (!cap || cap == reinterpret_cast<const char*>(-1)) return;
  for (const char* p = cap; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end) {
        p = end;
        continue;
      }
    }
    s += *p;
  }
}

sigset_t handled_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : ENDING_SIGNALS) sigaddset(&set, sig);
  sigaddset(&set, SIGWINCH);
  sigaddset(&set, SIGTSTP);
  sigaddset(&set, SIGCONT);
  return set;
}

class TerminalBackend : public Backend {
 public:
  bool open();
  void present(const Cell* cells) override;
  void pump(int timeout_ms) override;
  uint64_t now_ms() override;
  void sleep_ms(int ms) override;
  void set_text_cursor(bool visible) override;
  int run_poll_interval() const override { return 1024; }
  void shutdown() override;

 private:
  void set_up_colours();
  void check_size();
  void draw_cell(int index, Cell cell);
  void draw_too_small();
  bool deliver(std::vector<InputEvent>& events);
  bool deliver_mouse();
  bool mouse_held();
  [[noreturn]] void terminal_gone();

  SCREEN* screen_ = nullptr;
  bool active_ = false;
  bool utf8_ = false;
  ColourDepth depth_ = ColourDepth::MONO;
  InputGate gate_;          // no input while the terminal is too small
  bool too_small_ = false;  // the message shows instead of the screen
  bool force_redraw_ = true;
  bool cursor_visible_ = false;
  Cell back_[SCREEN_ROWS * SCREEN_COLS] = {};
  Cell front_[SCREEN_ROWS * SCREEN_COLS] = {};
  KeyDecoder decoder_;
  std::vector<InputEvent> decoded_;
  MousePacer pacer_;
  uint64_t last_byte_ms_ = 0;
};

bool TerminalBackend::open() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fprintf(stderr,
                 "zorbu runs full screen in a terminal; standard input and output must "
                 "both be a terminal.\n");
    return false;
  }
  std::setlocale(LC_ALL, "");
  const char* codeset = nl_langinfo(CODESET);
  utf8_ = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);

  if (tcgetattr(STDIN_FILENO, &original_termios) == 0) have_original_termios = true;
  // The terminal type is checked first, so that an unknown or unusable one
  // gets a clear message (newterm would only fail).
  const char* term = std::getenv("TERM");
  if (!term || !*term) {
    std::fprintf(stderr, "zorbu: TERM is not set; set it to your terminal type (e.g. xterm-256color).\n");
    return false;
  }
  int setup_error = 0;
  if (setupterm(term, STDOUT_FILENO, &setup_error) != OK) {
    std::fprintf(stderr, "zorbu: the terminal type \"%s\" is unknown here; set TERM (e.g. xterm-256color).\n",
                 escape_controls(term).c_str());
    return false;
  }
  const char* cup = tigetstr(const_cast<char*>("cup"));
  const bool can_position = cup && cup != reinterpret_cast<const char*>(-1);
  del_curterm(cur_term);
  if (!can_position) {
    std::fprintf(stderr, "zorbu: the terminal type \"%s\" cannot position the cursor; a full-screen terminal is needed.\n",
                 escape_controls(term).c_str());
    return false;
  }
  // Flow control off before anything is written to the terminal: an XOFF
  // typed ahead would otherwise hold the first write (and the program).
  if (have_original_termios) {
    struct termios no_flow = original_termios;
    no_flow.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
    tcsetattr(STDIN_FILENO, TCSANOW, &no_flow);
  }
  screen_ = newterm(nullptr, stdout, stdin);
  if (!screen_) {
    if (have_original_termios) tcsetattr(STDIN_FILENO, TCSANOW, &original_termios);
    std::fprintf(stderr, "zorbu: the terminal type \"%s\" cannot be used.\n", escape_controls(term).c_str());
    return false;
  }

  // The sequences that give the terminal back, prepared now for the signal
  // handlers: mouse reporting off, colours and cursor normal, the screen
  // the shell had (or a cleared one where there is no alternate screen).
  std::string restore = MOUSE_OFF;
  append_capability(restore, "sgr0");
  append_capability(restore, "cnorm");
  const size_t before_rmcup = restore.size();
  append_capability(restore, "rmcup");
  if (restore.size() == before_rmcup) append_capability(restore, "clear");
  restore += "\r\n";
  restore_length = std::min(restore.size(), sizeof restore_sequence);
  std::memcpy(restore_sequence, restore.data(), restore_length);
  // And those that take it again after a stop: our screen, no cursor, the
  // mouse reporting.
  std::string takeover;
  append_capability(takeover, "smcup");
  append_capability(takeover, "civis");
  takeover += MOUSE_ON;
  takeover_length = std::min(takeover.size(), sizeof takeover_sequence);
  std::memcpy(takeover_sequence, takeover.data(), takeover_length);

  // Keys as bytes: no line editing, no echo, no flow control, CR as CR.
  // Ctrl+C still interrupts and Ctrl+Z suspends (the terminal is given back
  // while the program is stopped); Ctrl+\ arrives as a byte.
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, FALSE);
  intrflush(stdscr, FALSE);
  leaveok(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  struct termios t;
  if (tcgetattr(STDIN_FILENO, &t) == 0) {
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP);
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    t.c_lflag |= ISIG;
    t.c_cc[VQUIT] = _POSIX_VDISABLE;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSADRAIN, &t);
    raw_termios = t;
    have_raw_termios = true;
    def_prog_mode();
  }

  set_up_colours();
  curs_set(0);

  if (pipe(wake_pipe) == 0) {
    for (int fd : wake_pipe) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  // Installed after newterm, so these replace any handlers of ncurses.
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = on_ending_signal;
  sa.sa_flags = static_cast<int>(SA_RESETHAND);  // 0x80000000 on Linux: the field's sign bit
  for (int sig : ENDING_SIGNALS) sigaction(sig, &sa, nullptr);
  sa.sa_handler = on_resize_signal;
  sa.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &sa, nullptr);
  // The continue handler runs as the stop ends, inside the stop handler
  // (SIGCONT is not blocked there); a stop waits for a continue to finish.
  sa.sa_handler = on_suspend_signal;
  sigaction(SIGTSTP, &sa, nullptr);
  sigaddset(&sa.sa_mask, SIGTSTP);
  sa.sa_handler = on_continue_signal;
  sigaction(SIGCONT, &sa, nullptr);

  active_ = true;
  terminal_wanted = 1;
  terminal_taken = 1;
  refresh();
  write_all(STDOUT_FILENO, MOUSE_ON, sizeof MOUSE_ON - 1);
  std::atexit([] {
    if (Backend* b = console_backend()) {
      if (terminal_taken) b->shutdown();
    }
    restore_terminal_raw();
  });
  last_byte_ms_ = now_ms();
  check_size();
  return true;
}

void TerminalBackend::set_up_colours() {
  if (!has_colors() || start_color() == ERR) {
    depth_ = ColourDepth::MONO;
    return;
  }
  depth_ = colour_depth_for(COLORS, COLOR_PAIRS);
  if (depth_ == ColourDepth::MONO) return;
  const int colours = depth_ == ColourDepth::EIGHT ? 8 : 16;
  for (int bg = 0; bg < colours; ++bg) {
    for (int fg = 0; fg < colours; ++fg) {
      if (fg == 0 && bg == 0) continue;
      init_pair(static_cast<short>(bg * colours + fg), static_cast<short>(curses_colour(fg, depth_)),
                static_cast<short>(curses_colour(bg, depth_)));
    }
  }
}

uint64_t TerminalBackend::now_ms() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

void TerminalBackend::sleep_ms(int ms) {
  if (ms <= 0) return;
  struct timespec left{ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

void TerminalBackend::set_text_cursor(bool visible) {
  cursor_visible_ = visible;
  if (!active_) return;
  curs_set(visible && !too_small_ ? 1 : 0);
}

void TerminalBackend::draw_cell(int index, Cell cell) {
  const CellLook look = cell_look(cell.attr, depth_);
  wchar_t text[2] = {L' ', 0};
  if (!look.blank) {
    text[0] = utf8_ ? static_cast<wchar_t>(cp437_to_unicode(cell.ch))
                    : static_cast<wchar_t>(cp437_to_ascii(cell.ch));
  }
  attr_t attrs = A_NORMAL;
  if (look.bold) attrs |= A_BOLD;
  if (look.reverse) attrs |= A_REVERSE;
  cchar_t cc;
  setcchar(&cc, text, attrs, static_cast<short>(look.pair), nullptr);
  mvwadd_wch(stdscr, index / SCREEN_COLS, index % SCREEN_COLS, &cc);
}

void TerminalBackend::present(const Cell* cells) {
  if (cells != back_) std::memcpy(back_, cells, sizeof back_);
  if (!active_ || too_small_) return;
  const sigset_t set = handled_set();
  sigset_t old;
  sigprocmask(SIG_BLOCK, &set, &old);  // no half-written sequence on a signal
  bool changed = false;
  for (int i = 0; i < SCREEN_ROWS * SCREEN_COLS; ++i) {
    if (!force_redraw_ && back_[i].ch == front_[i].ch && back_[i].attr == front_[i].attr) continue;
    draw_cell(i, back_[i]);
    front_[i] = back_[i];
    changed = true;
  }
  force_redraw_ = false;
  if (changed) refresh();
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

void TerminalBackend::draw_too_small() {
  attrset(A_NORMAL);
  char size[64];
  std::snprintf(size, sizeof size, "This one is %d x %d.", COLS, LINES);
  const std::string paragraphs[] = {"zorbu needs a terminal of at least 80 x 25 characters.", size,
                                     "Please make it larger."};
  // Each sentence word-wrapped to the width there is, centred.
  std::vector<std::string> lines;
  const size_t width = COLS > 0 ? static_cast<size_t>(COLS) : 1;
  for (const std::string& text : paragraphs) {
    std::string line, word;
    auto push_word = [&] {
      if (word.empty()) return;
      if (!line.empty() && line.size() + 1 + word.size() > width) {
        lines.push_back(line);
        line.clear();
      }
      if (!line.empty()) line += ' ';
      line += word;
      word.clear();
    };
    for (char c : text) {
      if (c == ' ') push_word();
      else word += c;
    }
    push_word();
    if (!line.empty()) lines.push_back(line);
  }
  int row = (LINES - static_cast<int>(lines.size())) / 2;
  if (row < 0) row = 0;
  for (const std::string& l : lines) {
    if (row >= LINES) break;
    int col = (COLS - static_cast<int>(l.size())) / 2;
    if (col < 0) col = 0;
    mvaddnstr(row++, col, l.c_str(), COLS - col);
  }
}

// Takes the terminal's current size; a terminal too small for the screen
// shows a message until it is large enough again, then everything is drawn.
void TerminalBackend::check_size() {
  struct winsize ws;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
      (ws.ws_row != LINES || ws.ws_col != COLS)) {
    resizeterm(ws.ws_row, ws.ws_col);
  }
  const sigset_t set = handled_set();
  sigset_t old;
  sigprocmask(SIG_BLOCK, &set, &old);
  const bool fit_changed = gate_.resize(COLS, LINES);
  too_small_ = !gate_.open();
  if (fit_changed) {
    // A button held at the change could never be seen released (the reports
    // in between are dropped): let it go.
    decoder_.release_buttons();
    pacer_.release_all();
    console_set_mouse(decoder_.mouse());
  }
  attrset(A_NORMAL);
  erase();
  clearok(curscr, TRUE);
  if (too_small_) {
    curs_set(0);
    draw_too_small();
    refresh();
  } else {
    force_redraw_ = true;
    curs_set(cursor_visible_ ? 1 : 0);
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
  if (!too_small_) present(back_);
}

// Hands decoded input to the console: keys and wheel turns at once, mouse
// states through the pacer (see MousePacer); nothing while the terminal is
// too small.
bool TerminalBackend::deliver(std::vector<InputEvent>& events) {
  gate_.filter(events);
  bool delivered = false;
  for (const InputEvent& e : events) {
    if (e.kind == InputEvent::KEY) {
      console_push_key(e.byte);
      delivered = true;
    } else if (e.kind == InputEvent::WHEEL) {
      console_push_wheel(e.wheel);
      delivered = true;
    } else {
      pacer_.push(e.mouse);
    }
  }
  return deliver_mouse() || delivered;
}

bool TerminalBackend::deliver_mouse() {
  bool delivered = false;
  MouseState m;
  while (pacer_.next(now_ms(), console_button_reads(), &m)) {
    console_set_mouse(m);
    delivered = true;
  }
  return delivered;
}

bool TerminalBackend::mouse_held() { return pacer_.held(now_ms(), console_button_reads()); }

void TerminalBackend::terminal_gone() {
  shutdown();
  std::fprintf(stderr, "zorbu: the terminal has gone away.\n");
  std::exit(1);  // through the exit handlers: linked port files are written out
}

void TerminalBackend::pump(int timeout_ms) {
  const uint64_t start = now_ms();
  bool delivered = deliver_mouse();
  for (;;) {
    const uint64_t now = now_ms();
    if (decoder_.pending() && now - last_byte_ms_ >= ESCAPE_TIMEOUT_MS) {
      decoded_.clear();
      decoder_.flush(decoded_);
      delivered = deliver(decoded_) || delivered;
    }
    if (!pacer_.empty() && !mouse_held()) {
      delivered = deliver_mouse() || delivered;
      continue;
    }
    // Only as many bytes as the key queue can take (a byte decodes to at
    // most two key bytes, with a pending Escape one more); the rest waits in
    // the terminal until the program has read its keys.
    const unsigned room = console_key_room();
    const size_t readable = room >= 4 ? std::min<size_t>(512, room / 2) : 0;
    int wait;
    if (delivered || readable == 0) {
      wait = 0;  // take what else is there already, then return
    } else if (timeout_ms < 0) {
      wait = -1;
    } else {
      const uint64_t elapsed = now - start;
      wait = elapsed >= static_cast<uint64_t>(timeout_ms) ? 0 : timeout_ms - static_cast<int>(elapsed);
    }
    auto limit_wait = [&](uint64_t due) {
      const int left = due > now ? static_cast<int>(due - now) : 0;
      if (wait < 0 || left < wait) wait = left;
    };
    if (decoder_.pending()) limit_wait(last_byte_ms_ + ESCAPE_TIMEOUT_MS);
    if (!pacer_.empty()) limit_wait(pacer_.hold_ends());
    struct pollfd fds[2];
    nfds_t count = 0;
    const int wake_at = wake_pipe[0] >= 0 ? static_cast<int>(count++) : -1;
    if (wake_at >= 0) fds[wake_at] = {wake_pipe[0], POLLIN, 0};
    const int input_at = readable > 0 ? static_cast<int>(count++) : -1;
    if (input_at >= 0) fds[input_at] = {STDIN_FILENO, POLLIN, 0};
    const int r = count > 0 ? poll(fds, count, wait) : 0;
    if (r < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (r > 0 && wake_at >= 0 && (fds[wake_at].revents & POLLIN)) {
      char drain[64];
      bool continued = false;
      for (ssize_t n; (n = read(wake_pipe[0], drain, sizeof drain)) > 0;)
        continued = continued || std::memchr(drain, WAKE_CONTINUED, static_cast<size_t>(n)) != nullptr;
      if (continued) {
        // Back from a stop: buttons held then were let go long ago.
        decoder_.release_buttons();
        pacer_.release_all();
        console_set_mouse(decoder_.mouse());
      }
      check_size();  // and everything drawn again
    }
    if (r > 0 && input_at >= 0 && (fds[input_at].revents & POLLNVAL)) terminal_gone();
    if (r > 0 && input_at >= 0 && (fds[input_at].revents & (POLLIN | POLLHUP | POLLERR))) {
      uint8_t bytes[512];
      const ssize_t n = read(STDIN_FILENO, bytes, readable);
      if (n > 0) {
        last_byte_ms_ = now_ms();
        decoded_.clear();
        decoder_.feed(bytes, static_cast<size_t>(n), decoded_);
        delivered = deliver(decoded_) || delivered;
        continue;
      }
      if (n == 0 || (errno != EINTR && errno != EAGAIN)) terminal_gone();
      continue;
    }
    if (r > 0) continue;  // only the wake pipe: look again
    // Nothing more came in the time allowed.
    if (decoder_.pending() && now_ms() - last_byte_ms_ >= ESCAPE_TIMEOUT_MS) continue;
    if (!pacer_.empty() && !mouse_held()) continue;
    if (delivered || readable == 0) return;
    if (timeout_ms >= 0 && now_ms() - start >= static_cast<uint64_t>(timeout_ms)) return;
  }
}

void TerminalBackend::shutdown() {
  if (!active_) return;
  active_ = false;
  const sigset_t set = handled_set();
  sigset_t old;
  sigprocmask(SIG_BLOCK, &set, &old);
  terminal_wanted = 0;
  refresh();
  write_all(STDOUT_FILENO, MOUSE_OFF, sizeof MOUSE_OFF - 1);
  curs_set(1);
  endwin();
  std::fflush(stdout);
  if (have_original_termios) tcsetattr(STDIN_FILENO, TCSADRAIN, &original_termios);
  terminal_taken = 0;
  // Our handlers go; one that another part of the program put in front of
  // ours (the port files' writing out, which hands the signal on to ours)
  // stays, so that a signal between now and the end still writes them out.
  // Ours then only ends the program: the terminal is no longer taken.
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  for (int sig : ENDING_SIGNALS) {
    struct sigaction now;
    if (sigaction(sig, nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) && now.sa_handler == on_ending_signal)
      sigaction(sig, &sa, nullptr);
  }
  sigaction(SIGWINCH, &sa, nullptr);
  sigaction(SIGTSTP, &sa, nullptr);
  sigaction(SIGCONT, &sa, nullptr);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace

Backend* open_terminal_backend() {
  static TerminalBackend backend;
  if (!backend.open()) return nullptr;
  return &backend;
}
