// The port files are written out whichever way the program ends: a signal
// (also one that arrives in the middle of port file work), a handler that
// was there before, and exit() from a fatal error. Each case runs in a child
// process, which ends the way the program would.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <string>

#include "core/cpu.h"
#include "memory/port_hooks.h"
#include "memory/warnings.h"
#include "periph/port_files.h"
#include "periph/ports.h"
#include "tests/support/machine.h"
#include "tests/support/temp_dir.h"

namespace {

class PortFilesEndTest : public MachineTest {
 protected:
  static std::string read_log() { return TempDir::read_text("log"); }
  // Runs `body` in a child with port B's output linked to the log; returns
  // the child's wait status.
  int in_child(const std::function<void()>& body) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      portb_info.output = std::fopen("log", "w");
      if (!portb_info.output) _exit(90);
      body();
      _exit(91);  // the body was to end the process
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }
  static void line(uint32_t us, uint8_t v) {
    current.us = us;
    default_port_output(portb_info, v);  // buffered in the stream
  }

  TempDir dir_;
};

void marker_handler(int) { _exit(7); }

TEST_F(PortFilesEndTest, ASignalWritesTheLinesOutAndEndsTheProgramAsBefore) {
  const int status = in_child([] {
    install_port_file_exit_handlers();
    line(1, 0x01);
    line(2, 0x02);
    raise(SIGTERM);
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_EQ(read_log(), "1 us 00000001\n2 us 00000010\n");
}

TEST_F(PortFilesEndTest, ASignalDuringPortFileWorkWaitsForItsEnd) {
  const int status = in_child([] {
    install_port_file_exit_handlers();
    line(1, 0x01);
    {
      PortFileWork work;
      raise(SIGINT);  // the stream is in use: the handler only notes the signal
      std::fputs("3 us 00000011\n", portb_info.output);
    }  // the end of the work writes everything out and ends the program
    line(4, 0x04);
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGINT);
  EXPECT_EQ(read_log(), "1 us 00000001\n3 us 00000011\n");
}

TEST_F(PortFilesEndTest, TheHandlerInstalledBeforeRunsAfterTheLinesAreOut) {
  const int status = in_child([] {
    signal(SIGHUP, marker_handler);  // as the terminal's handler gives the terminal back
    install_port_file_exit_handlers();
    line(5, 0x80);
    raise(SIGHUP);
  });
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 7);
  EXPECT_EQ(read_log(), "5 us 10000000\n");
}

TEST_F(PortFilesEndTest, AFatalErrorClosesTheFilesOnItsWayOut) {
  const int status = in_child([] {
    install_port_file_exit_handlers();
    line(6, 0xFF);
    fatal_error(1);
  });
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(read_log(), "6 us 11111111\n");
}

}  // namespace
