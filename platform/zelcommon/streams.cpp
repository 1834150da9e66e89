// Writing to the process's standard output and standard error without raising SIGPIPE in the host.
#include "platform/zelcommon/streams.h"

#include <pthread.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

SigpipeHeldBack::SigpipeHeldBack() : savedErrno_(errno) {
  sigemptyset(&sigpipe_);
  sigaddset(&sigpipe_, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &sigpipe_, &hostMask_);
  sigset_t pending;
  pendingBefore_ = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
}

SigpipeHeldBack::~SigpipeHeldBack() {
  // The host's own stays for the host.
  if (!pendingBefore_) {
    constexpr timespec kNoWait{};
    // Result ignored on purpose: most writes raise nothing to take.
    [[maybe_unused]] const int taken = sigtimedwait(&sigpipe_, nullptr, &kNoWait);
  }
  pthread_sigmask(SIG_SETMASK, &hostMask_, nullptr);
  errno = savedErrno_;
}

void StreamPrintf(std::FILE* stream, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  StreamVprintf(stream, format, arguments);
  va_end(arguments);
}

void StreamVprintf(std::FILE* stream, const char* format, va_list arguments) {
  const SigpipeHeldBack held;
  std::vfprintf(stream, format, arguments);
  std::fflush(stream);  // A buffered stream writes here, while the signal is held back.
}

void StreamWrite(std::FILE* stream, std::string_view text) {
  const SigpipeHeldBack held;
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

void StreamPuts(const char* line) { StreamPrintf(stdout, "%s\n", line); }

void StreamPerror(const char* what) {
  const char* reason = std::strerror(errno);
  if (what != nullptr && *what != '\0') {
    StreamPrintf(stderr, "%s: %s\n", what, reason);
  } else {
    StreamPrintf(stderr, "%s\n", reason);
  }
}
