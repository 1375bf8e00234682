// Stepping, continuous runs and the code window's buffer.
#include "tui/interactive_run.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/cpu.h"
#include "core/step.h"
#include "memory/access.h"
#include "memory/memory.h"
#include "memory/registers.h"
#include "memory/warnings.h"
#include "periph/clock.h"
#include "periph/interrupts.h"
#include "periph/port_files.h"
#include "periph/sci.h"
#include "machine/code_buffer.h"
#include "machine/kept_texts.h"
#include "machine/sim_flags.h"
#include "tui/screen_state.h"
#include "machine/colors.h"
#include "term/console.h"
#include "tui/main_screen.h"
#include "tui/status_line.h"
#include "tui/layout.h"
#include "tui/run_stop.h"

namespace {

constexpr int LAST_LINE = CODE_LINES - 1;  // 1770
constexpr int SPINNER_COL = 60;
constexpr int SPINNER_STEPS = 5;  // instructions per spinner frame

// The listing walk stops at the first line whose address is at or above the
// one asked for. decode_line and single steps walk, eight lines at a time;
// that holds for a buffer in any order (a trace read as a listing after the
// method changed under it, addresses written by anyone). A run looks at the
// order once: the listing itself keeps the buffer in ascending address order
// (empty lines carry $FFFF and sort last; a cleared buffer, and the all-zero
// one of start-up, are in order too), and on a buffer in order the line the
// walk would stop at is the lower bound, found without walking.
bool listing_ordered = false;  // code_map known to be in ascending order
// Of the lines found (below). A trace starts a new one every step: kept
// wide, so that an old entry's generation does not come round again (the
// key holds 48 bits of it: a month of steps at 100 million a second).
uint64_t generation = 1;
void lose_listing_order() {
  listing_ordered = false;
  ++generation;
}

// The instructions a run stops before besides a breakpoint: one without an
// opcode (it would trap), and an SWI whose vector leads to no code (a
// program's end, its vector never set). `may_stop_before` is what a line's
// bytes alone decide: an SWI (whose vector may change) or no opcode.
constexpr uint8_t SWI_OPCODE = 0x3F;

bool may_stop_before(uint16_t address) { return emul_ptr[address] == SWI_OPCODE || unknown_opcode_at(address); }

// Where the SWI's vector leads, as the interrupt would fetch it.
uint16_t swi_target() { return peek_word(vector_address(SWI_VECTOR, register_byte(HPRIO))); }

// No instruction at `address`: no memory there, or no opcode.
bool no_code_at(uint16_t address) {
  const bool memory = (map_bits(address) & (MAP_RAM1 | MAP_RAM2)) != 0 ||
                      (address >= REGISTER_BLOCK && address < REGISTER_BLOCK + REGISTER_COUNT);
  return !memory || unknown_opcode_at(address);
}

RunStop stop_before(uint16_t address) {
  if (unknown_opcode_at(address)) return RunStop::unknown_opcode;
  if (emul_ptr[address] == SWI_OPCODE && no_code_at(swi_target())) return RunStop::swi;
  return RunStop::none;
}

// Whether a run stops before the instruction at `address`: a breakpoint, or
// an instruction that stop_before names.
inline bool run_stops_at(uint16_t address) {
  return map_ptr[address].breakpoint || stop_before(address) != RunStop::none;
}

// Lines found while a run keeps the listing, by the low 12 bits of their
// address (instructions less than 4 KiB apart, a loop and the subroutines it
// calls, never push each other out): the address, its line, and the bytes
// its text was made from when they all lie in memory whose reading has no
// side effect (then the same bytes again give the same text, and the line
// is not disassembled again). An entry holds while its generation is the
// current one: moving lines, losing the order of the listing or starting a
// run starts a new one.
enum class Kept : uint8_t {
  NO,     // the text is made again every time
  FIXED,  // ROM or EEPROM, which no write of the program changes: the text holds
  BYTES,  // RAM: the text holds while the bytes are the same
};
struct alignas(32) RunLine {
  uint64_t key;  // line_key(generation, address)
  uint64_t bytes;
  uint16_t line;
  Kept kept;
  // Its text kept, no breakpoint on the address: after a step that reaches
  // it with the same bytes, a run only keeps the line in view.
  bool quick;
};
constexpr unsigned RUN_LINE_SLOTS = 0x1000;
RunLine run_lines[RUN_LINE_SLOTS];
// A fast run with the listing keeps run_stops nonzero where a step of its
// stretch that reaches the address lists its line (list_quickly, below);
// without one, nonzero on its breakpoints.

inline uint64_t line_key(uint64_t gen, uint16_t address) { return gen << 16 | address; }
inline RunLine& line_slot(uint16_t address) { return run_lines[address & (RUN_LINE_SLOTS - 1)]; }

// The line of `address` found in this generation, or nullptr.
inline const RunLine* found_line(uint16_t address) {
  const RunLine& e = line_slot(address);
  return e.key == line_key(generation, address) ? &e : nullptr;
}

// Whether the text on the line found is still the instruction's.
inline bool text_holds(const RunLine& e, uint16_t address) {
  return e.kept == Kept::FIXED || (e.kept == Kept::BYTES && e.bytes == instruction_bytes(address));
}

// The line of `address` found (its text just written), for the next time.
void remember_line(uint16_t address, int line) {
  RunLine& e = line_slot(address);
  run_stops[static_cast<uint16_t>(e.key)] = 1;  // a mark on the entry's address goes with it
  e.key = line_key(generation, address);
  e.line = static_cast<uint16_t>(line);
  e.kept = Kept::NO;
  if (address <= LAST_KEPT_ADDRESS && plain_memory(address, LONGEST_INSTRUCTION)) {
    bool fixed = true;  // read only: ROM or EEPROM (RAM2 set)
    for (int i = 0; i < LONGEST_INSTRUCTION; ++i) fixed = fixed && (map_bits(static_cast<uint16_t>(address + i)) & MAP_RAM2);
    e.kept = fixed ? Kept::FIXED : Kept::BYTES;
    e.bytes = instruction_bytes(address);
  }
  e.quick = e.kept != Kept::NO && !map_ptr[address].breakpoint && !may_stop_before(address);
}

// Line j takes line j - 1 for j from `last` down to `first` + 1.
void shift_down(int first, int last) {
  ++generation;
  if (last <= first) return;
  std::memmove(code_buffer.code_array[first + 1], code_buffer.code_array[first],
               static_cast<size_t>(last - first) * CODE_LINE_SIZE);
  std::memmove(code_buffer.code_map + first + 1, code_buffer.code_map + first,
               static_cast<size_t>(last - first) * sizeof(uint16_t));
}

// Every line moves one place up; line 0 is lost and line 1770 keeps a copy
// of its old content until it is rewritten.
void shift_up() {
  ++generation;
  std::memmove(code_buffer.code_array[0], code_buffer.code_array[1], static_cast<size_t>(LAST_LINE) * CODE_LINE_SIZE);
  std::memmove(code_buffer.code_map, code_buffer.code_map + 1, static_cast<size_t>(LAST_LINE) * sizeof(uint16_t));
}

bool map_in_order() {
  // The amount by which a line's address exceeds the next one's, saturated
  // at 0 and collected over all lines.
  uint16_t excess = 0;
  for (int i = 1; i < CODE_LINES; ++i) {
    const uint16_t a = code_buffer.code_map[i - 1], b = code_buffer.code_map[i];
    excess |= static_cast<uint16_t>(a > b ? a - b : 0);
  }
  return excess == 0;
}

typedef uint16_t lanes8 __attribute__((vector_size(16)));

int walk_to(uint16_t address) {
  int i = 0;
  // Whole blocks of eight lines below the address are passed at once.
  for (; i + 8 <= CODE_LINES; i += 8) {
    lanes8 v;
    std::memcpy(&v, code_buffer.code_map + i, sizeof v);
    const lanes8 below = v < address;
    uint64_t halves[2];
    std::memcpy(halves, &below, sizeof halves);
    if ((halves[0] & halves[1]) != ~uint64_t{0}) break;
  }
  for (; i < CODE_LINES; ++i)
    if (code_buffer.code_map[i] >= address) return i;
  return CODE_LINES;
}

int listing_line(uint16_t address) {
  const int i = listing_ordered
                    ? static_cast<int>(std::lower_bound(code_buffer.code_map, code_buffer.code_map + CODE_LINES, address) - code_buffer.code_map)
                    : walk_to(address);
  if (i == CODE_LINES) {
    // Every line lies below the address.
    shift_up();
    return LAST_LINE;
  }
  // Equal: rewrite in place; greater: open a gap here.
  if (code_buffer.code_map[i] != address) shift_down(i, LAST_LINE);
  return i;
}

// Where a trace's lines are kept: in place, the buffer moved up a line for
// each new line once it is full (single steps, animated runs); or, during a
// fast run, whose buffer is seen only as the run leaves it, in a ring:
// logical line j in slot (j + rotation) mod CODE_LINES, the oldest line's
// slot taking each new last line, and the lines put in order once, when the
// run ends.
struct TraceLines {
  bool ring = false;
  int rotation = 0;
  int slot(int line) const {
    const int s = line + rotation;
    return s >= CODE_LINES ? s - CODE_LINES : s;
  }
  // Every line one place up; the last line keeps a copy of its old content
  // until it is rewritten.
  void move_up() {
    if (!ring) {
      shift_up();
      return;
    }
    const int old_last = slot(LAST_LINE);
    rotation = rotation + 1 == CODE_LINES ? 0 : rotation + 1;
    const int last = slot(LAST_LINE);
    std::memcpy(code_buffer.code_array[last], code_buffer.code_array[old_last], CODE_LINE_SIZE);
    code_buffer.code_map[last] = code_buffer.code_map[old_last];
  }
};

// The trace's line for `address`, as a slot of `lines`.
int trace_line(uint16_t address, TraceLines& lines) {
  int line = code_buffer.code_position;
  if (line == -1) {
    // A new trace starts on line 10. Line 9 is empty (address $FFFF), so an
    // instruction at $FFFF must not count as a repeat of it.
    line = 9;
  } else if (code_buffer.code_map[lines.slot(line)] == address) {
    --line;  // the same instruction again: rewrite its line
  }
  ++line;
  if (line > LAST_LINE) {
    lines.move_up();
    line = LAST_LINE;
  }
  code_buffer.code_position = static_cast<int16_t>(line);
  code_buffer.code_top = static_cast<int16_t>(line - 10);
  return lines.slot(line);
}

// The current line of the listing, kept in view: at most the code window's
// last row below code_top.
inline void list_at(int line) {
  constexpr int LAST_SHOWN = layout::WINDOW_ROWS - 1;
  code_buffer.code_position = static_cast<int16_t>(line);
  if (code_buffer.code_top > line) {
    code_buffer.code_top = static_cast<int16_t>(line);
  } else if (code_buffer.code_top + LAST_SHOWN < line) {
    code_buffer.code_top = static_cast<int16_t>(line - LAST_SHOWN);
  }
}

// The step, kept out of the run loop (its own function is faster there).
[[gnu::noinline]] void run_step(uint16_t at) { execute_instruction(at); }

[[gnu::noinline]] void decode_searching(uint16_t address) {
  int line;
  if (sim_flags.code_method) {
    line = listing_line(address);
    list_at(line);
  } else {
    lose_listing_order();  // a trace is in execution order
    TraceLines in_place;
    line = trace_line(address, in_place);
  }
  disassemble_into(address, line);
  if (listing_ordered) remember_line(address, line);
}

// decode_line; with listing_ordered set, on a buffer known to be in order.
// An address found before in this generation (a loop) is on its line
// without a search, and its text is there already when its bytes are the
// same (or cannot have changed).
inline void decode_next(uint16_t address) {
  const RunLine* found = found_line(address);
  if (!found) {
    decode_searching(address);
    return;
  }
  const RunLine& e = *found;
  const int line = e.line;
  list_at(line);
  if (text_holds(e, address)) {
    // The disassembly's text and address are on the line already; what
    // else it would leave: the dispatcher's mode and position.
    dispatch.instruct_flag = DISASSEMBLE;
    dispatch.instruct_mem = opcode_address(address);
    code_buffer.instruct_loc = static_cast<uint16_t>(line);
    return;
  }
  disassemble_into(address, line);
  remember_line(address, line);
}

// The instruction of the current line, executed, then the next one listed.
void step_current_line() {
  const uint16_t at = code_buffer.code_map[code_buffer.code_position];
  step_start.pc = at;
  dispatch.instruct_flag = EXECUTE;
  dispatch.instruct_mem = at;
  code_buffer.instruct_loc = static_cast<uint16_t>(code_buffer.code_position);
  execute_instruction(at);  // call_instruction() in execute mode
  if (simulation.only_s19) decode_next(current.PC);
}

// The status text at column 60 of the status line, written from column `from` of the text on.
void write_status(const char* text, int from = 0) {
  text_background(s_colors.editor_background);
  text_color(s_colors.code_text);
  goto_xy(SPINNER_COL + from, layout::STATUS_ROW);
  for (const char* p = text + from; *p; ++p) put_ch(static_cast<uint8_t>(*p));
}

const char* const spinner_frames[4] = {"Running...\\", "Running...|", "Running.../", "Running...-"};
constexpr int SPINNER_CHAR = 10;  // the frames differ only in their last character

// The spinner's frame after `steps` instructions of a run: the first frame
// before the first, then the next one every fifth instruction.
inline int spinner_phase(uint64_t steps) {
  return steps == 0 ? 0 : static_cast<int>((1 + (steps - 1) / SPINNER_STEPS) & 3);
}

// The spinner as it stands after `steps` instructions; only a change is
// written, in the status text's colours (what write_status would write).
struct Spinner {
  uint8_t attr;
  int shown = 0;  // the frame on the screen
  void show(uint64_t steps) {
    const int phase = spinner_phase(steps);
    if (phase == shown) return;
    put_cell(SPINNER_COL + SPINNER_CHAR, layout::STATUS_ROW, static_cast<uint8_t>(spinner_frames[phase][SPINNER_CHAR]), attr);
    shown = phase;
  }
};

// decode_line's trace, on the ring; a text kept for the same bytes is taken
// instead of disassembling again.
void trace_next(TraceLines& ring, uint16_t address) {
  const int slot = trace_line(address, ring);
  if (write_kept_text(address, code_buffer.code_array[slot])) {
    code_buffer.code_map[slot] = address;
    return;
  }
  disassemble_into(address, slot);
  keep_text(address, code_buffer.code_array[slot]);
}

// The ring's lines put in order at the end of the run.
void trace_in_order(const TraceLines& ring) {
  if (ring.rotation == 0) return;
  ++generation;  // the lines moved
  std::rotate(&code_buffer.code_array[0][0], &code_buffer.code_array[ring.rotation][0], &code_buffer.code_array[0][0] + CODE_LINES * CODE_LINE_SIZE);
  std::rotate(code_buffer.code_map, code_buffer.code_map + ring.rotation, code_buffer.code_map + CODE_LINES);
}

// A STOP or WAI that nothing in a run can end. Only a pin ends STOP, and the
// pins are raised from the Interrupts menu, between runs; WAI ends with an
// interrupt from inside the chip, if one is enabled (a character still on
// the serial line is sent or received first).
bool halt_cannot_end() {
  if (halt.stop_processing_flag) return true;
  return halt.waiting_for_interrupt && !internal_source_can_end_wait() && !sci_line_busy();
}

// An animated run's spinner and windows after `steps` instructions.
[[gnu::noinline]] void spinner_and_windows(Spinner& spinner, uint64_t steps) {
  spinner.show(steps);
  peripherals_sync();  // the windows show TCNT and us as they stand
  screen_view.refresh_code_window = TRUE;
  screen_view.refresh_mem_window = TRUE;
  screen_view.refresh_reg_window = TRUE;
  refresh_display();
}

// What stops a run after a step besides a breakpoint, once any of the flags
// is raised.
bool flags_stop_run() {
  if (events.error_occurred && sim_flags.stop_on_error) return true;
  if (events.watch_modified && sim_flags.stop_on_watch_change) return true;
  if (events.interrupt_occurred && sim_flags.stop_on_interrupt) return true;
  if (events.processor_halted) return halt_cannot_end();
  return false;
}

// What the run does with the code window after each step: nothing (no
// only_s19), decode_line's work (the listing; a trace that an animated run
// draws), or the trace in a ring (while nothing draws the window).
enum class Decode { NONE, LINE, TRACE };

// The listing's quick path of a fast run (run_loop) for a step inside a
// stretch: a line listed before in this generation whose text holds, no
// breakpoint on it, nothing a run stops before, is kept in view; any other
// ends the stretch.
//
// A quick line that lies in the window as it stands needs nothing but to
// become the current line when a step reaches it, and only the last step of
// a stretch leaves the current line: its address is marked
// (run_stops[address] = 0), and the stretch passes it without a call. The
// marks hold while the window's top, the generation and the line's entry
// stay as they were. A line of ROM or EEPROM keeps its text; the text of a
// RAM line holds while its bytes do, so its bytes are marked in the map
// too (MAP_LISTED), and a write to one of them takes the marks off every
// line that may hold it (listed_byte_written) before the next step.
uint16_t marked[RUN_LINE_SLOTS];  // the addresses marked (at most one an entry)
unsigned marked_count = 0;
uint64_t marked_generation = 0;
int16_t marked_top = 0;
bool bytes_marked = false;  // some marked line is RAM's

// The MAP_LISTED bit of the bytes a line's text is made from.
void mark_line_bytes(uint16_t at, bool listed) {
  for (int k = 0; k < LONGEST_INSTRUCTION; ++k) map_ptr[static_cast<uint16_t>(at + k)].listed = listed ? 1 : 0;
}

void unmark_lines() {
  for (unsigned i = 0; i < marked_count; ++i) run_stops[marked[i]] = 1;
  if (bytes_marked) {
    for (unsigned i = 0; i < marked_count; ++i) mark_line_bytes(marked[i], false);
    bytes_marked = false;
  }
  marked_count = 0;
}

// A byte of a marked RAM line is being written: every line whose bytes may
// hold it is listed again when a step reaches it.
void unmark_written(uint16_t address) {
  for (int k = 0; k < LONGEST_INSTRUCTION; ++k) run_stops[static_cast<uint16_t>(address - k)] = 1;
}

// The marks of a window or generation that changed go.
inline void check_marks() {
  if (marked_count != 0 && (marked_generation != generation || marked_top != code_buffer.code_top)) unmark_lines();
}

bool list_quickly(uint16_t at) {
  const RunLine* e = found_line(at);
  if (!e || !e->quick || !text_holds(*e, at)) [[unlikely]] return false;
  list_at(e->line);
  check_marks();
  if (marked_count < RUN_LINE_SLOTS) {
    if (marked_count == 0) {
      marked_generation = generation;
      marked_top = code_buffer.code_top;
    }
    if (e->kept == Kept::BYTES) {
      mark_line_bytes(at, true);
      bytes_marked = true;
    }
    run_stops[at] = 0;
    marked[marked_count++] = at;
  }
  return true;
}

// The flags a stretch of the run ends on: those its options stop on, and
// a halt (flags_stop_run). The others wait for the end of the stretch.
EVENT_FLAGS run_end_events() {
  EVENT_FLAGS e;
  e.error_occurred = sim_flags.stop_on_error ? TRUE : FALSE;
  e.watch_modified = sim_flags.stop_on_watch_change ? TRUE : FALSE;
  e.interrupt_occurred = sim_flags.stop_on_interrupt ? TRUE : FALSE;
  e.processor_halted = TRUE;
  return e;
}

// One step of a fast run, or a stretch of them (execute_stretch) up to the
// run's next look at the terminal: one that stops before a breakpoint
// (without a listing) and after any step that raises an event it stops on
// or (with the listing) lists its line other than quickly. The polls of its
// steps after the first are counted. Returns the steps; step_start.pc holds
// the last one's address.
template <Decode D>
[[gnu::noinline]] uint64_t run_stretch() {
  // Without a listing the stretch stops at breakpoints; with one, where a
  // line is not marked (a breakpoint never is), asking list_quickly first.
  const Stretch s{1 + static_cast<uint64_t>(std::max(console_quiet_polls, 0)), uint32_t{1} << 31,
                  D == Decode::LINE ? list_quickly : nullptr, run_end_events()};
  const StretchDone done = execute_stretch(s);
  if (done.steps == 0) {
    execute_instruction(step_start.pc);
    return 1;
  }
  console_quiet_polls -= static_cast<int>(done.steps - 1);
  return done.steps;
}

// How an animated run keeps its pace: the n-th instruction is drawn no
// sooner than n / rate seconds after the run began; between them the run
// waits for a key or a click. A rate of 0 draws as fast as the screen goes.
struct Pace {
  unsigned rate;
  uint64_t start_ms;
  void wait(uint64_t steps) const {
    if (rate == 0) return;
    const uint64_t due = start_ms + steps * 1000 / rate;
    const uint64_t now = console_now_ms();
    if (due > now) console_wait_input(static_cast<int>(due - now));
  }
};

// While a fast run goes on, the registers window is drawn again this often:
// the PC and the cycles move, at no cost to the run worth the name.
constexpr uint64_t REGISTERS_EVERY_MS = 250;

// What a fast run does whenever it looks at the terminal: the spinner, and
// the registers when they are due.
struct RunView {
  Spinner& spinner;
  uint64_t registers_due;
  [[gnu::noinline]] void registers() {
    const uint64_t now = console_now_ms();
    if (now < registers_due) return;
    registers_due = now + REGISTERS_EVERY_MS;
    peripherals_sync();  // TCNT and us as they stand
    refresh_register_window();
  }
};

// The run: before every instruction, a key or a button ends it (left for
// the main loop); the instruction of the current line is executed and the
// new PC's line listed as `D` says; then a breakpoint on the new PC, an
// instruction a run stops before, or a raised flag its option stops on ends
// it. The flags are cleared before every instruction (only when raised). The
// spinner and an animated run's windows are drawn in the cells; the terminal
// receives them when the console next looks at it, so a fast run draws the
// spinner only then. Returns true when a key or a button ended the run;
// `ran` is the address of the last instruction executed.
template <bool Animated, Decode D>
bool run_loop(RunView& view, const Pace& pace, uint16_t& ran) {
  static_assert(!(Animated && D == Decode::TRACE));  // an animated run draws the window every step
  TraceLines ring{true};
  uint64_t steps = 0;
  bool raised = true;  // the flags may be raised: clear them before the next step
  bool interrupted = false;
  // The address of the current line: after each step's decode, the line of
  // the new PC.
  uint16_t at = code_buffer.code_map[code_buffer.code_position];
  if constexpr (D == Decode::LINE) {
    std::memset(run_stops, 1, sizeof run_stops);
    marked_count = 0;
    listed_byte_written = unmark_written;
  } else if constexpr (D == Decode::NONE) {
    for (unsigned a = 0; a < 0x10000; ++a) run_stops[a] = map_ptr[a].breakpoint;
  }
  for (;;) {
    // (`steps` by value: taken by reference it leaves its register, and the
    // loop loses a fifth of its speed.)
    if (console_run_interrupted([&view, steps] {
          if (!Animated) {
            view.spinner.show(steps);
            view.registers();
          }
        })) {
      interrupted = true;
      break;
    }
    if (raised) [[unlikely]] {
      events = EVENT_FLAGS{};
      warning_tally.boxed_this_step = 0;
      raised = false;
    }
    // step_current_line(), with the line's address at hand
    ran = at;
    step_start.pc = at;
    dispatch.instruct_flag = EXECUTE;
    dispatch.instruct_mem = at;
    code_buffer.instruct_loc = static_cast<uint16_t>(code_buffer.code_position);
    if constexpr (!Animated && D != Decode::TRACE) {
      // The steps up to the next look at the terminal in one stretch, as
      // long as each lists its line quickly; the last one is listed below.
      const uint64_t done = run_stretch<D>();
      ran = step_start.pc;
      steps += done - 1;
    } else {
      run_step(at);
    }
    ++steps;
    bool stop;
    if constexpr (D == Decode::TRACE) {
      at = current.PC;
      trace_next(ring, at);
      stop = run_stops_at(at);
    } else if constexpr (D == Decode::LINE) {
      at = current.PC;
      const RunLine* e = found_line(at);
      bool quick = false;
      if (e && e->quick) [[likely]]
        quick = text_holds(*e, at);
      if (quick) [[likely]] {
        // A line listed before in this generation whose text holds, no
        // breakpoint on it, nothing a run stops before: the line is kept in
        // view; the dispatcher's mode and position that its disassembly
        // would leave are set when the run ends. (decode_next's own
        // found-line path, kept apart here: with decode_next inlined whole
        // in its place the loop measured 15 to 25% slower.)
        list_at(e->line);
        stop = false;
      } else {
        decode_next(at);
        stop = run_stops_at(at);
      }
      check_marks();
    } else {
      at = current.PC;  // the next step's, as the listing's branches keep it
      stop = map_ptr[at].breakpoint;
    }
    if (any_event_raised()) [[unlikely]] {
      stop = stop || flags_stop_run();
      raised = true;
    }
    if (Animated) {
      spinner_and_windows(view.spinner, steps);
      if (!stop) pace.wait(steps);
    }
    if (stop) break;
  }
  if (D == Decode::TRACE) trace_in_order(ring);
  if constexpr (D == Decode::LINE) {
    unmark_lines();  // (no byte stays marked after the run)
    listed_byte_written = nullptr;
  }
  if (D != Decode::NONE && steps > 0) {
    // What the last decode leaves, when it found its text on the line.
    dispatch.instruct_flag = DISASSEMBLE;
    dispatch.instruct_mem = opcode_address(at);
    code_buffer.instruct_loc = static_cast<uint16_t>(code_buffer.code_position);
  }
  return interrupted;
}

// Why the run that just ended stopped, from what its last step left: the
// flags it raised, the PC's breakpoint, the processor's state.
StopReport stop_report(bool interrupted, uint16_t ran) {
  StopReport r;
  r.pc = current.PC;
  r.by = ran;
  if (interrupted) {
    r.why = key_waiting() ? RunStop::key : RunStop::click;
    return r;
  }
  if (events.error_occurred && sim_flags.stop_on_error && warning_tally.count > 0) {
    r.why = RunStop::warning;
    r.warning = warning_tally.first_code;
    r.address_known = warning_tally.first_address >= 0;
    r.address = static_cast<uint16_t>(r.address_known ? warning_tally.first_address : 0);
    r.by = warning_tally.first_pc;
  } else if (events.watch_modified && sim_flags.stop_on_watch_change) {
    r.why = RunStop::watch;
    r.address = event_details.watch_address;
    r.value = emul_ptr[r.address];
  } else if (events.interrupt_occurred && sim_flags.stop_on_interrupt) {
    r.why = RunStop::interrupt;
    r.vector = event_details.interrupt_vector;
    r.target = current.PC;
  } else if (map_ptr[current.PC].breakpoint) {
    r.why = RunStop::breakpoint;
  } else if (events.processor_halted && halt_cannot_end()) {
    r.why = halt.stop_processing_flag ? RunStop::stop : RunStop::wait;
    // The STOP or WAI is the instruction before the PC (one byte each).
    const uint16_t before = static_cast<uint16_t>(current.PC - 1);
    const uint8_t op = emul_ptr[before];
    r.by = op == 0xCF || op == 0x3E ? before : current.PC;
  } else if ((r.why = stop_before(current.PC)) != RunStop::none) {
    r.value = emul_ptr[current.PC];
    r.vector = SWI_VECTOR;
    r.target = swi_target();
  } else if (events.error_occurred && sim_flags.stop_on_error) {
    // A warning that raised none of its own (its handler was replaced).
    r.why = RunStop::warning;
  }
  return r;
}

}  // namespace

