// Running a system tool, and keeping what it says.
#include "intel/src/linux/library/linuxcommand.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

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

// Without a file for the messages, they go where the process's own go.
bool Spawn(const char* const* arguments, int errors, pid_t& child) {
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  const ScopeGuard destroyActions([&] { posix_spawn_file_actions_destroy(&actions); });
  if (errors >= 0 && posix_spawn_file_actions_adddup2(&actions, errors, STDERR_FILENO) != 0) return false;
  return posix_spawnp(&child, arguments[0], &actions, nullptr, const_cast<char* const*>(arguments),
                      environ) == 0;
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
