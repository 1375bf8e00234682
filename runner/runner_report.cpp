/*
 * Writes the end of a run from two sources: the figures in the RunResult, and the registers and
 * memory read directly from the emulator's globals, which must still hold the run's final state
 * when the report is made. The JSON object is put together piece by piece on the stream and
 * returns before the key=value form begins. Free text in it passes through put_json_string, also
 * for a run that failed before it had a state to show.
 */
#include "runner/runner_report.h"

#include <algorithm>

#include "core/cpu.h"
#include "memory/memory.h"

namespace {

void put_json_string(FILE* out, const char* text) {
  std::fputc('"', out);
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
    if (*c == '"' || *c == '\\') {
      std::fputc('\\', out);
      std::fputc(*c, out);
    } else if (*c < 0x20) {
      std::fprintf(out, "\\u%04x", *c);
    } else {
      std::fputc(*c, out);
    }
  }
  std::fputc('"', out);
}

}  // namespace

void print_final_state(const RunOptions& o, const RunResult& r, FILE* out, const std::string& failure,
                       const std::vector<std::string>& notes) {
  const unsigned a = current.ACCA.all, b = current.ACCB.all;
  // A is the high byte: A=$12 and B=$34 give D=$1234.
  const unsigned d = a << 8 | b;
  if (o.json) {
    // The object stays open here: what follows brings its own leading comma, and the brace comes
    // last. A failure overrides the status that the stop reason would give.
    std::fprintf(out, "{\"stop\":\"%s\",\"status\":%d,\"PC\":%u,\"A\":%u,\"B\":%u,\"D\":%u,\"X\":%u,\"Y\":%u,"
                      "\"SP\":%u,\"CCR\":%u,\"cycles\":%llu,\"us\":%llu,\"instructions\":%llu,\"warnings\":%llu",
                 stop_reason_name(r.reason), failure.empty() ? exit_status(r.reason) : RUN_USAGE, current.PC, a, b,
                 d, current.INX, current.INY, current.SP, current.CCR.all, static_cast<unsigned long long>(r.cycles),
                 static_cast<unsigned long long>(r.us), static_cast<unsigned long long>(r.instructions),
                 static_cast<unsigned long long>(r.warnings));
    // Of several programs (a monitor, then a user program), the last.
    std::fputs(",\"program\":", out);
    put_json_string(out, o.programs.empty() ? "" : o.programs.back().c_str());
    std::fputs(",\"dumps\":[", out);
    for (size_t i = 0; i < o.dumps.size(); ++i) {
      const DumpRange& range = o.dumps[i];
      std::fprintf(out, "%s{\"address\":%u,\"length\":%u,\"bytes\":[", i ? "," : "", range.address, range.length);
      // The cast wraps the address: 4 bytes from $FFFE are those at $FFFE, $FFFF, $0000 and $0001.
      // The counter is 32 bits wide because a length of 65536 is out of reach for a 16-bit one.
      for (uint32_t k = 0; k < range.length; ++k)
        std::fprintf(out, "%s%u", k ? "," : "", emul_ptr[static_cast<uint16_t>(range.address + k)]);
      std::fputs("]}", out);
    }
    std::fputc(']', out);
    // Present whenever a profile was asked for, as an empty array if no stretch ran; "message" and
    // "notes" are left out when empty.
    if (o.profile) {
      std::fputs(",\"profile\":[", out);
      for (size_t i = 0; i < r.profile.size(); ++i) {
        std::fputs(i ? ",{\"name\":" : "{\"name\":", out);
        put_json_string(out, r.profile[i].name.c_str());
        std::fprintf(out, ",\"instructions\":%llu,\"cycles\":%llu}",
                     static_cast<unsigned long long>(r.profile[i].instructions),
                     static_cast<unsigned long long>(r.profile[i].cycles));
      }
      std::fputc(']', out);
    }
    if (!failure.empty()) {
      std::fputs(",\"message\":", out);
      put_json_string(out, failure.c_str());
    }
    if (!notes.empty()) {
      std::fputs(",\"notes\":[", out);
      for (size_t i = 0; i < notes.size(); ++i) {
        if (i) std::fputc(',', out);
        put_json_string(out, notes[i].c_str());
      }
      std::fputc(']', out);
    }
    std::fputs("}\n", out);
    return;
  }
  std::fprintf(out, "PC=$%04X\nA=$%02X\nB=$%02X\nD=$%04X\nX=$%04X\nY=$%04X\nSP=$%04X\nCCR=$%02X\n", current.PC, a,
               b, d, current.INX, current.INY, current.SP, current.CCR.all);
  // The run's figures in full, not the register window's 32-bit view.
  std::fprintf(out, "cycles=%llu\nus=%llu\ninstructions=%llu\nwarnings=%llu\nstop=%s\n",
               static_cast<unsigned long long>(r.cycles), static_cast<unsigned long long>(r.us),
               static_cast<unsigned long long>(r.instructions), static_cast<unsigned long long>(r.warnings),
               stop_reason_name(r.reason));
  for (const DumpRange& range : o.dumps) {
    // Rows of 16 bytes, the last one shorter: a length of 20 gives rows of 16 and 4. Rows start at
    // the range's own address, not at a multiple of 16, and may wrap past $FFFF midway.
    for (uint32_t k = 0; k < range.length; k += 16) {
      const uint16_t start = static_cast<uint16_t>(range.address + k);
      std::fprintf(out, "mem[$%04X]=", start);
      const uint32_t n = std::min<uint32_t>(16, range.length - k);
      for (uint32_t j = 0; j < n; ++j)
        std::fprintf(out, j ? " %02X" : "%02X", emul_ptr[static_cast<uint16_t>(start + j)]);
      std::fputc('\n', out);
    }
  }
}

void print_failure_json(int status, const std::string& message, FILE* out) {
  std::fprintf(out, "{\"stop\":\"error\",\"status\":%d,\"message\":", status);
  put_json_string(out, message.c_str());
  std::fputs("}\n", out);
}
