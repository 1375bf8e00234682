// The serial communications interface (SCI) of the E-series chip: BAUD,
// SCCR1, SCCR2, SCSR and SCDR at offsets $2B to $2F of the register block.
//
// Off by default: the five registers are then plain bytes that raise
// WARN_SCI, like every other feature that is not simulated. Switched on for a run
// (sci_attach, with a host that supplies the input bytes and takes the output
// bytes), the registers raise no warning and act as on the chip:
//
//  - Character time: 16 x prescale (SCP1:SCP0 = 1, 3, 4, 13) x 2^SCR E
//    cycles per bit, 10 bits (M = 0) or 11 bits (M = 1) per character. It is
//    the same number of cycles at every crystal; the crystal only changes how
//    long a cycle lasts.
//  - Transmitter: setting TE queues a preamble (one idle character). A write
//    of SCDR with TE set loads the transmit data register; the byte moves to
//    the shifter at once when the shifter is idle (TDRE is set again) or when
//    the character before it ends. The byte goes to the host when its stop
//    bit has been sent; TC is set when the shifter ends with nothing queued.
//    TDRE and TC are clear exactly while a byte is waiting and while the
//    transmitter is busy, so the write alone clears them (the SCSR read
//    before it is not needed).
//  - Receiver: with RE set a byte of input starts on the line once the line
//    is free (and, from a paced host, once the program waits for it: see
//    SCI_PACED_QUIET_CHARACTERS) and arrives one character time later: RDRF is set and SCDR
//    holds it, or, when RDRF is still set, OR is set and the byte is lost.
//    IDLE is set when the line has been idle for a whole character time
//    after a character. Reading SCSR and then SCDR clears the receive flags
//    that the SCSR read saw set.
//  - Interrupt: TIE with TDRE, TCIE with TC, RIE with RDRF or OR, ILIE with
//    IDLE request the SCI interrupt (interrupt_flags.SCI_serial_system, the
//    vector at $FFD6), which is the last of the fixed order and which PSEL 4
//    promotes.
//  - Not simulated: framing and noise errors (FE and NF stay clear), wake-up
//    (RWU and WAKE are stored, the receiver never sleeps), break (SBK is
//    stored, nothing is sent), the ninth bit (T8 is not sent, R8 stays 0)
//    and the test bits of BAUD (stored, no effect).
//
// Time: the SCI counts E cycles in 64 bits, extended from current.CYCLES
// (which wraps at 2^32 and which a reset or the user sets back), so its
// times are exact at any run length and never depend on a host clock. The
// dispatcher calls sci_update() after every executed step; while the SCI is
// off that is one test of sci_active.
#pragma once
#include <cstdint>

#include "core/cpu.h"
#include "memory/registers.h"
#include "periph/interrupts.h"

// SCSR
enum : uint8_t {
  SCSR_TDRE = 0x80, SCSR_TC = 0x40, SCSR_RDRF = 0x20, SCSR_IDLE = 0x10,
  SCSR_OR = 0x08, SCSR_NF = 0x04, SCSR_FE = 0x02,
  SCSR_RECEIVE_FLAGS = SCSR_RDRF | SCSR_IDLE | SCSR_OR | SCSR_NF | SCSR_FE,
};
// SCCR2
enum : uint8_t {
  SCCR2_TIE = 0x80, SCCR2_TCIE = 0x40, SCCR2_RIE = 0x20, SCCR2_ILIE = 0x10,
  SCCR2_TE = 0x08, SCCR2_RE = 0x04, SCCR2_RWU = 0x02, SCCR2_SBK = 0x01,
};
// SCCR1
enum : uint8_t { SCCR1_R8 = 0x80, SCCR1_T8 = 0x40, SCCR1_M = 0x10, SCCR1_WAKE = 0x08 };

// What peek_input() answers besides a byte (0 to 255).
constexpr int SCI_NO_BYTE_YET = -1;  // nothing there now; more may come
constexpr int SCI_INPUT_END = -2;    // nothing will ever come

