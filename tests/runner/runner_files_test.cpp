// The files of a zorbu-run session: no output is opened over an input or
// another output, whatever name it comes by; a port set's names stay in
// the working directory; a port output that cannot be written stops the
// run; outside text is escaped in every message.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "machine/port_set.h"
#include "periph/port_files.h"
#include "periph/ports.h"
#include "tests/runner/runner_support.h"
#include "tests/support/machine.h"
#include "tests/support/s_record.h"
#include "tests/support/temp_dir.h"

namespace {

// STAB $1004; INCB; BRA back: port B written every three instructions.
std::string port_writer() {
  // The branch offset $FA is -6, counted from $E006 just past the six bytes of code, so it lands
  // on $E000 and the program never ends by itself. The second record puts $E000 in the reset
  // vector at $FFFE.
  return s_record('1', 0xE000, {0xF7, 0x10, 0x04, 0x5C, 0x20, 0xFA}) + "\n" +
         s_record('1', 0xFFFE, {0xE0, 0x00}) + "\nS9030000FC\n";
}

// A port set with port B's input and output named, the rest "none".
void write_set(const char* set, const char* in_b, const char* out_b) {
  // The lengths are checked first because strcpy below copies without a bound. ASSERT macros
  // return from the function they are in, which is why this helper returns void.
  ASSERT_LE(std::strlen(in_b), static_cast<size_t>(FILE_NAME_LENGTH));
  ASSERT_LE(std::strlen(out_b), static_cast<size_t>(FILE_NAME_LENGTH));
  // The port records are global and save_port_set takes its names from them, so every record is
  // reset before port B's names are put in; otherwise names from an earlier set would be saved
  // too.
  for (PORT_INFO* p : all_port_records) {
    std::strcpy(p->input_filename, "none");
    std::strcpy(p->output_filename, "none");
  }
  std::strcpy(portb_info.input_filename, in_b);
  std::strcpy(portb_info.output_filename, out_b);
  ASSERT_TRUE(save_port_set(set));
}

// A missing file gives a marker and not an empty string, so a file that was deleted and one that
// was truncated to nothing compare differently.
std::string bytes_of(const char* name) {
  bool exists = false;
  const std::vector<uint8_t> b = TempDir::read(name, &exists);
  return exists ? std::string(b.begin(), b.end()) : "<missing>";
}

RunnerOutput run_words(const std::vector<std::string>& args, FILE* in = stdin) {
  // The pointers refer to the strings in args, which outlive the call to headless_main; argv[0] is
  // the program's name, as in a real command line.
  std::vector<const char*> argv{"zorbu-run"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  CapturedStream out, err;
  const int status = headless_main(static_cast<int>(argv.size()), argv.data(), out.file(), err.file(), in);
  return {status, out.text(), err.text()};
}

class RunnerFilesTest : public MachineTest {
 protected:
  // A new fixture is made for each test, so each has its own directory; the relative file names in
  // the tests depend on the working directory.
  TempDir dir;
};

TEST_F(RunnerFilesTest, NoOutputIsOpenedOverAFileTheRunUses) {
  const std::string program = port_writer();
  TempDir::write("prog.s19", program);
  TempDir::write("keys.txt", "M E000\r");
  TempDir::write("in.txt", "01\n02\n");
  ASSERT_EQ(symlink("prog.s19", "prog-link.s19"), 0);
  // A hard link has no path leading back to prog.s19, so comparing resolved names is not enough
  // here: only the identity of the file itself shows that both are one.
  ASSERT_EQ(link("prog.s19", "prog-hard.s19"), 0);
  write_set("out-prog.set", "none", "prog.s19");
  write_set("out-self.set", "none", "out-self.set");
  write_set("out-own-in.set", "in.txt", "in.txt");
  write_set("in-only.set", "in.txt", "none");
  // write_set leaves its names in the global port records. Resetting them means that a run has
  // only the links its own --ports option brings.
  port_defaults();

  struct Case {
    std::vector<std::string> args;
    const char* kept;     // the file that must stay as it was
    const char* message;  // what the error stream says
  };
  // The first four cases reach one file by its plain name, a longer path, a symbolic link and a
  // hard link. The last puts --trace before --ports, so the clash must be found although the set's
  // names come later in the arguments.
  const Case cases[] = {
      {{"--sci-out", "prog.s19", "prog.s19"}, "prog.s19", "the SCI output 'prog.s19' is the program 'prog.s19'"},
      {{"--sci-out", "./prog.s19", "prog.s19"}, "prog.s19", "is the program 'prog.s19'"},
      {{"--sci-out", "prog-link.s19", "prog.s19"}, "prog.s19", "is the program 'prog.s19'"},
      {{"--sci-out", "prog-hard.s19", "prog.s19"}, "prog.s19", "is the program 'prog.s19'"},
      {{"--sci-in", "keys.txt", "--sci-out", "keys.txt", "prog.s19"}, "keys.txt",
       "the SCI output 'keys.txt' is the SCI input 'keys.txt'"},
      {{"--ports", "in-only.set", "--sci-out", "in.txt", "prog.s19"}, "in.txt",
       "the SCI output 'in.txt' is port B input 'in.txt'"},
      {{"--ports", "out-prog.set", "prog.s19"}, "prog.s19", "port B output 'prog.s19' is the program 'prog.s19'"},
      {{"--ports", "out-self.set", "prog.s19"}, "out-self.set",
       "port B output 'out-self.set' is the port set 'out-self.set'"},
      {{"--ports", "out-own-in.set", "prog.s19"}, "in.txt", "port B output 'in.txt' is port B input 'in.txt'"},
      {{"--trace", "in.txt", "--ports", "in-only.set", "prog.s19"}, "in.txt", "is port B input 'in.txt'"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    // Opening a file for writing can empty it before any error is reported, so the status alone
    // proves little; the contents are compared as well.
    const std::string before = bytes_of(c.kept);
    const RunnerOutput r = run_words(c.args);
    EXPECT_EQ(r.status, RUN_USAGE);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("choose another name"), std::string::npos) << r.err;
    EXPECT_EQ(bytes_of(c.kept), before);
  }
}

TEST_F(RunnerFilesTest, TheTraceIsNotOpenedOverTheProgramReadFromStandardInput) {
  const std::string program = port_writer();
  TempDir::write("in.s19", program);
  FILE* in = std::fopen("in.s19", "rb");
  ASSERT_NE(in, nullptr);
  // The program is given as "-", so its name appears nowhere in the arguments and the clash has to
  // be found from the open stream. The cycle limit ends the run if it is not refused, as the
  // program loops for ever.
  const RunnerOutput r = run_words({"--trace", "in.s19", "--max-cycles", "100", "-"}, in);
  std::fclose(in);
  EXPECT_EQ(r.status, RUN_USAGE);
  EXPECT_NE(r.err.find("the trace file 'in.s19' is standard input"), std::string::npos) << r.err;
  EXPECT_EQ(bytes_of("in.s19"), program);
}

TEST_F(RunnerFilesTest, NamesOfASetOutsideTheWorkingDirectoryAreRefused) {
  ASSERT_EQ(mkdir("work", 0777), 0);
  TempDir::write("v.txt", "keep me\n");
  TempDir::write("work/prog.s19", port_writer());
  // From inside work, "../v.txt" names the file written one level up, a real target whose contents
  // can be checked after each run.
  ASSERT_EQ(chdir("work"), 0);
  // (A set holds names of at most FILE_NAME_LENGTH characters.)
  for (const std::string& name : {std::string("../v.txt"), std::string("/etc/passwd"), std::string("..")}) {
    SCOPED_TRACE(name);
    write_set("evil.set", "none", name.c_str());
    port_defaults();
    const RunnerOutput r = run_words({"--json", "--ports", "evil.set", "--max-cycles", "300", "prog.s19"});
    // The run goes on without the link, and says so.
    EXPECT_EQ(r.status, RUN_LIMIT);
    const std::string said = "port B output '" + name + "' of the set is refused";
    EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
    // The name holds no character that JSON must escape, so the same text can be looked for in the
    // error stream and in the first entry of the notes.
    EXPECT_NE(r.out.find(",\"notes\":[\"" + said), std::string::npos) << r.out;
    EXPECT_EQ(bytes_of("../v.txt"), "keep me\n");
  }
  // The working directory belongs to the whole process, so it is put back before the fixture is
  // torn down.
  ASSERT_EQ(chdir(".."), 0);
}

TEST_F(RunnerFilesTest, ALinkOfTheSetThatCannotBeOpenedIsSaid) {
  TempDir::write("prog.s19", port_writer());
  // A plain open of a FIFO for reading waits until a writer comes, and none does here, so the test
  // would hang if the runner opened it that way.
  ASSERT_EQ(mkfifo("fifo", 0666), 0);
  ASSERT_EQ(mkdir("adir", 0777), 0);
  const struct {
    const char* input;
    const char* reason;
  } cases[] = {
      {"missing.txt", "cannot open port B input 'missing.txt': cannot open: No such file or directory"},
      {"fifo", "cannot open port B input 'fifo': not a regular file (it is a FIFO)"},
      {"adir", "cannot open port B input 'adir': not a regular file (it is a directory)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    write_set("ports.set", c.input, "none");
    port_defaults();
    const RunnerOutput r = run_words({"--ports", "ports.set", "--max-cycles", "300", "prog.s19"});
    EXPECT_EQ(r.status, RUN_LIMIT);
    // The whole stream is compared, so the failed link must be reported once and nothing else
    // said, while the run still goes on to its cycle limit.
    EXPECT_EQ(r.err, std::string("zorbu-run: ") + c.reason + "\n");
  }
  // A FIFO as the set itself is refused at once, unread.
  const RunnerOutput r = run_words({"--ports", "fifo", "prog.s19"});
  EXPECT_EQ(r.status, RUN_USAGE);
  EXPECT_EQ(r.err, "zorbu-run: cannot open port set 'fifo': not a regular file (it is a FIFO)\n");
}

TEST_F(RunnerFilesTest, APortOutputThatCannotBeWrittenStopsTheRun) {
  TempDir::write("prog.s19", port_writer());
  // A set names files of the working directory: a link there to the device.
  ASSERT_EQ(symlink("/dev/full", "full"), 0);
  write_set("full.set", "none", "full");
  port_defaults();
  for (const bool json : {false, true}) {
    SCOPED_TRACE(json);
    std::vector<std::string> args{"--ports", "full.set", "--max-cycles", "10000000", "prog.s19"};
    if (json) args.insert(args.begin(), "--json");
    const RunnerOutput r = run_words(args);
    EXPECT_EQ(r.status, RUN_USAGE);
    const std::string message = "cannot write port B output 'full': No space left on device";
    // The program writes port B again on each pass of its loop, so a run that went on after the
    // failure could repeat the message many times.
    EXPECT_EQ(r.err, "zorbu-run: " + message + "\n") << "said once";
    if (json) {
      // Searching backwards from position 0 can match only at the start, so this tests that the
      // JSON begins with these fields.
      EXPECT_EQ(r.out.rfind("{\"stop\":\"output-failed\",\"status\":2,", 0), 0u) << r.out;
      EXPECT_NE(r.out.find("\"message\":\"" + message + "\""), std::string::npos) << r.out;
    } else {
      EXPECT_EQ(value_of(r.out, "stop"), "output-failed");
      // Stopped at the failure, far short of the cycle limit.
      EXPECT_LT(std::stoull(value_of(r.out, "cycles")), 1000000u);
    }
  }
}

TEST_F(RunnerFilesTest, ControlCharactersOfOutsideTextAreEscaped) {
  // ESC ]2; up to the BEL is the terminal sequence that sets a window title, so printing this name
  // raw would act on the user's terminal.
  const std::string title = "\x1b]2;PWNR\a.s19";
  const std::string escaped = "\\x1b]2;PWNR\\x07.s19";
  // A missing program, and one whose bad records are named by its label.
  RunnerOutput r = run_words({title});
  EXPECT_EQ(r.status, RUN_USAGE);
  EXPECT_NE(r.err.find(escaped), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
  // The first record's bytes, $13 and sixteen times $FF, sum to a low byte of $03, so its checksum
  // should be $FC and the $00 given is reported. The good records after it let the program load.
  TempDir::write(title.c_str(), "S1130000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00\n" + port_writer());
  r = run_words({"--max-cycles", "10", title});
  EXPECT_NE(r.err.find("program '" + escaped + "': line 1: bad checksum"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
  EXPECT_EQ(r.err.find('\a'), std::string::npos);
}

}  // namespace
