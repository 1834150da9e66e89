// Running another program to its end.
#include "tests/support/program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/zelcommon/files.h"

namespace support {
namespace {

// Files, unlike pipes, never fill up and need no reader while the program runs.
FileDescriptor MemoryFile(const std::string& content) {
  FileDescriptor file(memfd_create("program", MFD_CLOEXEC));
  if (pwrite(file.Get(), content.data(), content.size(), 0) != static_cast<ssize_t>(content.size())) {
    throw std::system_error(errno, std::generic_category(), "memory file");
  }
  fcntl(file.Get(), F_SETFL, O_APPEND);  // Several processes may write at once.
  return file;
}

std::string Content(const FileDescriptor& file) {
  std::string text(lseek(file.Get(), 0, SEEK_END), '\0');
  if (pread(file.Get(), text.data(), text.size(), 0) < 0)
    throw std::system_error(errno, std::generic_category(), "memory file");
  return text;
}

double Seconds(const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; }

}  // namespace

ProgramResult RunProgram(const std::vector<std::string>& command, const std::string& input) {
  std::vector<char*> arguments;
  arguments.reserve(command.size() + 1);
  for (const std::string& word : command) arguments.push_back(const_cast<char*>(word.c_str()));
  arguments.push_back(nullptr);

  const FileDescriptor streams[] = {MemoryFile(input), MemoryFile(""), MemoryFile("")};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    posix_spawn_file_actions_adddup2(&actions, streams[fd].Get(), fd);
  }
  pid_t child = 0;
  const int error = posix_spawnp(&child, arguments[0], &actions, nullptr, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::system_error(error, std::generic_category(), command[0]);

  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) throw std::system_error(errno, std::generic_category(), command[0]);
  }
  return {.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
          .out = Content(streams[STDOUT_FILENO]),
          .err = Content(streams[STDERR_FILENO]),
          .peakKilobytes = usage.ru_maxrss,
          .cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime)};
}

std::ostream& operator<<(std::ostream& out, const ProgramResult& result) {
  return out << "status " << result.status << "\nstandard output:\n"
             << result.out << "standard error:\n"
             << result.err;
}

}  // namespace support