// The other end of the serial line.
class SciHost {
 public:
  virtual ~SciHost() = default;
  // The next input byte without taking it, or SCI_NO_BYTE_YET, or
  // SCI_INPUT_END. Must not wait. After SCI_NO_BYTE_YET the SCI asks again
  // one character time later, or at once after sci_input_ready().
  virtual int peek_input() = 0;
  // Takes the byte that peek_input() showed.
  virtual void take_input() = 0;
  // Input is wanted and the program has gone quiet: it has sent nothing and
  // read nothing for a whole character time. A host that may wait for its
  // input (a pipe or a terminal of the headless runner) waits here until
  // input or its end has come, and returns true; simulated time stands still
  // meanwhile. The others return false at once.
  virtual bool wait_for_input() { return false; }
  // A byte that has been sent.
  virtual void output(uint8_t byte) = 0;
  // true: the sender types as a person would (a file): it sends the next
  // byte once the program waits for it, as SCI_PACED_QUIET_CHARACTERS says,
  // so no byte is lost to an overrun or read away while output is still
  // going on (a monitor that looks for a key to stop its output). May change
  // from byte to byte. false: it sends as fast as the line allows whatever the
  // program does (a terminal at a pseudo-terminal), and a byte that comes
  // before the last was read is an overrun.
  virtual bool paced() const { return true; }
};

// A paced sender (SciHost::paced) types its next byte as a person at a
// terminal would: once the program's answer has ended and it waits for a
// key. A key that came during the answer would be read away by a monitor's
// check for an abort key, or come while the program does not listen.
// Waiting is: the program has read the byte before, has sent nothing and
// read nothing for SCI_PACED_QUIET_CHARACTERS character times, and has
// polled SCSR (seeing RDRF clear) at least once every character time all
// that while, as a loop that waits for a key does; the byte starts at such a
// poll. A program that polls less often, between the steps of a slow job (a
// block fill of EEPROM, which checks for a key after every byte), is taken
// to wait only once it has been quiet for SCI_PACED_SPARSE_CHARACTERS. A
// program that takes its input by the receive interrupt (RIE) waits once it
// has been quiet for SCI_PACED_QUIET_CHARACTERS.
constexpr uint32_t SCI_PACED_QUIET_CHARACTERS = 20;
constexpr uint32_t SCI_PACED_SPARSE_CHARACTERS = 1000;
constexpr uint8_t SCI_PACED_POLLS = 2;

// The SCI's bookkeeping. Times are on the SCI's clock (sci_now()).
struct SCI_STATE {
  uint64_t clock = 0;            // E cycles counted so far
  uint32_t seen_cycles = 0;      // current.CYCLES when the clock was last advanced
  uint64_t next_event = UINT64_MAX;
  SciHost* host = nullptr;
  uint8_t sccr2 = 0;             // SCCR2 as last written by the program
  uint8_t armed = 0;             // the SCSR flags the last SCSR read saw set
  // Transmitter
  bool tx_busy = false;          // the shifter sends a character ...
  bool tx_data = false;          // ... a byte (false: the preamble)
  uint8_t tx_shift = 0;
  uint64_t tx_end = 0;
  bool tdr_full = false;         // a byte waits in the transmit data register
  uint8_t tdr = 0;
  uint64_t tx_idle_since = 0;    // when the transmitter last went idle
  // Receiver
  uint64_t line_free = 0;        // end of the last character on the receive line
  bool rx_busy = false;          // a byte is on its way in ...
  uint8_t rx_byte = 0;
  uint64_t rx_end = 0;           // ... and arrives then
  bool rx_asking = false;        // the line may start a byte at rx_ask_at
  uint64_t rx_ask_at = 0;
  bool rx_host_waiting = false;  // the host had nothing at the last ask
  bool rx_ended = false;         // the host's input has ended
  uint64_t last_taken = 0;       // when the program last read a byte (or RE came on)
  uint8_t polls = 0;             // SCSR reads with RDRF clear while quiet (up to SCI_PACED_POLLS)
  uint64_t polling_since = 0;    // the first of the latest run of them, none a character apart
  uint64_t last_poll = 0;        // the last of them
  bool idle_armed = false;       // a character came and the line may go idle at idle_at
  uint64_t idle_at = 0;
};

