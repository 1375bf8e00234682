// Handing a signal on to the handler that was installed before ours.
#pragma once
#include <signal.h>

#include <cstring>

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

// The signals that end the program, which those who must clean up chain.
constexpr int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int SIGNAL_SLOTS = 65;  // above every ending signal's number

// Puts `handler` (reset to the default on entry) in front of whatever
// handles each ending signal, saving that in before[sig] for
// pass_signal_on; a signal that is ignored stays ignored.
inline void chain_ending_signals(void (*handler)(int), struct sigaction (&before)[SIGNAL_SLOTS]) {
  for (int sig : ENDING_SIGNALS) {
    struct sigaction old;
    if (sigaction(sig, nullptr, &old) != 0) continue;
    if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) continue;
    before[sig] = old;
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = handler;
    sa.sa_flags = static_cast<int>(SA_RESETHAND);  // 0x80000000 on Linux: the field's sign bit
    sigaction(sig, &sa, nullptr);
  }
}
