#include "periph/sci.h"

#include <algorithm>

#include "memory/warnings.h"

SCI_STATE sci;
bool sci_active = false;

namespace {

constexpr uint64_t NEVER = UINT64_MAX;

// SCP1:SCP0 = 00, 01, 10, 11.
constexpr uint32_t prescale[4] = {1, 3, 4, 13};

inline uint8_t& reg(uint8_t offset) { return register_byte(offset); }

inline bool receiver_on() { return (sci.sccr2 & SCCR2_RE) != 0; }
inline bool transmitter_on() { return (sci.sccr2 & SCCR2_TE) != 0; }
inline bool host_paced() { return sci.host && sci.host->paced(); }

// The earliest of the events to come.
void schedule() {
  uint64_t t = NEVER;
  if (sci.tx_busy) t = std::min(t, sci.tx_end);
  if (sci.rx_busy) t = std::min(t, sci.rx_end);
  if (sci.idle_armed) t = std::min(t, sci.idle_at);
  if (sci.rx_asking) t = std::min(t, sci.rx_ask_at);
  sci.next_event = t;
}

// Whether the line may start a byte for the receiver now: it listens and no
// byte is on its way. A paced sender also waits, as a typist does, until the
// program has read the byte before and has nothing more to send.
bool receiver_ready() {
  if (!sci.host || !receiver_on() || sci.rx_busy || sci.rx_ended) return false;
  return !(host_paced() && ((reg(SCSR) & SCSR_RDRF) || sci.tx_busy));
}

// When the program last did something on the line: its last character went
// out, or it read the last byte.
uint64_t busy_until() { return std::max(sci.tx_idle_since, sci.last_taken); }

// A paced sender's next byte may start from then on: the program has been
// quiet for SCI_PACED_QUIET_CHARACTERS.
uint64_t paced_start() {
  return busy_until() + uint64_t{SCI_PACED_QUIET_CHARACTERS} * sci_character_cycles();
}

// The next byte may start at `t`, or when the line is free if that is later.
// A paced sender starts a byte when the program waits for it: at its next
// poll of SCSR once it has been quiet long enough (sci_read), or, when it
// takes its input by the receive interrupt, once it has been quiet.
void ask_from(uint64_t t) {
  sci.rx_asking = receiver_ready();
  sci.rx_ask_at = std::max(t, sci.line_free);
  if (sci.rx_asking && host_paced()) {
    sci.rx_asking = (sci.sccr2 & SCCR2_RIE) != 0;
    sci.rx_ask_at = std::max(sci.rx_ask_at, paced_start());
  }
}

void start_shift(uint64_t t, uint8_t byte) {
  sci.tx_busy = true;
  sci.tx_data = true;
  sci.tx_shift = byte;
  sci.tx_end = t + sci_character_cycles();
}

// The shifter has sent its last stop bit.
void transmit_done(uint64_t t) {
  if (sci.tx_data && sci.host) sci.host->output(sci.tx_shift);
  if (sci.tdr_full) {
    sci.tdr_full = false;
    start_shift(t, sci.tdr);
    reg(SCSR) |= SCSR_TDRE;
  } else {
    sci.tx_busy = false;
    sci.tx_data = false;
    sci.tx_idle_since = t;
    reg(SCSR) |= SCSR_TC;
    if (!sci.rx_asking) ask_from(t);  // a paced sender may go on
  }
}

// Whether the program has sent nothing and read nothing for a character
// time up to `t`: it waits for input (and has had the time to answer the
// last byte, an echo, say, and to say what it had to say, a prompt).
bool program_quiet(uint64_t t) {
  if (sci.tx_busy) return false;
  return t >= std::max(sci.tx_idle_since, sci.last_taken) + sci_character_cycles();
}

// The line asks the host for the next byte.
void ask(uint64_t t) {
  sci.rx_asking = false;
  if (!receiver_ready()) return;
  if (host_paced() && t < paced_start()) {
    ask_from(t);  // the program read or sent something since this was set
    return;
  }
  int next = sci.host->peek_input();
  if (next == SCI_NO_BYTE_YET && program_quiet(t) && sci.host->wait_for_input()) next = sci.host->peek_input();
  if (next == SCI_INPUT_END) {
    sci.rx_ended = true;
    sci.rx_host_waiting = false;
    return;
  }
  if (next < 0) {
    // Not there yet: asked again a character time on, or when it comes.
    sci.rx_host_waiting = true;
    sci.rx_asking = !host_paced() || (sci.sccr2 & SCCR2_RIE);  // a polling program asks at its polls
    sci.rx_ask_at = t + sci_character_cycles();
    return;
  }
  sci.rx_host_waiting = false;
  sci.polls = 0;
  sci.rx_busy = true;
  sci.rx_byte = static_cast<uint8_t>(next);
  sci.rx_end = t + sci_character_cycles();
  if (sci.idle_armed && sci.idle_at > t) sci.idle_armed = false;  // the line was not idle long enough
}

// The byte's stop bit has come in.
void receive_done(uint64_t t) {
  sci.rx_busy = false;
  sci.host->take_input();
  sci.line_free = t;
  uint8_t& status = reg(SCSR);
  if (status & SCSR_RDRF) {
    status |= SCSR_OR;  // the byte before was not read: this one is lost
  } else {
    reg(SCDR) = sci.rx_byte;
    status |= SCSR_RDRF;
  }
  sci.idle_armed = true;
  sci.idle_at = t + sci_character_cycles();
  ask_from(t);
}

// Every event up to `now`, in time order; the state is then as at `now`.
uint64_t catch_up() {
  const uint64_t now = sci_now();
  if (now >= sci.next_event) sci_events(now);
  return now;
}

void control_write(uint64_t now, uint8_t v) {
  const uint8_t before = sci.sccr2;
  sci.sccr2 = v;
  reg(SCCR2) = v;
  const uint8_t switched_on = static_cast<uint8_t>(v & ~before);
  const uint8_t switched_off = static_cast<uint8_t>(before & ~v);
  if ((switched_on & SCCR2_TE) && !sci.tx_busy) {
    // The preamble: one idle character before the first byte.
    sci.tx_busy = true;
    sci.tx_data = false;
    sci.tx_end = now + sci_character_cycles();
    reg(SCSR) &= static_cast<uint8_t>(~SCSR_TC);
  }
  // A transmitter switched off sends what it has and then stops.
  if (switched_off & SCCR2_RE) {
    // A byte on its way is abandoned; the host still has it.
    sci.rx_busy = false;
    sci.rx_asking = false;
    sci.rx_host_waiting = false;
    sci.idle_armed = false;
  }
  if (switched_on & SCCR2_RE) {
    sci.line_free = std::max(sci.line_free, now);
    sci.last_taken = now;
    sci.idle_armed = false;
    ask_from(now);
  }
}

void data_write(uint64_t now, uint8_t v) {
  if (!transmitter_on()) return;  // nothing is sent while TE is clear
  sci.polls = 0;
  uint8_t& status = reg(SCSR);
  if (!sci.tx_busy) {
    start_shift(now, v);
    status = static_cast<uint8_t>((status | SCSR_TDRE) & ~SCSR_TC);
  } else {
    sci.tdr = v;  // a byte already waiting is replaced
    sci.tdr_full = true;
    status &= static_cast<uint8_t>(~(SCSR_TDRE | SCSR_TC));
  }
}

}  // namespace

