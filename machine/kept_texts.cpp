#include "machine/kept_texts.h"

#include "core/cpu.h"
#include "memory/access.h"
#include "periph/interrupts.h"
#include "machine/code_buffer.h"

namespace {

// One slot per address modulo the table's size.
constexpr unsigned SLOTS = 0x1000;
struct KeptText {
  uint64_t bytes;
  uint64_t generation;  // of the texts kept; 0: never filled
  uint16_t address;
  uint8_t length;  // with the terminator
  char text[CODE_LINE_SIZE];
};
KeptText kept[SLOTS];
uint64_t generation = 1;

KeptText& slot_of(uint16_t address) { return kept[address & (SLOTS - 1)]; }

bool can_keep(uint16_t address) {
  return address <= LAST_KEPT_ADDRESS && !(halt.stop_processing_flag | halt.waiting_for_interrupt);
}

// The text written over a line, the bytes after its terminator left as they
// are: two fixed 16-byte blends (a copy of the text's own length costs more
// than both at these lengths).
typedef uint8_t bytes16 __attribute__((vector_size(16)));
static_assert(CODE_LINE_SIZE >= 16 && CODE_LINE_SIZE <= 32);
constexpr int SECOND_HALF = CODE_LINE_SIZE - 16;
// For each length with the terminator, $FF over it and 0 after.
struct TextMasks {
  uint8_t of[CODE_LINE_SIZE + 1][CODE_LINE_SIZE];
  constexpr TextMasks() : of{} {
    for (int n = 0; n <= CODE_LINE_SIZE; ++n)
      for (int i = 0; i < CODE_LINE_SIZE; ++i) of[n][i] = i < n ? 0xFF : 0;
  }
};
constexpr TextMasks text_masks;
inline bytes16 load16(const void* p) {
  bytes16 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void store16(void* p, bytes16 v) { std::memcpy(p, &v, sizeof v); }
inline void put_text(char* line, const KeptText& t) {
  const bytes16 old_first = load16(line), old_second = load16(line + SECOND_HALF);
  const uint8_t* mask = text_masks.of[t.length];
  const bytes16 m1 = load16(mask), m2 = load16(mask + SECOND_HALF);
  store16(line, (load16(t.text) & m1) | (old_first & ~m1));
  store16(line + SECOND_HALF, (load16(t.text + SECOND_HALF) & m2) | (old_second & ~m2));
}

}  // namespace

bool write_kept_text(uint16_t address, char* line) {
  const KeptText& t = slot_of(address);
  if (!can_keep(address) || t.generation != generation || t.address != address ||
      t.bytes != instruction_bytes(address))
    return false;
  put_text(line, t);
  return true;
}

void keep_text(uint16_t address, const char* line) {
  if (!can_keep(address) || !plain_memory(address, LONGEST_INSTRUCTION)) return;
  KeptText& t = slot_of(address);
  t.bytes = instruction_bytes(address);
  t.generation = generation;
  t.address = address;
  t.length = static_cast<uint8_t>(strnlen(line, CODE_LINE_SIZE - 1) + 1);
  std::memcpy(t.text, line, CODE_LINE_SIZE);
}

void forget_kept_texts() { ++generation; }
