/*
 * Counts the warnings of a step or a run and words its outcome for the status line. tally_warning
 * fills the shared warning_tally as warnings are raised, and the text functions read the report
 * and tally passed to them. begin_warning_tally has to clear the tally before the next step or
 * run, or the old first warning stays in it.
 */
#include "tui/run_stop.h"

#include <cstdio>

#include "core/step.h"
#include "machine/symbols.h"
#include "periph/interrupts.h"

WarningTally warning_tally;

namespace {

std::string format(const char* f, auto... args) {
  // Longer results are cut at 127 characters. A long symbol name can therefore shorten the watch
  // text, while the breakpoint text appends its name outside this buffer.
  char text[128];
  std::snprintf(text, sizeof text, f, args...);
  return text;
}

// "2 at $B600, PC $E012": a warning's code, its access and its instruction.
std::string warning_brief(int code, int address, uint16_t pc) {
  if (address < 0) return format("%d, PC $%04X", code, pc);
  return format("%d at $%04X, PC $%04X", code, address, pc);
}

// "$E000", or "$E000 (delay)" when the program names the address.
std::string named(uint16_t address) {
  std::string text = format("$%04X", address);
  if (const Symbol* s = program_symbols.at(address)) text += " (" + s->name + ")";
  return text;
}


}  // namespace

std::string warning_text(int code, int address, uint16_t pc) {
  return "Warning " + warning_brief(code, address, pc);
}

bool tally_warning(int code, int address) {
  WarningTally& t = warning_tally;
  // Every warning is counted, even a repeat that returns false; only the first sets the code,
  // address and PC.
  if (t.count++ == 0) {
    t.first_code = code;
    t.first_address = address;
    t.first_pc = step_start.pc;
  }
  // Code 2 gives mask 4, so its second raise in one step returns false. A code outside 0 to 31
  // gets no bit and returns true each time.
  const uint32_t bit = code >= 0 && code < 32 ? 1u << code : 0;
  if (!t.in_step) return true;
  const bool first = (t.boxed_this_step & bit) == 0;
  t.boxed_this_step |= bit;
  return first;
}

std::string stop_text(const StopReport& r) {
  switch (r.why) {
    case RunStop::none: return "";
    case RunStop::breakpoint: return "Breakpoint at " + named(r.pc);
    case RunStop::watch:
      return format("Watch %s = $%02X, written at $%04X", named(r.address).c_str(), r.value, r.by);
    case RunStop::interrupt:
      return format("Interrupt %s: vector $%04X to $%04X", interrupt_source_name(r.vector), r.vector, r.target);
    // Address 0 is a real location, so address_known decides whether -1 is passed and the "at"
    // part left out.
    case RunStop::warning: return warning_text(r.warning, r.address_known ? r.address : -1, r.by);
    case RunStop::key: return format("Stopped by a key at $%04X", r.pc);
    case RunStop::click: return format("Stopped by a mouse click at $%04X", r.pc);
    case RunStop::swi: return format("SWI at $%04X: its vector $%04X leads to no code", r.pc, r.vector);
    case RunStop::stop: return format("STOP at $%04X: nothing in a run can end it", r.by);
    case RunStop::wait: return format("WAI at $%04X: no interrupt is enabled to end it", r.by);
    case RunStop::unknown_opcode: return format("Unknown opcode $%02X at $%04X", r.value, r.pc);
  }
  return "";
}

std::string first_warning_text(const WarningTally& t) {
  if (t.count == 0) return "";
  return warning_text(t.first_code, t.first_address, t.first_pc);
}

std::string run_report_text(const StopReport& report, const WarningTally& tally) {
  std::string text = stop_text(report);
  // A stop on a warning already names one, so the tally is not added.
  if (report.why == RunStop::warning || tally.count == 0) return text;
  std::string suffix = tally.count == 1
                           ? std::string("1 warning, ")
                           : format("%llu warnings, first ", static_cast<unsigned long long>(tally.count));
  suffix += warning_brief(tally.first_code, tally.first_address, tally.first_pc);
  // Three warnings after a key stop give "Stopped by a key at $E014; 3 warnings, first 2 at $B600,
  // PC $E012".
  return text.empty() ? suffix : text + "; " + suffix;
}

std::string step_warning_text(const WarningTally& t) {
  std::string text = first_warning_text(t);
  if (t.count > 1) text += format(" (%llu warnings in this step)", static_cast<unsigned long long>(t.count));
  return text;
}
