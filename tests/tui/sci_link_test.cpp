// The serial line of the interactive program: files read as the line asks
// and written out at each poll, the pseudo-terminal both ways, the status
// line's note, the options zorbu refuses, and the console's poll hook.
#include "machine/sci_link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/cpu.h"
#include "memory/memory.h"
#include "periph/sci.h"
#include "machine/s19_loader.h"
#include "tests/runner/runner_support.h"
#include "tests/support/temp_dir.h"
#include "tests/tui/ui_fixture.h"
#include "machine/colors.h"
#include "tui/main_screen.h"

namespace {

using S = ScriptedBackend;

class SciLinkTest : public UiTest {
 protected:
  void TearDown() override {
    std::string ignored;
    sci_link_close(ignored);
    set_status_note("");
    console_set_poll_hook(nullptr);
    UiTest::TearDown();
  }
  static void load_monitor() {
    ASSERT_TRUE(read_s19_file(runner_program("monitor.s19").c_str()));
    current.PC = 0xE000;
  }
  static void steps(int n) {
    for (int i = 0; i < n; ++i) {
      dispatch.instruct_flag = EXECUTE;
      dispatch.instruct_mem = current.PC;
      call_instruction();
    }
  }
  static std::string read_file(const char* name) {
    bool exists = false;
    const std::vector<uint8_t> b = TempDir::read(name, &exists);
    return exists ? std::string(b.begin(), b.end()) : "<missing>";
  }
};

TEST_F(SciLinkTest, FilesAreReadAsTheLineAsksAndWrittenOutAtEachPoll) {
  TempDir dir;
  TempDir::write("keys.txt", "M E000\r");
  SciLinkOptions o;
  o.in = "keys.txt";
  o.out = "answers.txt";
  std::string error;
  ASSERT_TRUE(sci_link_open(o, SciLinkMode::interactive, nullptr, error)) << error;
  EXPECT_TRUE(sci_active);
  EXPECT_EQ(sci_link_description(), "SCI: in keys.txt, out answers.txt");
  load_monitor();
  while (current.CYCLES < 1000000) steps(100);  // each key 20 quiet characters after the echo before it
  sci_link_poll();
  EXPECT_EQ(read_file("answers.txt"), "ZMON 1.0\r\n> M E000\r\nE000: 8E 00 FF CE 10 00 86 30\r\n> ");
  EXPECT_TRUE(sci_link_close(error)) << error;
  EXPECT_FALSE(sci_active);
  EXPECT_EQ(sci_link_description(), "");
}

// Reads what the pseudo-terminal's far end has been sent until `want` is
// there, stepping the machine and polling the link meanwhile.
std::string collect(int far_end, const std::string& want) {
  std::string got;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (got.find(want) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    for (int i = 0; i < 2000; ++i) {
      dispatch.instruct_flag = EXECUTE;
      dispatch.instruct_mem = current.PC;
      call_instruction();
    }
    sci_link_poll();
    struct pollfd p = {far_end, POLLIN, 0};
    if (poll(&p, 1, 1) > 0) {
      char buf[256];
      const ssize_t n = read(far_end, buf, sizeof buf);
      if (n > 0) got.append(buf, static_cast<size_t>(n));
    }
  }
  return got;
}

TEST_F(SciLinkTest, PseudoTerminalCarriesTheMonitorBothWays) {
  SciLinkOptions o;
  o.pty = true;
  std::string error;
  ASSERT_TRUE(sci_link_open(o, SciLinkMode::interactive, nullptr, error)) << error;
  const std::string name = sci_link_pty_name();
  ASSERT_EQ(name.rfind("/dev/pts/", 0), 0u) << name;
  EXPECT_EQ(sci_link_description(), "SCI: " + name);

  // The terminal program's end, raw as a terminal program makes it.
  const int far_end = open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(far_end, 0);
  struct termios modes;
  ASSERT_EQ(tcgetattr(far_end, &modes), 0);
  cfmakeraw(&modes);
  ASSERT_EQ(tcsetattr(far_end, TCSANOW, &modes), 0);

  load_monitor();
  EXPECT_EQ(collect(far_end, "> "), "ZMON 1.0\r\n> ");
  ASSERT_EQ(write(far_end, "M E000\r", 7), 7);
  EXPECT_EQ(collect(far_end, "30\r\n> "), "M E000\r\nE000: 8E 00 FF CE 10 00 86 30\r\n> ");
  EXPECT_EQ(emul_ptr[0x102E] & 0x08, 0) << "the monitor kept up: no overrun";
  close(far_end);
  EXPECT_TRUE(sci_link_close(error));
}

// Opens the terminal program's end as terminal programs do: raw modes set
// with TCSAFLUSH, which drops the input not read yet.
int attach(const std::string& name) {
  const int far_end = open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  EXPECT_GE(far_end, 0);
  struct termios modes;
  EXPECT_EQ(tcgetattr(far_end, &modes), 0);
  cfmakeraw(&modes);
  EXPECT_EQ(tcsetattr(far_end, TCSAFLUSH, &modes), 0);
  return far_end;
}

TEST_F(SciLinkTest, PseudoTerminalKeepsWhatWasSentBeforeATerminalAttached) {
  SciLinkOptions o;
  o.pty = true;
  std::string error;
  ASSERT_TRUE(sci_link_open(o, SciLinkMode::interactive, nullptr, error)) << error;
  load_monitor();
  // The banner and the prompt go out with nobody there.
  while (current.CYCLES < 100000) {
    steps(2000);
    sci_link_poll();
  }
  const int far_end = attach(sci_link_pty_name());
  EXPECT_EQ(collect(far_end, "> "), "ZMON 1.0\r\n> ");
  // And the line goes on as before.
  ASSERT_EQ(write(far_end, "Q\r", 2), 2);
  EXPECT_EQ(collect(far_end, "?\r\n> "), "Q\r\n?\r\n> ");
  close(far_end);
  EXPECT_TRUE(sci_link_close(error));
}

TEST_F(SciLinkTest, KeysTypedWhileTheProgramIsStoppedComeAsTyped) {
  SciLinkOptions o;
  o.pty = true;
  std::string error;
  ASSERT_TRUE(sci_link_open(o, SciLinkMode::interactive, nullptr, error)) << error;
  const int far_end = attach(sci_link_pty_name());
  load_monitor();
  EXPECT_EQ(collect(far_end, "> "), "ZMON 1.0\r\n> ");
  // Stopped: the console keeps polling, the machine does not run.
  const char keys[] = "M E000\rM E008\rX\r";
  ASSERT_EQ(write(far_end, keys, sizeof keys - 1), static_cast<ssize_t>(sizeof keys - 1));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    sci_link_poll();
    struct pollfd p = {far_end, POLLIN, 0};
    poll(&p, 1, 1);
    int queued = 1;
    // Until the system has handed every key over.
    if (ioctl(far_end, TIOCOUTQ, &queued) == 0 && queued == 0) {
      for (int i = 0; i < 5; ++i) sci_link_poll();
      break;
    }
  }
  // Run again: every command is answered in full, none lost to an overrun.
  EXPECT_EQ(collect(far_end, "?\r\n> "),
            "M E000\r\nE000: 8E 00 FF CE 10 00 86 30\r\n> "
            "M E008\r\nE008: A7 2B 6F 2C 86 0C A7 2D\r\n> "
            "X\r\n?\r\n> ");
  EXPECT_EQ(emul_ptr[0x102E] & 0x08, 0) << "no overrun";
  close(far_end);
  EXPECT_TRUE(sci_link_close(error));
}

