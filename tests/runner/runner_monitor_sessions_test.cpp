// Whole sessions of the BUFFALO monitor typed from a script, through
// --sci-in from a file and from a pipe: every command's echo and answer
// complete, no key lost to the monitor's check for an abort key, and
// --stop-on-sci-idle ending each run with status 0. The monitor image is
// read from ../shared/realprogs next to the source tree, not kept here.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/runner/runner_support.h"
#include "tests/support/machine.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string buffalo = std::string(ZORBU_SOURCE_DIR) + "/../shared/realprogs/buffalo34/buf34.s19";

// What the user types, and everything the monitor sends back until it waits
// for the next line: the echo first. Line ends as "\n" (BUFFALO sends CR LF
// and a NUL of padding after each line end; the NULs are dropped).
struct Exchange {
  const char* typed;
  std::string shown;
};

struct Session {
  const char* name;
  std::vector<Exchange> exchanges;
};

const std::string banner = "\nBUFFALO 3.4 (ext) - Bit User Fast Friendly Aid to Logical Operation\n>";
const std::string sp16(16, ' ');

// A line of MD: the address, 16 bytes each followed by a space, then the
// 16 characters (a space for each byte that is not printable).
const Session sessions[] = {
    {"block fill, memory dump and memory modify",
     {
         {"BF 0100 01FF AA\r", "BF 0100 01FF AA\n\n>"},
         {"MD 0100 011F\r",
          "MD 0100 011F\n\n"
          "0100 AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA " + sp16 + "\n"
          "0110 AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA " + sp16 + "\n>"},
         // MM opens $0120; a space closes it and opens the next on the same
         // line, CR closes and quits.
         {"MM 0120\r", "MM 0120\n\n0120 AA "},
         {"11 22 33\r", "11 AA 22 AA 33\n\n>"},
         {"MD 0120 012F\r",
          "MD 0120 012F\n\n"
          "0120 11 22 33 AA AA AA AA AA AA AA AA AA AA AA AA AA  \"3             \n>"},
     }},
    {"line assembler, go to an SWI, registers",
     {
         {"BF 0130 013F 01\r", "BF 0130 013F 01\n\n>"},
         // Each line shows the instruction there (NOP) and takes a new one,
         // answering with its bytes; "." quits.
         {"ASM 0130\r", "ASM 0130\n\n0130 NOP             >"},
         {"LDAA #5A\r", "LDAA #5A\n     86 5A \n0132 NOP             >"},
         {"STAA 0140\r", "STAA 0140\n     B7 01 40 \n0135 NOP             >"},
         {"SWI\r", "SWI\n     3F \n0136 NOP             >"},
         {".", ".\n>"},
         // The SWI returns to the monitor, which shows the registers there.
         {"G 0130\r", "G 0130\n\nP-0135 Y-0000 X-0000 A-5A B-00 C-D0 S-0041 \n>"},
         {"MD 0140 0140\r",
          "MD 0140 0140\n\n0140 5A 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 Z               \n>"},
         // RM shows them all, then offers P for a change; CR leaves it.
         {"RM\r", "RM\nP-0135 Y-0000 X-0000 A-5A B-00 C-D0 S-0041 \nP-0135 "},
         {"\r", "\n\n>"},
     }},
    {"register modify and the help screen",
     {
         {"RM X\r", "RM X\nP-0000 Y-0000 X-0000 A-00 B-00 C-D0 S-0041 \nX-0000 "},
         {"1234\r", "1234\n\n>"},
         {"RM\r", "RM\nP-0000 Y-0000 X-1234 A-00 B-00 C-D0 S-0041 \nP-0000 "},
         {"\r", "\n\n>"},
         {"?\r",
          "?\n\n"
          "ASM [<addr>]  Line asm/disasm\n"
          "  [/,=]  Same addr,       [^,-]  Prev addr,       [+,CTLJ] Next addr\n"
          "  [CR]  Next opcode,                              [CTLA,.]  Quit\n"
          "BF <addr1> <addr2> [<data>]  Block fill memory\n"
          "BR [-][<addr>] Set up bkpt table\n"
          "BULK  Erase EEPROM,                 BULKALL  Erase EEPROM and CONFIG\n"
          "CALL [<addr>] Call subroutine\n"
          "GO [<addr>] Execute code at addr,        PROCEED  Continue execution\n"
          "EEMOD [<addr> [<addr>]] Modify EEPROM range\n"
          "LOAD, VERIFY [T] <host dwnld command>  Load or verify S-records\n"
          "MD [<addr1> [<addr2>]]  Memory dump\n"
          "MM [<addr>] or [<addr>]/  Memory Modify\n"
          "  [/,=]  Same addr,  [^,-,CTLH] Prev addr,  [+,CTLJ,SPACE] Next addr\n"
          "  <addr>O Compute offset,                   [CR]  Quit\n"
          "MOVE <s1> <s2> [<d>]  Block move\n"
          "OFFSET [-]<arg>  Offset for download\n"
          "RM [P,Y,X,A,B,C,S]  Register modify\n"
          "STOPAT <addr>  Trace until addr\n"
          "T [<n>]  Trace n instructions\n"
          "TM  Transparent mode (CTLA = exit, CTLB = send brk)\n"
          "[CTLW]  Wait,          [CTLX,DEL] Abort         [CR] Repeat last cmd\n"
          "\n>"},
     }},
    {"a slow block fill of EEPROM, which checks for a key after every byte",
     {
         {"BF B600 B61F 00\r", "BF B600 B61F 00\n\n>"},
         {"MD B600 B60F\r", "MD B600 B60F\n\n"
                            "B600 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 " + sp16 + "\n>"},
     }},
};

