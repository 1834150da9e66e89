// Running another program to its end.
#include "tests/support/program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "platform/zelcommon/files.h"

namespace support {
namespace {

// Files, unlike pipes, never fill up and need no reader while the program runs.
FileDescriptor MemoryFile(const std::string& content) {
  FileDescriptor file(memfd_create("program", MFD_CLOEXEC));
  // pwrite leaves the file offset at 0, so a program given this descriptor as standard input reads
  // from the first byte.
  if (pwrite(file.Get(), content.data(), content.size(), 0) != static_cast<ssize_t>(content.size())) {
    throw std::system_error(errno, std::generic_category(), "memory file");
  }
  fcntl(file.Get(), F_SETFL, O_APPEND);  // Several processes may write at once.
  return file;
}

std::string Content(const FileDescriptor& file) {
  // The offset of the end is the size. pread starts at 0 wherever the program's writes left the
  // offset.
  std::string text(lseek(file.Get(), 0, SEEK_END), '\0');
  if (pread(file.Get(), text.data(), text.size(), 0) < 0)
    throw std::system_error(errno, std::generic_category(), "memory file");
  return text;
}

double Seconds(const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; }

// The streams are the descriptors of standard input, output and error, in that order.
pid_t Start(const std::vector<std::string>& command, const int (&streams)[3]) {
  // The spawn call wants pointers that end in null. These point into the strings of command, which
  // must stay unchanged until it returns.
  std::vector<char*> arguments;
  arguments.reserve(command.size() + 1);
  for (const std::string& word : command) arguments.push_back(const_cast<char*>(word.c_str()));
  arguments.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copies that dup2 makes lack the close-on-exec flag, so the program keeps these three,
  // while the originals close when it starts.
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    posix_spawn_file_actions_adddup2(&actions, streams[fd], fd);
  }
  pid_t child = 0;
  const int error = posix_spawnp(&child, arguments[0], &actions, nullptr, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns its error number instead of setting errno.
  if (error != 0) throw std::system_error(error, std::generic_category(), command[0]);
  return child;
}

// The result without the outputs.
ProgramResult AwaitEnd(const std::vector<std::string>& command, pid_t child) {
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) throw std::system_error(errno, std::generic_category(), command[0]);
  }
  // Without options wait4 reports only an end, so a program that did not exit was ended by a
  // signal: SIGKILL, 9, gives 137.
  return {.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
          .peakKilobytes = usage.ru_maxrss,
          .cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime)};
}

constexpr int kPipeSize = 4096;

}  // namespace

ProgramResult RunProgram(const std::vector<std::string>& command, const std::string& input) {
  const FileDescriptor streams[] = {MemoryFile(input), MemoryFile(""), MemoryFile("")};
  ProgramResult result =
      AwaitEnd(command, Start(command, {streams[0].Get(), streams[1].Get(), streams[2].Get()}));
  result.out = Content(streams[STDOUT_FILENO]);
  result.err = Content(streams[STDERR_FILENO]);
  return result;
}

ProgramResult RunProgramWithReader(const std::vector<std::string>& command, int stream, size_t bytes,
                                   const std::string& input) {
  int ends[2];
  // Close-on-exec keeps the reading end from the program, which would otherwise be a reader of its
  // own pipe after the one here has closed.
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
  FileDescriptor reader(ends[0]);
  FileDescriptor writer(ends[1]);
  fcntl(writer.Get(), F_SETPIPE_SZ, kPipeSize);  // The program waits for the reader, and so meets its end.

  FileDescriptor streams[] = {MemoryFile(input), MemoryFile(""), MemoryFile("")};
  // stream is an index here, so it must be 1 or 2. The writing end takes the place of that memory
  // file, which writer now holds.
  std::swap(streams[stream], writer);
  // A reader that takes nothing is gone before the program can write anything into the pipe.
  if (bytes == 0) reader.Close();
  const pid_t child = Start(command, {streams[0].Get(), streams[1].Get(), streams[2].Get()});
  // With a copy of the writing end left open here, read would never report the end of an output
  // shorter than bytes.
  streams[stream].Close();

  std::string taken;
  char block[kPipeSize];
  while (taken.size() < bytes) {
    // Asks for no more than is still wanted: for 5000 bytes, at most 4096 and, after a full block,
    // 904.
    const ssize_t count =
        TEMP_FAILURE_RETRY(read(reader.Get(), block, std::min(sizeof block, bytes - taken.size())));
    if (count <= 0) break;
    taken.append(block, count);
  }
  // Must come before the wait: a program blocked on a full pipe goes on only when its reader is
  // gone, and the wait would never end.
  reader.Close();

  ProgramResult result = AwaitEnd(command, child);
  result.out = stream == STDOUT_FILENO ? taken : Content(streams[STDOUT_FILENO]);
  result.err = stream == STDERR_FILENO ? taken : Content(streams[STDERR_FILENO]);
  return result;
}

std::ostream& operator<<(std::ostream& out, const ProgramResult& result) {
  return out << "status " << result.status << "\nstandard output:\n"
             << result.out << "standard error:\n"
             << result.err;
}

}  // namespace support
