#include "term/console.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

Cell* vid_mem = nullptr;
bool console_cells_changed = true;
Cell* buf_ptr[2] = {nullptr, nullptr};

namespace {

Cell screen_cells[SCREEN_ROWS * SCREEN_COLS];
Cell save_cells[2][SAVE_BUFFER_CELLS];

struct VideoInit {
  VideoInit() {
    vid_mem = screen_cells;
    buf_ptr[0] = save_cells[0];
    buf_ptr[1] = save_cells[1];
    for (Cell& c : screen_cells) c = Cell{' ', 0x07};
  }
} video_init;

Backend* backend = nullptr;
int cur_x = 0, cur_y = 0;
uint8_t fg = 7, bg = 0;
uint64_t last_present = 0;
bool running = false;
int poll_countdown = 0;
int idle_polls = 0;
void (*poll_hook)() = nullptr;
// During a run the terminal is read every `run_interval` polls, an interval
// that grows or shrinks so that the reads come a few milliseconds apart
// however fast the run goes: a key or a click still stops a run at once to
// the eye, and the reads (a system call each) cost nothing next to the
// instructions. The backend's own interval is the least.
int run_interval = 0;
uint64_t last_run_look = 0;
constexpr uint64_t RUN_LOOK_MIN_MS = 2, RUN_LOOK_MAX_MS = 8;
constexpr int RUN_INTERVAL_MAX = 1 << 22;

constexpr uint64_t FRAME_MS = 16;  // about 60 frames a second

// A small ring of pending key bytes; one slot stays free to tell a full ring
// from an empty one.
uint8_t keys[KEY_QUEUE_SIZE + 1];
static_assert(((KEY_QUEUE_SIZE + 1) & KEY_QUEUE_SIZE) == 0, "the ring's size is a power of two");
unsigned key_head = 0, key_tail = 0;
bool keys_empty() { return key_head == key_tail; }
unsigned keys_queued() { return (key_tail - key_head) & KEY_QUEUE_SIZE; }
// What the byte after a 0 (the scan code of an extended key) meets: the 0
// was queued with room kept for it, or the 0 was dropped and so is it.
enum class ScanCode : uint8_t { NONE, KEEP, DROP };
ScanCode scan_code_next = ScanCode::NONE;

MouseState mouse;
struct QueuedTurn {
  WheelTurn turn;
  uint64_t at_ms;  // when it came
};
QueuedTurn wheel_turns[WHEEL_QUEUE_SIZE];
unsigned wheel_head = 0, wheel_count = 0;
// Counts the reads after which the program has seen the last change of the
// buttons: every button that changed has been read since, or a loop that
// never reads it has gone round (the other button read twice). A loop that
// reads the left button and then the right one has not seen a right click
// until it reads the right button; counting the left read would let the
// release through first, and the click would be lost. A loop that reads only
// the left button misses a right click, as it would with a real mouse, and
// the click is not left over for whatever reads the buttons next.
unsigned button_reads = 0;
bool wait_left = false, wait_right = false;  // changed, not read since
int unchanged_reads = 0;                     // reads of the other button since

void count_button_read(bool left) {
  bool& mine = left ? wait_left : wait_right;
  bool& other = left ? wait_right : wait_left;
  if (mine) {
    mine = false;
  } else if (other && ++unchanged_reads >= 2) {
    other = false;
  }
  if (!wait_left && !wait_right) ++button_reads;
}

void present_now() {
  if (!backend) return;
  backend->present(vid_mem);
  last_present = backend->now_ms();
  console_cells_changed = false;
}

// While a run goes on its frames come at most every FRAME_MS; between runs
// whatever the program has drawn shows at the next look (the screen a run
// or a key leaves, without waiting out the frame).
void present_if_due() {
  if (!backend || !console_cells_changed) return;
  if (!running || backend->now_ms() - last_present >= FRAME_MS) present_now();
}

// One look at the terminal. While idle (nothing arrives for a while and no run
// is in progress) the look waits a little, so polling loops do not spin.
// Polls handed out to be answered inline (console_run_interrupted), and what
// the three looks and two button reads of each would have counted, counted
// once they are used.
int quiet_given = 0;
}  // namespace
extern int console_quiet_polls;
namespace {
void settle_quiet_polls() {
  const int used = quiet_given - console_quiet_polls;
  poll_countdown -= 3 * used;
  button_reads += 2 * static_cast<unsigned>(used);
  quiet_given = console_quiet_polls = 0;
}

int next_run_interval() {
  const int least = backend->run_poll_interval();
  if (least <= 1) return least;  // every poll reads (a scripted terminal)
  const uint64_t now = backend->now_ms();
  const uint64_t since = now - last_run_look;
  last_run_look = now;
  if (run_interval < least) {
    run_interval = least;
  } else if (since < RUN_LOOK_MIN_MS) {
    run_interval = std::min(run_interval * 2, RUN_INTERVAL_MAX);
  } else if (since > RUN_LOOK_MAX_MS) {
    run_interval = std::max(run_interval / 2, least);
  }
  return run_interval;
}

void look(bool force) {
  settle_quiet_polls();
  if (!backend) return;
  if (!force && running) {
    if (--poll_countdown > 0) return;
    poll_countdown = next_run_interval();
  }
  if (poll_hook) poll_hook();
  present_if_due();
  int wait = 0;
  if (!running && idle_polls > 200) wait = 5;
  const bool had_keys = !keys_empty();
  const unsigned had_turns = wheel_count;
  const MouseState before = mouse;
  backend->pump(wait);
  const bool changed = (!keys_empty() && !had_keys) || wheel_count > had_turns || before.left != mouse.left ||
                       before.right != mouse.right || before.x != mouse.x || before.y != mouse.y;
  idle_polls = changed ? 0 : idle_polls + 1;
}

inline bool on_screen(int col, int row) {
  return col >= 0 && col < SCREEN_COLS && row >= 0 && row < SCREEN_ROWS;
}

}  // namespace