// The keys of a session: the CR with which the monitor picks its port, then
// the lines.
std::string keys_of(const Session& s) {
  std::string keys = "\r";
  for (const Exchange& e : s.exchanges) keys += e.typed;
  return keys;
}

std::string transcript_of(const Session& s) {
  std::string text = banner;
  for (const Exchange& e : s.exchanges) text += e.shown;
  return text;
}

// The monitor's bytes without its padding, CR LF as "\n".
std::string readable(const std::vector<uint8_t>& bytes) {
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == 0) continue;
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text.push_back(static_cast<char>(bytes[i]));
  }
  return text;
}

enum class Source { file, named_pipe, pipe };

class MonitorSessionTest : public MachineTest, public testing::WithParamInterface<Source> {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    if (access(buffalo.c_str(), R_OK) != 0)
      GTEST_SKIP() << "the BUFFALO 3.4 image is not at " << buffalo << " (the shared test material)";
  }

  // Runs the monitor with the session's keys from a file, a named pipe
  // whose writer is done before the run opens it, or standard input as a
  // pipe that a script writes line by line while the run goes on. The
  // monitor's answer, and the report.
  static RunnerOutput run(const Session& s, Source source, std::string& answer) {
    TempDir dir;
    const std::string keys = keys_of(s);
    std::thread writer;
    int held = -1, saved_stdin = -1;
    const char* from = "keys";
    if (source == Source::file) {
      TempDir::write("keys", keys);
    } else if (source == Source::named_pipe) {
      EXPECT_EQ(mkfifo("keys", 0600), 0);
      // A reader held open keeps the written keys in the pipe.
      held = open("keys", O_RDONLY | O_NONBLOCK);
      const int w = open("keys", O_WRONLY | O_NONBLOCK);
      EXPECT_EQ(write(w, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
      close(w);
    } else {
      int ends[2];
      EXPECT_EQ(pipe(ends), 0);
      saved_stdin = dup(STDIN_FILENO);
      dup2(ends[0], STDIN_FILENO);
      close(ends[0]);
      from = "-";
      writer = std::thread([w = ends[1], &s] {
        bool ok = write(w, "\r", 1) == 1;
        for (const Exchange& e : s.exchanges)
          ok = ok && write(w, e.typed, std::strlen(e.typed)) == static_cast<ssize_t>(std::strlen(e.typed));
        EXPECT_TRUE(ok);
        close(w);
      });
    }
    const RunnerOutput r = run_runner({"--sci-in", from, "--sci-out", "answer", "--stop-on-sci-idle", buffalo});
    if (writer.joinable()) writer.join();
    if (held >= 0) close(held);
    if (saved_stdin >= 0) {
      dup2(saved_stdin, STDIN_FILENO);
      close(saved_stdin);
    }
    answer = readable(TempDir::read("answer"));
    return r;
  }
};

TEST_P(MonitorSessionTest, EveryCommandIsEchoedAndAnsweredInFull) {
  for (const Session& s : sessions) {
    SCOPED_TRACE(s.name);
    std::string answer;
    const RunnerOutput r = run(s, GetParam(), answer);
    EXPECT_EQ(answer, transcript_of(s));
    EXPECT_EQ(r.status, 0) << r.err.substr(0, 400);
    EXPECT_EQ(value_of(r.out, "stop"), "sci-idle");
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, MonitorSessionTest,
                         testing::Values(Source::file, Source::named_pipe, Source::pipe),
                         [](const testing::TestParamInfo<Source>& p) {
                           return p.param == Source::file ? "File" : p.param == Source::pipe ? "Pipe" : "NamedPipe";
                         });

}  // namespace
