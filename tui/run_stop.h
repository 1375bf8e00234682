// Why a run stopped, and the warnings a step or a run raised: what the
// status line says once it is over.
#pragma once
#include <cstdint>
#include <string>

enum class RunStop : uint8_t {
  none,            // the run has not stopped (or there was none)
  breakpoint,      // the next instruction is on a breakpoint
  watch,           // an instruction wrote to a watched address (stop on watch Chg)
  interrupt,       // an interrupt was taken (stop on Interrupt)
  warning,         // a warning was raised (stop on Error)
  key,             // a key was pressed
  click,           // a mouse button was pressed
  swi,             // the next instruction is an SWI whose vector leads nowhere
  stop,            // STOP, and nothing can end it
  wait,            // WAI, and nothing can end it
  unknown_opcode,  // the next instruction has no opcode
};

struct StopReport {
  RunStop why = RunStop::none;
  uint16_t pc = 0;       // where the run stands: the next instruction
  uint16_t by = 0;       // the instruction that ran last (the writer of a watch, STOP or WAI)
  uint16_t address = 0;  // the watched address; the warning's access
  bool address_known = false;
  uint8_t value = 0;     // the watched address's new value; the unknown opcode
  uint16_t vector = 0;   // the interrupt's vector (normal address); the SWI's
  uint16_t target = 0;   // where the vector leads
  int warning = 0;       // the warning's code
};

// The warnings of one step or one run, the first of them kept.
struct WarningTally {
  uint64_t count = 0;
  int first_code = 0;
  int first_address = -1;  // -1: not an access to memory
  uint16_t first_pc = 0;
  // While a step or a run goes on: the warning codes that have had their
  // box in the step under way, so that the same warning raised again by one
  // instruction shows no second box.
  bool in_step = false;
  uint32_t boxed_this_step = 0;
};
extern WarningTally warning_tally;
// (The address of the instruction being executed, for the warnings it
// raises: step_start.pc.)

// A new step or run (`in_step`), or none: no warnings counted.
inline void begin_warning_tally(bool in_step = false) {
  warning_tally = WarningTally{};
  warning_tally.in_step = in_step;
}
// Counts warning `code` raised at `address` (-1: none) by the instruction at
// step_start.pc; true when it is the first of its code in this step, or raised
// outside a step.
bool tally_warning(int code, int address);

// "Breakpoint at $E00C", "Watch $0010 = $2A, written at $E012" ...
std::string stop_text(const StopReport& report);
// "Warning 2 at $B600, PC $E012": warning `code` for an access to `address`
// (-1: none) by the instruction at `pc`.
std::string warning_text(int code, int address, uint16_t pc);
// "Warning 2 at $B600, PC $E012" for the tally's first warning, "" for none.
std::string first_warning_text(const WarningTally& tally);
// What the status line shows after a run: its stop, then, when warnings were
// counted and the run did not stop on one, how many and the first of them.
std::string run_report_text(const StopReport& report, const WarningTally& tally);
// What the status line shows after a step that raised warnings: the first,
// and how many the step raised when more than one.
std::string step_warning_text(const WarningTally& tally);
