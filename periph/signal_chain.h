// Handing a signal on to the handler that was installed before ours.
#pragma once
#include <signal.h>

// Calls the handler `before` (saved when ours was installed) or, when there
// was none, raises the signal again for its default action (ours was reset
// to the default on entry). Safe in a signal handler.
inline void pass_signal_on(int sig, const struct sigaction& before) {
  if (before.sa_flags & SA_SIGINFO) {
    if (before.sa_sigaction) {
      before.sa_sigaction(sig, nullptr, nullptr);
      return;
    }
  } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
    before.sa_handler(sig);
    return;
  }
  raise(sig);
}
