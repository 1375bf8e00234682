// The session's files: reading without waiting, the bounded line reader,
// outputs against the files in use, and names made safe for messages.
#include "base/session_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "machine/mark_lists.h"
#include "machine/session_output.h"
#include "memory/memory.h"
#include "tests/support/machine.h"
#include "tests/support/temp_dir.h"

namespace {

// Checks the file layer a session uses for its inputs and outputs, working on real files, links,
// FIFOs and devices. Reads must refuse what is not a regular file without blocking, and must
// respect their size and line limits. Files in use are remembered in state shared by the whole
// process, and an output is matched against that state before it is written. Error texts are
// compared word for word, since the user sees them, and the last tests cover how names are escaped
// and shortened for such texts.
class SessionFilesTest : public MachineTest {
 protected:
  // The remembered files live outside the fixture, so without this a later test could clash with
  // names left by an earlier one.
  void TearDown() override { forget_all_session_files(); }
  TempDir dir;
};

TEST_F(SessionFilesTest, OnlyRegularFilesAreReadAndNothingWaits) {
  TempDir::write("plain.txt", "abc");
  ASSERT_EQ(mkfifo("fifo", 0666), 0);  // nobody writes it: an open that waits would hang here
  ASSERT_EQ(mkdir("adir", 0777), 0);
  const struct {
    const char* path;
    const char* error;  // "" when it reads
  } cases[] = {
      {"plain.txt", ""},
      {"fifo", "not a regular file (it is a FIFO)"},
      {"adir", "not a regular file (it is a directory)"},
      {"/dev/zero", "not a regular file (it is a device)"},
      {"missing", "cannot open: No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string bytes, error;
    // The empty error string doubles as the expected success, so one column drives all three
    // checks.
    EXPECT_EQ(read_regular_file(c.path, 100, bytes, error), *c.error == '\0');
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(bytes, *c.error ? "" : "abc");
  }
  std::string bytes, error;
  // The file holds 3 bytes, so a limit of 2 must refuse it whole rather than return a cut-off
  // "ab".
  EXPECT_FALSE(read_regular_file("plain.txt", 2, bytes, error));
  EXPECT_EQ(error, "too large (over 2 bytes)");
}

TEST_F(SessionFilesTest, TheLineReaderKeepsItsBoundsOnAnEndlessLine) {
  TempDir::write("lines.txt", "short\n" + std::string(5000, 'x') + "\nlast");
  std::FILE* f = std::fopen("lines.txt", "r");
  ASSERT_NE(f, nullptr);
  std::string line;
  ASSERT_TRUE(read_bounded_line(f, line, 10));
  EXPECT_EQ(line, "short");
  // Keeps 10 of the 5000 characters and skips at most 100, so at least 4890 are still unread and
  // the next call starts inside the same line.
  ASSERT_TRUE(read_bounded_line(f, line, 10, 100));
  EXPECT_EQ(line, std::string(10, 'x'));
  // At most 100 more were passed over: the rest of the line comes as lines.
  ASSERT_TRUE(read_bounded_line(f, line, 10, 100000));
  EXPECT_EQ(line, std::string(10, 'x'));
  ASSERT_TRUE(read_bounded_line(f, line, 10));
  // The last line has no newline and still counts as a line; only the call after it reports the
  // end.
  EXPECT_EQ(line, "last");
  EXPECT_FALSE(read_bounded_line(f, line, 10));
  std::fclose(f);
}

TEST_F(SessionFilesTest, AnOutputIsTheSameFileByAnyName) {
  TempDir::write("in.txt", "input\n");
  ASSERT_EQ(symlink("in.txt", "soft"), 0);
  // A hard link has no path leading back to in.txt, so comparing names or resolving links could
  // not find this clash.
  ASSERT_EQ(link("in.txt", "hard"), 0);
  remember_session_path("in.txt", "the program 'in.txt'");
  for (const char* name : {"in.txt", "./in.txt", "soft", "hard"}) {
    SCOPED_TRACE(name);
    const SessionFile* clash = session_clash(name);
    ASSERT_NE(clash, nullptr);
    EXPECT_EQ(clash->what, "the program 'in.txt'");
    std::string error;
    EXPECT_FALSE(write_session_output(name, "the code listing", "x", 1, &error));
    EXPECT_EQ(error, std::string("the code listing '") + name + "' is the program 'in.txt'; choose another name");
    // Unchanged contents show that the refusal comes before the output is opened, which would have
    // emptied the input.
    EXPECT_EQ(TempDir::read("in.txt"), std::vector<uint8_t>({'i', 'n', 'p', 'u', 't', '\n'}));
  }
  EXPECT_EQ(session_clash("new.txt"), nullptr);
  EXPECT_EQ(session_clash("/dev/null"), nullptr) << "a character device is shared";
  // A link's own files are forgotten with it.
  const int owner = 0;
  TempDir::write("other.txt", "");
  remember_session_path("other.txt", "port A input 'other.txt'", &owner);
  EXPECT_NE(session_clash("other.txt"), nullptr);
  EXPECT_EQ(session_clash("other.txt", &owner), nullptr) << "the link being reopened";
  forget_session_files(&owner);
  EXPECT_EQ(session_clash("other.txt"), nullptr);
  // Remembered without an owner, so forgetting the link's files leaves it in place.
  EXPECT_NE(session_clash("in.txt"), nullptr);
}

TEST_F(SessionFilesTest, FailedWritesAndOpensSayWhichAndWhy) {
  ASSERT_EQ(mkfifo("fifo", 0666), 0);
  // The cases fail at different points: /dev/full opens and fails on writing, while a FIFO with no
  // reader gives this error only when opened without blocking.
  const struct {
    const char* path;
    const char* error;
  } cases[] = {
      {"/dev/full", "cannot write the watch list '/dev/full': No space left on device"},
      {"fifo", "cannot open the watch list 'fifo': No such device or address"},  // nobody reads it
      {"nodir/x", "cannot open the watch list 'nodir/x': No such file or directory"},
  };
  uint8_t* const map = reinterpret_cast<uint8_t*>(map_ptr);
  // Sets the mark that the last check looks for, keeping the byte's other bits.
  map[0x1234] = static_cast<uint8_t>(map[0x1234] | MAP_WATCHPOINT);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string error;
    EXPECT_FALSE(save_mark_file(c.path, MAP_WATCHPOINT, &error));
    EXPECT_EQ(error, c.error);
  }
  // Loading a list from a FIFO or an endless device is refused at once.
  for (const char* path : {"fifo", "/dev/zero"}) {
    std::string error;
    EXPECT_FALSE(load_mark_file(path, MAP_WATCHPOINT, &error));
    EXPECT_EQ(error.rfind("not a regular file", 0), 0u) << error;
  }
  EXPECT_TRUE(map[0x1234] & MAP_WATCHPOINT) << "the marks stay";
}

TEST_F(SessionFilesTest, ControlCharactersAreEscaped) {
  // Some inputs are split into two literals because a hex escape takes every hex digit after it:
  // "\x9b2J" would swallow the 2. A backslash is doubled so that it can't be mistaken for an
  // escape.
  const struct {
    std::string text, shown;
  } cases[] = {
      {"plain name.s19", "plain name.s19"},
      {"\x1b]2;PWNR\a.s19", "\\x1b]2;PWNR\\x07.s19"},
      {"a\nb\tc\rd\\e\x7f", "a\\nb\\tc\\rd\\\\e\\x7f"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},              // UTF-8 stays
      {"\xc2\x9b" "2J", "\\xc2\\x9b2J"},           // C1 CSI as UTF-8
      {"\x9b" "2J \xff", "\\x9b2J \\xff"},          // a lone byte, no UTF-8
      {"cut \xe2\x82", "cut \\xe2\\x82"},           // a sequence cut short
  };
  for (const auto& c : cases) EXPECT_EQ(escape_controls(c.text), c.shown) << c.shown;
}

TEST_F(SessionFilesTest, ALongNameLosesItsMiddleAndTheReasonStays) {
  const std::string name(250, 'n');
  const std::string message = "cannot open '" + name + "': No such file or directory";
  // The message is 291 characters: 13 before the name, 250 of name and 28 after. A limit of 58
  // leaves 17 for the name, dots included.
  const std::string shown = shorten_quoted(message, 58);
  EXPECT_EQ(shown.size(), 58u);
  EXPECT_EQ(shown.rfind("cannot open 'nnn", 0), 0u) << shown;
  EXPECT_NE(shown.find("n...n"), std::string::npos) << shown;
  EXPECT_EQ(shown.substr(shown.size() - 28), "': No such file or directory") << shown;
  EXPECT_EQ(shorten_quoted("short 'x': why", 58), "short 'x': why");
  // With no quoted part to shorten, the text is simply cut at the limit.
  EXPECT_EQ(shorten_quoted("no quote here at all", 8), "no quote");
}

}  // namespace
