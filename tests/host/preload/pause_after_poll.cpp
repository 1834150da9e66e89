// Preloaded into a host: pauses after a wait for input reports a line on a terminal, before the host can
// read it, so that a key that the operator presses meanwhile falls between the wait and the read, where
// no test can time it. LANPROBE_PAUSE_AFTER_POLL_MS is the pause, in milliseconds of real time.
#include <dlfcn.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace {

void PauseIfALineCame(const pollfd* files, nfds_t count, int ready) {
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
  const int ready = next(files, count, timeout);
  PauseIfALineCame(files, count, ready);
  return ready;
}

extern "C" int ppoll(pollfd* files, nfds_t count, const timespec* timeout, const sigset_t* mask) {
  static const auto next = Next<int (*)(pollfd*, nfds_t, const timespec*, const sigset_t*)>("ppoll");
  const int ready = next(files, count, timeout, mask);
  PauseIfALineCame(files, count, ready);
  return ready;
}
