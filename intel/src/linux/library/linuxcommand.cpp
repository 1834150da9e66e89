// Running a system tool, and keeping what it says.
#include "intel/src/linux/library/linuxcommand.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <string_view>
#include <vector>

#include "intel/src/linux/library/linuxchild.h"
#include "intel/src/nalos.h"
#include "intel/src/nalutil.h"

namespace {

// What does not fit is dropped.
char toolMessages[4096];
size_t toolMessagesLength = 0;

void KeepMessages(int file) {
  off_t offset = 0;
  while (toolMessagesLength < sizeof toolMessages) {
    const ssize_t count = TEMP_FAILURE_RETRY(
        pread(file, toolMessages + toolMessagesLength, sizeof toolMessages - toolMessagesLength, offset));
    if (count <= 0) return;
    toolMessagesLength += static_cast<size_t>(count);
    offset += count;
  }
}

// Kept above the standard streams: in a process that has closed its own, the file could otherwise
// have the number of the stream that it is meant to become. -1 when there is none.
int MakeMessageFile() {
  const int file = memfd_create("tool messages", MFD_CLOEXEC);
  if (file < 0) return -1;
  const int above = fcntl(file, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  close(file);
  return above;
}

// Between fork and exec: only calls that are safe in the child of a process with threads.
[[noreturn]] void BeChild(pid_t parent, const char* const* arguments,
                          const std::vector<const char*>& candidates, int input, int errors,
                          const sigset_t& mask) noexcept {
  setsid();
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);
  if (dup2(input, STDIN_FILENO) < 0 || (errors >= 0 && dup2(errors, STDERR_FILENO) < 0)) _exit(127);
  _NalLeaveHostSignals();
  sigprocmask(SIG_SETMASK, &mask, nullptr);
  for (const char* candidate : candidates) execve(candidate, const_cast<char* const*>(arguments), environ);
  _exit(127);
}

// The tool runs in a session of its own, and so without a terminal: the terminal's Ctrl-C, quit and
// hang-up reach the host alone, which decides, and the tool is never stopped for reading or writing a
// terminal. Its input is empty, so that it takes nothing that the host was to read. It dies with the
// thread that started it, which waits for it: a host that stops at once leaves no tool running. Without
// a file for the messages, they go where the process's own go.
bool Spawn(const char* const* arguments, int errors, pid_t& child) {
  std::vector<std::string> places = _NalProgramPlaces(arguments[0]);
  std::vector<const char*> candidates;
  for (const std::string& place : places) candidates.push_back(place.c_str());
  const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (input < 0) return false;
  // In a process that has closed its standard streams, /dev/null may have got the number of one.
  const int above = fcntl(input, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  close(input);
  if (above < 0) return false;
  const ScopeGuard closeInput([&] { close(above); });

  // No handler of the host's may run in the child before it has left the host's signals behind.
  sigset_t all;
  sigfillset(&all);
  sigset_t held;
  pthread_sigmask(SIG_SETMASK, &all, &held);
  const pid_t parent = getpid();
  child = fork();
  if (child == 0) BeChild(parent, arguments, candidates, above, errors, held);
  pthread_sigmask(SIG_SETMASK, &held, nullptr);
  return child > 0;
}

}  // namespace

bool _NalSpawnAndWait(const char* const* arguments, bool keepErrors) {
  const int errors = keepErrors ? MakeMessageFile() : -1;
  const ScopeGuard closeErrors([&] {
    if (errors < 0) return;
    KeepMessages(errors);
    close(errors);
  });
  pid_t child = 0;
  if (!Spawn(arguments, errors, child)) return false;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void _NalForgetToolMessages() { toolMessagesLength = 0; }

std::string_view NalGetToolMessages() { return {toolMessages, toolMessagesLength}; }
