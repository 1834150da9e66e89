// Preloaded into a host, and into what it starts: the system as some machines have it.
// - LANPROBE_SLOW_PIPES_MS: each pipe takes that many milliseconds of real time to make, as on a machine
//   under load, so that whatever another thread does meanwhile falls into the making.
// - LANPROBE_NO_CLOSE_RANGE=1: close_range fails with ENOSYS, as on kernels before 5.9.
// Built without the sanitizers: the programs that the host starts load it too.
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

bool Chosen(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && std::strcmp(value, "0") != 0 && *value != '\0';
}

// poll, not a sleep: the simulated machine lets sleeps pass at once.
void SlowDown() {
  if (const char* value = std::getenv("LANPROBE_SLOW_PIPES_MS")) poll(nullptr, 0, std::atoi(value));
}

}  // namespace

extern "C" {

int pipe(int ends[2]) {
  SlowDown();
  return static_cast<int>(syscall(SYS_pipe2, ends, 0));
}

int pipe2(int ends[2], int flags) {
  SlowDown();
  return static_cast<int>(syscall(SYS_pipe2, ends, flags));
}

int close_range(unsigned first, unsigned last, int flags) {
  if (Chosen("LANPROBE_NO_CLOSE_RANGE")) {
    errno = ENOSYS;
    return -1;
  }
  return static_cast<int>(syscall(SYS_close_range, first, last, flags));
}
}