TEST_F(SciLinkTest, ZorbuTakesNeitherItsOwnStreamsNorAPtyWithFiles) {
  struct Case {
    const char *in, *out;
    bool pty;
    const char* message;  // nullptr: accepted
  };
  const Case cases[] = {
      {"-", "", false, "zorbu's standard input and output are its terminal"},
      {"", "-", false, "zorbu's standard input and output are its terminal"},
      {"keys.txt", "", true, "--sci-pty is both ends of the serial line"},
      {"", "log.txt", true, "--sci-pty is both ends of the serial line"},
      {"keys.txt", "log.txt", false, nullptr},
      {"", "", true, nullptr},
  };
  for (const Case& c : cases) {
    SciLinkOptions o;
    o.in = c.in;
    o.out = c.out;
    o.pty = c.pty;
    std::string error;
    EXPECT_EQ(check_zorbu_sci_options(o, error), c.message == nullptr) << c.in << " " << c.out;
    if (c.message) {
      EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
  }
}

TEST_F(SciLinkTest, TheStatusLineNamesTheLinkAcrossRedraws) {
  display_screen();
  set_status_note("SCI: /dev/pts/7");
  EXPECT_EQ(S::text_at(0, 24, 20), " SCI: /dev/pts/7    ");
  const uint8_t attr = make_attr(s_colors.editor_background, s_colors.code_text);
  for (int col = 1; col < 16; ++col) EXPECT_EQ(S::attr_at(col, 24), attr) << col;
  display_screen();
  EXPECT_EQ(S::text_at(0, 24, 20), " SCI: /dev/pts/7    ") << "kept when the whole screen is drawn";
  // A long note stops short of the run indicator at column 60.
  set_status_note(std::string(70, 'x').c_str());
  EXPECT_EQ(S::text_at(1, 24, STATUS_NOTE_WIDTH), std::string(STATUS_NOTE_WIDTH, 'x'));
  EXPECT_EQ(S::text_at(59, 24, 21), std::string(21, ' '));
  set_status_note("short");
  EXPECT_EQ(S::text_at(0, 24, 60), " short" + std::string(54, ' '));
  set_status_note("");
  EXPECT_EQ(S::row_text(24), std::string(80, ' '));
}

int hook_calls = 0;
void count_hook() { ++hook_calls; }

TEST_F(SciLinkTest, ThePollHookRunsWhenTheConsoleLooksAtTheTerminal) {
  hook_calls = 0;
  console_set_poll_hook(count_hook);
  for (int i = 0; i < 5; ++i) key_waiting();
  EXPECT_EQ(hook_calls, 5) << "the scripted terminal is looked at on every poll";
  console_set_poll_hook(nullptr);
  key_waiting();
  EXPECT_EQ(hook_calls, 5);
}

}  // namespace
