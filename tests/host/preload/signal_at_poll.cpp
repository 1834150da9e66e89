// Preloaded into a host: sends the process a signal at the moment when a chosen wait for input begins,
// after the host last looked at its flags and before the system call, where no test can time it.
// LANPROBE_SIGNAL_AT_POLL=N:SIGNAL raises SIGNAL as the Nth call of poll or ppoll starts.
#include <dlfcn.h>
#include <poll.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<int> calls{0};

void RaiseIfChosen() {
  const char* chosen = std::getenv("LANPROBE_SIGNAL_AT_POLL");
  int call = 0;
  int signal = 0;
  if (chosen == nullptr || std::sscanf(chosen, "%d:%d", &call, &signal) != 2) return;
  if (++calls == call) raise(signal);
}

template <class Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int poll(pollfd* files, nfds_t count, int timeout) {
  static const auto next = Next<int (*)(pollfd*, nfds_t, int)>("poll");
  RaiseIfChosen();
  return next(files, count, timeout);
}

extern "C" int ppoll(pollfd* files, nfds_t count, const timespec* timeout, const sigset_t* mask) {
  static const auto next = Next<int (*)(pollfd*, nfds_t, const timespec*, const sigset_t*)>("ppoll");
  RaiseIfChosen();
  return next(files, count, timeout, mask);
}