void sci_events(uint64_t now) {
  for (;;) {
    schedule();
    const uint64_t t = sci.next_event;
    if (t > now) break;
    // At one time: the transmitter, an arrival, the idle line, a new byte.
    if (sci.tx_busy && sci.tx_end == t) {
      transmit_done(t);
    } else if (sci.rx_busy && sci.rx_end == t) {
      receive_done(t);
    } else if (sci.idle_armed && sci.idle_at == t) {
      sci.idle_armed = false;
      reg(SCSR) |= SCSR_IDLE;
    } else {
      ask(t);
    }
  }
}

uint32_t sci_character_cycles() {
  const uint8_t baud = reg(BAUD);
  const uint32_t bit = (16u * prescale[(baud >> 4) & 3]) << (baud & 7);
  return bit * ((reg(SCCR1) & SCCR1_M) ? 11u : 10u);
}

void sci_read(uint8_t offset) {
  const uint64_t now = catch_up();
  if (offset == SCSR) {
    sci.armed = reg(SCSR);
    // A paced sender types once the program polls for a byte, has read the
    // one before and has been quiet for a while: as a person at a terminal
    // waits for the answer to end before typing on.
    if (host_paced() && !(sci.armed & SCSR_RDRF) && !sci.tx_busy) {
      const uint64_t character = sci_character_cycles();
      if (sci.polls == 0 || now - sci.last_poll > character) sci.polling_since = now;  // a new run of polls
      sci.last_poll = now;
      if (sci.polls < SCI_PACED_POLLS) ++sci.polls;
      const bool waits = now - sci.polling_since >= uint64_t{SCI_PACED_QUIET_CHARACTERS} * character ||
                         now >= busy_until() + uint64_t{SCI_PACED_SPARSE_CHARACTERS} * character;
      if (sci.polls >= SCI_PACED_POLLS && waits && now >= paced_start() && now >= sci.line_free && receiver_ready()) {
        ask(now);
        schedule();
      }
    }
  } else if (offset == SCDR) {
    const uint8_t cleared = sci.armed & SCSR_RECEIVE_FLAGS & reg(SCSR);
    sci.armed &= static_cast<uint8_t>(~SCSR_RECEIVE_FLAGS);
    if (cleared) {
      if (cleared & SCSR_RDRF) {
        sci.last_taken = now;
        sci.polls = 0;
      }
      reg(SCSR) &= static_cast<uint8_t>(~cleared);
      if ((cleared & SCSR_RDRF) && !sci.rx_asking) ask_from(now);  // a paced sender sends the next
      schedule();
      sci_refresh_request();
    }
  }
}

