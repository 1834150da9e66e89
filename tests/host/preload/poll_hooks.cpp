// Preloaded into a host: acts at the instants around its wait for input where no test can time it.
// - LANPROBE_SIGNAL_AT_POLL=N:SIGNAL raises SIGNAL as the Nth call of poll or ppoll starts, after the host
//   last looked at its flags and before the system call.
// - LANPROBE_SIGNAL_AT_TEE=N:SIGNAL raises SIGNAL as the Nth call of tee returns, while the host looks into
//   a piped input with its interrupts held back: the signal comes once the host has the line.
// - LANPROBE_PAUSE_AFTER_POLL_MS pauses, for that many milliseconds of real time, after a wait reports
//   input on a terminal and before the host can read it, so that a key that the operator presses meanwhile
//   falls between the wait and the read.
#include <dlfcn.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

std::atomic<int> polls{0};
std::atomic<int> tees{0};

void RaiseIfChosen(const char* variable, std::atomic<int>& calls) {
  const char* chosen = std::getenv(variable);
  int call = 0;
  int signal = 0;
  if (chosen == nullptr || std::sscanf(chosen, "%d:%d", &call, &signal) != 2) return;
  if (++calls == call) raise(signal);
}

void PauseIfInputCame(const pollfd* files, nfds_t count, int ready) {
  const char* milliseconds = std::getenv("LANPROBE_PAUSE_AFTER_POLL_MS");
  if (milliseconds == nullptr || ready <= 0 || count < 1 || (files[0].revents & POLLIN) == 0 ||
      isatty(files[0].fd) == 0) {
    return;
  }
  const long pause = std::atol(milliseconds);
  timespec left = {.tv_sec = pause / 1000, .tv_nsec = pause % 1000 * 1'000'000};
  // Straight to the kernel: on the simulated machine other waits pass in virtual time. A signal that a
  // handler takes meanwhile does not shorten the pause.
  while (syscall(SYS_nanosleep, &left, &left) != 0 && errno == EINTR) {
  }
}

template <class Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int poll(pollfd* files, nfds_t count, int timeout) {
  static const auto next = Next<int (*)(pollfd*, nfds_t, int)>("poll");
  RaiseIfChosen("LANPROBE_SIGNAL_AT_POLL", polls);
  const int ready = next(files, count, timeout);
  PauseIfInputCame(files, count, ready);
  return ready;
}

extern "C" int ppoll(pollfd* files, nfds_t count, const timespec* timeout, const sigset_t* mask) {
  static const auto next = Next<int (*)(pollfd*, nfds_t, const timespec*, const sigset_t*)>("ppoll");
  RaiseIfChosen("LANPROBE_SIGNAL_AT_POLL", polls);
  const int ready = next(files, count, timeout, mask);
  PauseIfInputCame(files, count, ready);
  return ready;
}

extern "C" ssize_t tee(int from, int to, size_t length, unsigned int flags) {
  static const auto next = Next<ssize_t (*)(int, int, size_t, unsigned int)>("tee");
  const ssize_t copied = next(from, to, length, flags);
  RaiseIfChosen("LANPROBE_SIGNAL_AT_TEE", tees);
  return copied;
}