unsigned animate_rate = DEFAULT_ANIMATE_RATE;

void decode_line(uint16_t address) {
  lose_listing_order();  // anyone may have written the buffer since
  decode_next(address);
}

void execute_line() {
  if (code_buffer.code_position == -1) return;
  clear_status_message();  // a load's note, a run's report go with the first step
  screen_view.refresh_code_window = TRUE;
  screen_view.refresh_mem_window = TRUE;
  screen_view.refresh_reg_window = TRUE;
  lose_listing_order();
  begin_warning_tally(true);
  step_current_line();
  flush_port_outputs();  // a file followed by tail -f shows the step's line
  warning_tally.in_step = false;
  if (warning_tally.count > 0) show_status_report(step_warning_text(warning_tally).c_str());
}

void fastrun(uint8_t animated) {
  if (code_buffer.code_position == -1) return;
  clear_status_message();
  begin_warning_tally(true);
  sim_flags.fast_run_in_progress = 1;
  console_set_running(true);
  write_status(spinner_frames[0]);
  if (animated) {
    char text[STATUS_MESSAGE_WIDTH + 1];
    if (animate_rate == 0) {
      std::snprintf(text, sizeof text, "Animated run, as fast as the screen draws");
    } else {
      std::snprintf(text, sizeof text, "Animated run, %u instruction%s a second", animate_rate,
                    animate_rate == 1 ? "" : "s");
    }
    show_status_message(text);
  }
  Spinner spinner{static_cast<uint8_t>((s_colors.editor_background & 15) << 4 | (s_colors.code_text & 15))};
  RunView view{spinner, console_now_ms() + REGISTERS_EVERY_MS};
  const Pace pace{animate_rate, console_now_ms()};
  // While the run goes on only its own steps write the buffer, and they
  // keep a listing in order.
  listing_ordered = sim_flags.code_method && map_in_order();
  ++generation;  // anyone may have written the lines since the last run
  peripherals_begin_run();
  forget_kept_texts();
  uint16_t ran = current.PC;
  bool interrupted;
  if (!simulation.only_s19) {
    interrupted = animated ? run_loop<true, Decode::NONE>(view, pace, ran) : run_loop<false, Decode::NONE>(view, pace, ran);
  } else if (animated) {
    interrupted = run_loop<true, Decode::LINE>(view, pace, ran);
  } else if (sim_flags.code_method) {
    interrupted = run_loop<false, Decode::LINE>(view, pace, ran);
  } else {
    interrupted = run_loop<false, Decode::TRACE>(view, pace, ran);
  }
  peripherals_end_run();
  flush_port_outputs();
  write_status("           ");
  screen_view.refresh_code_window = TRUE;
  screen_view.refresh_mem_window = TRUE;
  screen_view.refresh_reg_window = TRUE;
  sim_flags.fast_run_in_progress = 0;
  warning_tally.in_step = false;
  console_set_running(false);
  show_status_report(run_report_text(stop_report(interrupted, ran), warning_tally).c_str());
}