void console_attach(Backend* b) {
  backend = b;
  console_cells_changed = true;
  last_present = 0;
  poll_countdown = 0;
  idle_polls = 0;
}

Backend* console_backend() { return backend; }

void console_shutdown() {
  if (backend) backend->shutdown();
}

int video_mode() { return 3; }

void goto_xy(int col, int row) {
  cur_x = col;
  cur_y = row;
}
int where_x() { return cur_x; }
int where_y() { return cur_y; }
void text_color(int color) { fg = static_cast<uint8_t>(color & 15); }
void text_background(int color) { bg = static_cast<uint8_t>(color & 15); }

void put_ch(uint8_t ch) {
  if (cur_x >= SCREEN_COLS) {
    cur_x = 0;
    ++cur_y;
  }
  if (on_screen(cur_x, cur_y)) {
    vid_mem[cur_y * SCREEN_COLS + cur_x] = Cell{ch, static_cast<uint8_t>(bg << 4 | fg)};
    console_cells_changed = true;
  }
  ++cur_x;
}

void cprintf(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  for (const char* p = text; *p; ++p) put_ch(static_cast<uint8_t>(*p));
}

void clrscr() {
  const uint8_t attr = static_cast<uint8_t>(bg << 4 | fg);
  for (int i = 0; i < SCREEN_ROWS * SCREEN_COLS; ++i) vid_mem[i] = Cell{' ', attr};
  cur_x = cur_y = 0;
  console_cells_changed = true;
}

void hide_text_cursor() {
  if (backend) backend->set_text_cursor(false);
}
void normal_text_cursor() {
  if (backend) backend->set_text_cursor(true);
}

void set_attr(int col, int row, uint8_t attr) {
  if (!on_screen(col, row)) return;
  vid_mem[row * SCREEN_COLS + col].attr = attr;
  console_cells_changed = true;
}


Cell get_cell(int col, int row) {
  if (!on_screen(col, row)) return Cell{' ', 0};
  return vid_mem[row * SCREEN_COLS + col];
}

void save_video(int x1, int x2, int y1, int y2, int k) {
  if (k < 0 || k > 1) return;
  int n = 0;
  for (int row = y1; row < y2; ++row) {
    for (int col = x1; col < x2; ++col) {
      if (n >= SAVE_BUFFER_CELLS) return;  // larger than a buffer: keep what fits
      Cell saved = get_cell(col, row);
      buf_ptr[k][n++] = saved;
      if (on_screen(col, row)) vid_mem[row * SCREEN_COLS + col].ch = ' ';
    }
  }
  console_cells_changed = true;
}

void restore_video(int x1, int x2, int y1, int y2, int k) {
  if (k < 0 || k > 1) return;
  int n = 0;
  for (int row = y1; row < y2; ++row) {
    for (int col = x1; col < x2; ++col) {
      if (n >= SAVE_BUFFER_CELLS) return;
      const Cell c = buf_ptr[k][n++];
      if (on_screen(col, row)) vid_mem[row * SCREEN_COLS + col] = c;
    }
  }
  console_cells_changed = true;
}

bool key_waiting() {
  if (!keys_empty()) return true;
  look(false);
  return !keys_empty();
}

uint8_t get_key() {
  if (keys_empty()) {
    if (!backend) {
      std::fprintf(stderr, "get_key: no console backend attached\n");
      std::abort();
    }
    present_now();
    while (keys_empty()) backend->pump(-1);
    idle_polls = 0;
  }
  const uint8_t k = keys[key_head];
  key_head = (key_head + 1) & KEY_QUEUE_SIZE;
  return k;
}

void delay_ms(int ms) {
  present_now();
  if (backend) backend->sleep_ms(ms);
}

int mouse_reset() { return 2; }
void cursor_on() {}
void cursor_off() {}

int leftb_pressed() {
  look(false);
  count_button_read(true);
  return mouse.left ? 1 : 0;
}

int rightb_pressed() {
  look(false);
  count_button_read(false);
  return mouse.right ? 1 : 0;
}

unsigned console_button_reads() {
  settle_quiet_polls();
  return button_reads;
}