extern SCI_STATE sci;
extern bool sci_active;  // switched on for this run

// Switches the SCI on with `host` (not owned), in its reset state.
void sci_attach(SciHost* host);
// Switches it off: plain bytes with WARN_SCI again.
void sci_detach();
// The SCI's part of the register reset (set_register_defaults): nothing on
// the lines, nothing queued; SCSR, SCCR2 and BAUD are set by the reset.
void sci_reset();
// Off, no host, the clock at 0: the program start-up state.
void sci_startup_state();

// The data path's reads and writes of BAUD, SCCR1, SCCR2, SCSR and SCDR while
// the SCI is on (memory/access.cpp). A read does its side effects and the
// data path then returns the register block's byte: SCDR holds the received
// byte, and a write of SCDR goes to the transmitter, not into the block. A
// write of SCSR, which is read only, is refused with WARN_WRITE_REFUSED.
void sci_read(uint8_t offset);
void sci_write(uint8_t offset, uint8_t value);

// The host has input that it did not have when it was last asked.
void sci_input_ready();

// E cycles of one character at the BAUD and SCCR1 in the register block.
uint32_t sci_character_cycles();
// The SCI's clock after the cycles counted since it was last read.
inline uint64_t sci_now();
// The SCI's clock when its next event is due (UINT64_MAX: none), and the
// cycles from now until then (0: due now).
uint64_t sci_next_event_cycle();
uint64_t sci_cycles_to_next_event();
// Whether a character is on its way out or in.
bool sci_line_busy();
// Whether the SCI could still request its interrupt without a register
// write of the program: an interrupt is enabled and a character is on its
// way, or input may still come.
bool sci_may_interrupt();

// Whether the program has read every byte its host will ever send (the
// host's input has ended, nothing is on its way in and RDRF is clear) and
// nothing has gone either way on the line for `quiet_characters` character
// times since. false while the SCI is off.
bool sci_input_done_and_quiet(uint32_t quiet_characters);

// After every executed step: the events that are due, and the interrupt
// request. Inline: one comparison while nothing is due.
inline void sci_update();

// --- inline parts ---------------------------------------------------------------
// A count that moved on by less than this (one step adds a few cycles) moved
// forward, across the 32-bit wrap or not; anything else was set back.
constexpr uint32_t SCI_LAP_WINDOW = 1u << 24;

[[gnu::noinline]] void sci_events(uint64_t now);

// The interrupt request follows the flags and their enables, also when the
// registers were changed outside the data path (a dialog, a test).
inline void sci_refresh_request() {
  const uint8_t* r = register_block();
  const uint8_t status = r[SCSR], control = r[SCCR2];
  const bool request = ((control & SCCR2_TIE) && (status & SCSR_TDRE)) ||
                       ((control & SCCR2_TCIE) && (status & SCSR_TC)) ||
                       ((control & SCCR2_RIE) && (status & (SCSR_RDRF | SCSR_OR))) ||
                       ((control & SCCR2_ILIE) && (status & SCSR_IDLE));
  interrupt_flags.SCI_serial_system = request ? 1 : 0;
}

inline uint64_t sci_now() {
  const uint32_t cycles = current.CYCLES;
  const uint32_t forward = cycles - sci.seen_cycles;
  // A count set back (the user's "reset Cycles") was set back to 0 before
  // this step: the cycles since then are the step's.
  sci.clock += forward < SCI_LAP_WINDOW ? forward : cycles;
  sci.seen_cycles = cycles;
  return sci.clock;
}

inline void sci_update() {
  const uint64_t now = sci_now();
  if (now >= sci.next_event) sci_events(now);
  sci_refresh_request();
}