void sci_write(uint8_t offset, uint8_t v) {
  const uint64_t now = catch_up();
  switch (offset) {
    case BAUD:
      reg(BAUD) = v;
      break;
    case SCCR1:
      reg(SCCR1) = static_cast<uint8_t>((reg(SCCR1) & SCCR1_R8) | (v & (SCCR1_T8 | SCCR1_M | SCCR1_WAKE)));
      break;
    case SCCR2:
      control_write(now, v);
      break;
    case SCSR:
      raise_warning(WARN_WRITE_REFUSED, REGISTER_BLOCK + SCSR);
      break;
    case SCDR:
      data_write(now, v);
      break;
    default:
      break;
  }
  schedule();
  sci_refresh_request();
}

void sci_input_ready() {
  if (!sci_active) return;
  const uint64_t now = catch_up();
  if (!sci.rx_host_waiting) return;
  sci.rx_host_waiting = false;
  ask_from(now);
  schedule();
}

void sci_reset() {
  SCI_STATE fresh;
  fresh.clock = sci.clock;
  fresh.host = sci.host;
  fresh.seen_cycles = current.CYCLES;
  fresh.line_free = sci.clock;
  fresh.tx_idle_since = sci.clock;
  fresh.last_taken = sci.clock;
  sci = fresh;
  interrupt_flags.SCI_serial_system = 0;
}

void sci_attach(SciHost* host) {
  sci_reset();
  sci.host = host;
  sci_active = host != nullptr;
}

void sci_detach() {
  sci_reset();
  sci.host = nullptr;
  sci_active = false;
}

void sci_startup_state() {
  sci_detach();
  sci = SCI_STATE{};
}

uint64_t sci_next_event_cycle() { return sci.next_event; }

uint64_t sci_cycles_to_next_event() {
  const uint64_t now = sci_now();
  if (sci.next_event == NEVER) return NEVER;
  return sci.next_event > now ? sci.next_event - now : 0;
}

bool sci_line_busy() { return sci_active && (sci.tx_busy || sci.rx_busy); }

bool sci_may_interrupt() {
  if (!sci_active) return false;
  const uint8_t enables = reg(SCCR2) & (SCCR2_TIE | SCCR2_TCIE | SCCR2_RIE | SCCR2_ILIE);
  if (!enables) return false;
  if (sci.tx_busy && (enables & (SCCR2_TIE | SCCR2_TCIE))) return true;
  if (enables & SCCR2_ILIE && sci.idle_armed) return true;
  if ((enables & (SCCR2_RIE | SCCR2_ILIE)) && receiver_on() && (sci.rx_busy || !sci.rx_ended)) return true;
  return false;
}

bool sci_input_done_and_quiet(uint32_t quiet_characters) {
  if (!sci_active || !sci.host) return false;
  const uint64_t now = catch_up();
  if (sci.rx_busy || sci.tx_busy || (reg(SCSR) & SCSR_RDRF)) return false;
  // A program that stopped asking after its last byte has not yet been told
  // of the end; the host knows it.
  if (!sci.rx_ended && sci.host->peek_input() != SCI_INPUT_END) return false;
  const uint64_t last = std::max({sci.tx_idle_since, sci.last_taken, sci.line_free});
  return now >= last + uint64_t{quiet_characters} * sci_character_cycles();
}