unsigned console_key_room() {
  const unsigned reserved = scan_code_next == ScanCode::KEEP ? 1 : 0;  // a scan code's room, kept with its 0
  return KEY_QUEUE_SIZE - keys_queued() - reserved;
}

void mouse_position(int* x, int* y) {
  *x = mouse.x;
  *y = mouse.y;
}

void console_flush() { present_now(); }

uint64_t console_now_ms() { return backend ? backend->now_ms() : 0; }

bool console_wait_input(int ms) {
  settle_quiet_polls();
  poll_countdown = 0;
  if (!backend) return false;
  present_now();
  const uint64_t end = backend->now_ms() + static_cast<uint64_t>(ms > 0 ? ms : 0);
  for (;;) {
    if (!keys_empty() || mouse.left || mouse.right) return true;
    const uint64_t now = backend->now_ms();
    if (now >= end) return false;
    if (poll_hook) poll_hook();
    // In slices, so that the poll hook (the serial line) keeps its pace.
    backend->pump(static_cast<int>(std::min<uint64_t>(end - now, 10)));
  }
}

void console_set_poll_hook(void (*hook)()) { poll_hook = hook; }

void console_set_running(bool r) {
  settle_quiet_polls();
  running = r;
  poll_countdown = 0;
  run_interval = 0;
  if (!r) present_now();
}

int console_quiet_polls = 0;

bool console_run_interrupted_look() {
  settle_quiet_polls();
  bool stop;
  if (!keys_empty()) {
    stop = true;  // key_waiting
  } else if (backend && running && poll_countdown > 3) {
    // While no look of the three reaches the terminal, nothing can change in
    // between: the looks only count down, and the buttons are read as they
    // are. The same as the three calls, in one.
    poll_countdown -= 2;  // key_waiting's look and leftb_pressed's
    if (wait_left | wait_right) {
      count_button_read(true);
    } else {
      ++button_reads;  // what count_button_read(true) does with no change waiting to be read
    }
    if (mouse.left) return true;
    --poll_countdown;  // rightb_pressed's
    if (wait_left | wait_right) {
      count_button_read(false);
    } else {
      ++button_reads;
    }
    stop = mouse.right;
  } else {
    stop = key_waiting() || leftb_pressed() || rightb_pressed();
  }
  // The polls from here on that reach no terminal and find nothing, while
  // nothing can arrive (only a look brings keys and buttons): they are
  // answered inline and counted here later.
  if (!stop && backend && running && keys_empty() && !mouse.left && !mouse.right && !wait_left && !wait_right &&
      poll_countdown > 3) {
    quiet_given = console_quiet_polls = (poll_countdown - 4) / 3 + 1;
  }
  return stop;
}

// A key is queued whole or dropped whole when the queue is full: an
// extended key's 0 only with room for its scan code too, so that a lone 0
// never waits to be completed by the next key.
void console_push_key(uint8_t byte) {
  settle_quiet_polls();  // the next poll must see it
  unsigned needed = 1;
  if (scan_code_next != ScanCode::NONE) {
    const bool keep = scan_code_next == ScanCode::KEEP;
    scan_code_next = ScanCode::NONE;
    if (!keep) return;
    needed = 0;  // its room was kept with the 0
  } else if (byte == 0) {
    needed = 2;
  }
  const bool fits = keys_queued() + needed <= KEY_QUEUE_SIZE;
  if (byte == 0 && needed == 2) scan_code_next = fits ? ScanCode::KEEP : ScanCode::DROP;
  if (!fits) return;
  keys[key_tail] = byte;
  key_tail = (key_tail + 1) & KEY_QUEUE_SIZE;
}

void console_set_mouse(const MouseState& state) {
  settle_quiet_polls();
  const bool left_changed = state.left != mouse.left, right_changed = state.right != mouse.right;
  if (left_changed || right_changed) {
    wait_left = left_changed;
    wait_right = right_changed;
    unchanged_reads = 0;
  }
  mouse = state;
}

void console_push_wheel(const WheelTurn& turn) {
  if (running || wheel_count == WHEEL_QUEUE_SIZE) return;
  wheel_turns[(wheel_head + wheel_count) % WHEEL_QUEUE_SIZE] = QueuedTurn{turn, backend ? backend->now_ms() : 0};
  ++wheel_count;
}

bool take_wheel(WheelTurn* turn) {
  const uint64_t now = backend ? backend->now_ms() : 0;
  while (wheel_count > 0) {
    const QueuedTurn q = wheel_turns[wheel_head];
    wheel_head = (wheel_head + 1) % WHEEL_QUEUE_SIZE;
    --wheel_count;
    if (now - q.at_ms <= WHEEL_TURN_LIFE_MS) {
      *turn = q.turn;
      return true;
    }
  }
  return false;
}

void console_clear_input() {
  key_head = key_tail = 0;
  wheel_head = wheel_count = 0;
  scan_code_next = ScanCode::NONE;
  mouse = MouseState{};
  wait_left = wait_right = false;
  idle_polls = 0;
  poll_countdown = 0;
}
