// Child processes with argument lists, and the files that they read and write.
#include "network/vendors/command.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <sstream>
#include <utility>

#include "framework/scopeexit.h"
#include "platform/zelcommon/trace.h"

namespace {

constexpr int kLongestRunMs = 30 * 60 * 1000;
constexpr size_t kLongestOutput = 64 << 20;

std::optional<pid_t> Start(const std::vector<std::string>& words, int input, int output, int errors) {
  std::vector<char*> arguments;
  arguments.reserve(words.size() + 1);
  for (const std::string& word : words) arguments.push_back(const_cast<char*>(word.c_str()));
  arguments.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return std::nullopt;
  const ScopeExit destroy([&] { posix_spawn_file_actions_destroy(&actions); });
  // In a host that has closed its own streams, a file may have the number of another stream.
  std::vector<FileDescriptor> copies;
  for (const auto& [file, stream] :
       {std::pair{input, STDIN_FILENO}, {output, STDOUT_FILENO}, {errors, STDERR_FILENO}}) {
    const int copy = copies.emplace_back(fcntl(file, F_DUPFD_CLOEXEC, STDERR_FILENO + 1)).Get();
    if (posix_spawn_file_actions_adddup2(&actions, copy, stream) != 0) return std::nullopt;
  }
  pid_t child = 0;
  if (posix_spawnp(&child, arguments[0], &actions, nullptr, arguments.data(), environ) != 0)
    return std::nullopt;
  return child;
}

std::optional<int> AwaitExitCode(pid_t child) {
  // A kernel without process descriptors leaves the wait unbounded.
  const FileDescriptor process(static_cast<int>(syscall(SYS_pidfd_open, child, 0)));
  pollfd end{process.Get(), POLLIN, 0};
  if (process.IsOpen() && TEMP_FAILURE_RETRY(poll(&end, 1, kLongestRunMs)) == 0) kill(child, SIGKILL);

  int status = 0;
  if (TEMP_FAILURE_RETRY(waitpid(child, &status, 0)) != child || !WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}

bool ReadFromStart(int file, std::string& text) {
  char block[4096];
  while (text.size() < kLongestOutput) {
    const ssize_t count =
        TEMP_FAILURE_RETRY(pread(file, block, sizeof block, static_cast<off_t>(text.size())));
    if (count <= 0) return count == 0;
    text.append(block, count);
  }
  return false;
}

}  // namespace

WorkingFile::WorkingFile(const char* path, std::string_view content) {
  unlink(path);  // Whatever stays in the way makes the exclusive open fail.
  file_ = FileDescriptor(open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  if (!content.empty() && pwrite(file_.Get(), content.data(), content.size(), 0) != std::ssize(content)) {
    file_.Close();
  }
}

std::vector<std::string> CommandResult::Lines() const {
  std::istringstream text(output);
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

CommandResult RunCommand(const std::vector<std::string>& words, const Redirections& files) {
  const FileDescriptor nothing(open("/dev/null", O_RDONLY | O_CLOEXEC));
  const FileDescriptor capture(memfd_create("output", MFD_CLOEXEC));
  const FileDescriptor complaints(memfd_create("errors", MFD_CLOEXEC));
  const int input = files.input != nullptr ? files.input->Descriptor() : nothing.Get();
  const int output = files.output != nullptr ? files.output->Descriptor() : capture.Get();
  const int errors = files.errors != nullptr ? files.errors->Descriptor() : complaints.Get();

  CommandResult result;
  if (const auto child = Start(words, input, output, errors)) result.exitCode = AwaitExitCode(*child);
  if (!ReadFromStart(output, result.output)) result.exitCode.reset();

  if (std::string text; ReadFromStart(complaints.Get(), text) && !text.empty()) dbgprintf("%s", text.c_str());
  std::string line;
  for (const std::string& word : words) line += (line.empty() ? "" : " ") + word;
  if (result.exitCode) {
    dbgprintf("\nExit code for the command %s:\n%d\n", line.c_str(), *result.exitCode);
  } else {
    dbgprintf("\nsystem command %s failed\n", line.c_str());
  }
  return result;
}

bool IsModuleLoaded(std::string_view name) {
  const std::vector<std::string> lines = RunCommand({"lsmod"}).Lines();
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.substr(0, line.find_first_of(" \t")) == name;
  });
}

bool BringInterfaceUp(const std::string& name) {
  return !name.starts_with('-') && RunCommand({"ifconfig", name, "up"}).Succeeded();
}

std::string WithoutDashes(std::string macAddress) {
  std::erase(macAddress, '-');
  return macAddress;
}
