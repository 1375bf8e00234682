#include "machine/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/write_all.h"
#include "machine/colors.h"
#include "machine/sim_flags.h"
#include "machine/text_lines.h"
#include "memory/memory.h"
#include "memory/warnings.h"

static_assert(sizeof(SCREEN_COLORS) + sizeof(SIMULATION) + sizeof(SIM_FLAGS) == SETTINGS_FILE_SIZE);

namespace {

constexpr int COLOURS = sizeof(SCREEN_COLORS);
constexpr int SIMULATION_AT = COLOURS;
constexpr int FLAGS_AT = SIMULATION_AT + sizeof(SIMULATION);

// The settings as they stand, in file order.
void settings_bytes(uint8_t (&bytes)[SETTINGS_FILE_SIZE]) {
  std::memcpy(bytes, &s_colors, COLOURS);
  std::memcpy(bytes + SIMULATION_AT, &simulation, sizeof(SIMULATION));
  bytes[FLAGS_AT] = sim_flags.all;
}

// The settings from the file's bytes. Colours are kept to the 16 of the
// palette (the screen shows a colour byte by its low four bits anyway, so
// what is drawn does not change). No run is in progress at start-up: a set
// run flag in the file would silence every error box. Chip, mode and
// crystal codes outside their ranges are kept; the memory map, the reset
// and the clock treat them as a chip without memory of its own, single-chip
// mode and a clock that does not advance the time.
void take_settings(const uint8_t (&bytes)[SETTINGS_FILE_SIZE]) {
  uint8_t colours[COLOURS];
  for (int i = 0; i < COLOURS; ++i) colours[i] = bytes[i] & 15;
  std::memcpy(&s_colors, colours, COLOURS);
  std::memcpy(&simulation, bytes + SIMULATION_AT, sizeof(SIMULATION));
  sim_flags.all = bytes[FLAGS_AT];
  sim_flags.fast_run_in_progress = 0;
}

// The settings file opened for reading, or nullptr when there is none that
// can be read as a file (missing, unreadable, or not a plain file). Opened
// without waiting: a FIFO of that name would otherwise hold the start-up
// until somebody writes to it.
std::FILE* open_settings() {
  const int fd = open(SETTINGS_FILE, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  std::FILE* f = nullptr;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) f = fdopen(fd, "rb");
  if (!f) close(fd);
  return f;
}


// "address value": both hexadecimal, separated by blanks, anything after
// the second number ignored.
bool memory_line(const char* line, uint16_t* address, uint8_t* value) {
  uint32_t a, v;
  const char* p = read_hex_number(line, &a);
  if (!p || !read_hex_number(p, &v)) return false;
  *address = static_cast<uint16_t>(a);
  *value = static_cast<uint8_t>(v);
  return true;
}

}  // namespace

void get_screen_colors() {
  std::FILE* f = open_settings();
  if (!f) {
    set_colors_default();
    return;
  }
  uint8_t bytes[SETTINGS_FILE_SIZE] = {};
  const size_t got = std::fread(bytes, 1, sizeof bytes, f);
  std::fclose(f);
  take_settings_file(bytes, got);
}

void take_settings_file(const uint8_t* data, size_t size) {
  uint8_t bytes[SETTINGS_FILE_SIZE] = {};  // a short file leaves the rest at 0
  std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
  take_settings(bytes);
}

// The file is written over in place and cut to its size only afterwards,
// never emptied first: a write that fails (a full disk, a size limit) leaves
// the rest of the old settings rather than a short or empty file, and 30
// bytes written over a file's own blocks need no new space. Opened without
// waiting, so that a FIFO of that name with nobody reading fails at once.
BOOLEAN write_settings_file() {
  uint8_t bytes[SETTINGS_FILE_SIZE];
  settings_bytes(bytes);
  const int fd = open(SETTINGS_FILE, O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return FALSE;
  bool ok = write_all(fd, bytes, sizeof bytes);
  struct stat st;
  if (ok && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > static_cast<off_t>(sizeof bytes))
    ok = ftruncate(fd, sizeof bytes) == 0;
  ok = close(fd) == 0 && ok;
  return ok ? TRUE : FALSE;
}

void reset_settings() {
  s_colors = default_colors;
  set_simulation_defaults();
  sim_flags.all = SIM_FLAGS_DEFAULT;
}

void set_colors_default() {
  // Bits 6 and 7 are no setting of ours; they stay as they are.
  const uint8_t kept = static_cast<uint8_t>(sim_flags.all & 0xC0);
  reset_settings();
  sim_flags.all = static_cast<uint8_t>(sim_flags.all | kept);
  if (write_settings_file()) return;
  // The terminal first, so that the message is seen on the normal screen.
  run_fatal_cleanup();
  std::printf("Unable to create file %s\n", SETTINGS_FILE);
  std::fflush(stdout);
  std::exit(1);
}

bool load_memory_stream(std::FILE* f, void (*invalid_line)(int number)) {
  char line[TEXT_LINE_BUFFER];
  for (int number = 1; read_text_line(f, line); ++number) {
    uint16_t address;
    uint8_t value;
    if (memory_line(line, &address, &value)) {
      emul_ptr[address] = value;
    } else {
      invalid_line(number);
    }
  }
  return std::ferror(f) == 0;
}
