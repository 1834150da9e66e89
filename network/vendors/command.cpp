// Child processes with argument lists, and the files that they read and write.
#include "network/vendors/command.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <sstream>
#include <utility>

#include "framework/scopeexit.h"
#include "platform/zelcommon/trace.h"

namespace {

constexpr std::chrono::minutes kLongestRun{30};
constexpr off_t kLongestOutput = 16 << 20;
constexpr int kCheckPeriodMs = 20;

struct Streams {
  int input, output, errors;
};

// `refused` tells a program that the system would not start from a failure to prepare its start.
std::optional<pid_t> Start(const std::vector<std::string>& words, Streams streams, const sigset_t& blocked,
                           bool& refused) {
  std::vector<char*> arguments;
  arguments.reserve(words.size() + 1);
  for (const std::string& word : words) arguments.push_back(const_cast<char*>(word.c_str()));
  arguments.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return std::nullopt;
  const ScopeExit destroyActions([&] { posix_spawn_file_actions_destroy(&actions); });
  // In a host that has closed its own streams, a file may have the number of another stream.
  std::vector<FileDescriptor> copies;
  for (const auto& [file, stream] : {std::pair{streams.input, STDIN_FILENO},
                                     {streams.output, STDOUT_FILENO},
                                     {streams.errors, STDERR_FILENO}}) {
    const int copy = copies.emplace_back(fcntl(file, F_DUPFD_CLOEXEC, STDERR_FILENO + 1)).Get();
    if (posix_spawn_file_actions_adddup2(&actions, copy, stream) != 0) return std::nullopt;
  }

  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) return std::nullopt;
  const ScopeExit destroyAttributes([&] { posix_spawnattr_destroy(&attributes); });
  posix_spawnattr_setsigmask(&attributes, &blocked);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);

  pid_t child = 0;
  refused = posix_spawnp(&child, arguments[0], &actions, &attributes, arguments.data(), environ) != 0;
  if (refused) return std::nullopt;
  return child;
}

bool IsOverlong(int file) {
  struct stat facts {};
  return fstat(file, &facts) == 0 && facts.st_size > kLongestOutput;
}

// The output is watched too: a program that prompts for ever at the end of its input would fill the memory.
std::optional<int> AwaitExitCode(pid_t child, Streams streams) {
  const auto deadline = std::chrono::steady_clock::now() + kLongestRun;
  // On a kernel without process descriptors, the poll only sleeps.
  const FileDescriptor process(static_cast<int>(syscall(SYS_pidfd_open, child, 0)));
  pollfd end{process.Get(), POLLIN, 0};

  int status = 0;
  pid_t ended = 0;
  while ((ended = waitpid(child, &status, WNOHANG)) == 0) {
    if (std::chrono::steady_clock::now() > deadline || IsOverlong(streams.output) ||
        IsOverlong(streams.errors)) {
      kill(child, SIGKILL);
    }
    poll(&end, 1, kCheckPeriodMs);
  }
  if (ended != child || !WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}

struct Run {
  bool refused = false;
  std::optional<int> exitCode;
};

// SIGCHLD is held back meanwhile, or a handler of the host's would collect the child and its exit code.
Run RunToEnd(const std::vector<std::string>& words, Streams streams) {
  sigset_t childEnded;
  sigemptyset(&childEnded);
  sigaddset(&childEnded, SIGCHLD);
  sigset_t blockedByHost;
  pthread_sigmask(SIG_BLOCK, &childEnded, &blockedByHost);
  const ScopeExit unblock([&] { pthread_sigmask(SIG_SETMASK, &blockedByHost, nullptr); });

  bool refused = false;
  const std::optional<pid_t> child = Start(words, streams, blockedByHost, refused);
  return {refused, child ? AwaitExitCode(*child, streams) : std::nullopt};
}

// Nothing for a file that is overlong or cannot be read.
std::optional<std::string> ReadFromStart(int file) {
  std::string text;
  char block[4096];
  while (!IsOverlong(file)) {
    const ssize_t count = TEMP_FAILURE_RETRY(pread(file, block, sizeof block, std::ssize(text)));
    if (count == 0) return text;
    if (count < 0) break;
    text.append(block, count);
  }
  return std::nullopt;
}

}  // namespace

WorkingFile::WorkingFile(const char* path, std::string_view content) {
  unlink(path);  // Whatever stays in the way makes the exclusive open fail.
  file_ = FileDescriptor(open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  if (!file_.IsOpen() ||
      (!content.empty() && pwrite(file_.Get(), content.data(), content.size(), 0) != std::ssize(content))) {
    dbgprintf("%s: %s\n", path, std::strerror(errno));
    throw MachineError(kUnusableWorkingFile, path);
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
  const Streams streams = {files.input != nullptr ? files.input->Descriptor() : nothing.Get(),
                           files.output != nullptr ? files.output->Descriptor() : capture.Get(),
                           files.errors != nullptr ? files.errors->Descriptor() : complaints.Get()};

  const Run run = RunToEnd(words, streams);
  CommandResult result{.refused = run.refused};
  if (auto output = ReadFromStart(streams.output)) {
    result.exitCode = run.exitCode;
    result.output = std::move(*output);
  }

  if (auto text = ReadFromStart(complaints.Get()); text && !text->empty()) {
    dbgprintf("%s", text->c_str());
    result.errors = std::move(*text);
  }
  std::string line;
  for (const std::string& word : words) line += (line.empty() ? "" : " ") + word;
  if (result.exitCode) {
    dbgprintf("\nExit code for the command %s:\n%d\n", line.c_str(), *result.exitCode);
  } else {
    dbgprintf("\nsystem command %s failed\n", line.c_str());
  }
  return result;
}

CommandResult RunVendorProgram(const std::vector<std::string>& words, const Redirections& files,
                               const std::string& missing) {
  CommandResult result = RunCommand(words, files);
  if (result.refused) throw MachineError(missing, words.front());
  return result;
}

void RequireVendorFiles(std::span<const char* const> names) {
  for (const char* name : names) {
    const std::string path = std::string("./") + name;
    if (access(path.c_str(), F_OK) != 0) throw MachineError(kExecutableNotFound, path);
  }
}

bool IsModuleLoaded(std::string_view name) { return ModuleTools().IsModuleLoaded(name); }

void ModuleTools::Run(const std::vector<std::string>& words) { Keep(RunCommand(words).errors); }

bool ModuleTools::IsModuleLoaded(std::string_view name) {
  CommandResult listing = RunCommand({"lsmod"});
  Keep(listing.errors);
  const std::vector<std::string> lines = listing.Lines();
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.substr(0, line.find_first_of(" \t")) == name;
  });
}

void ModuleTools::Add(std::string_view messages) {
  if (!messages.empty()) dbgprintf("%.*s", static_cast<int>(messages.size()), messages.data());
  Keep(messages);
}

void ModuleTools::Keep(std::string_view messages) {
  said_ += messages;
  if (!said_.empty() && !said_.ends_with('\n')) said_ += '\n';
}

std::string ModuleTools::Said() const {
  std::string line;
  std::istringstream messages(said_);
  for (std::string message; std::getline(messages, message);) {
    const size_t start = message.find_first_not_of(" \t\r");
    if (start == std::string::npos) continue;
    line = JoinDetails(line, message.substr(start, message.find_last_not_of(" \t\r") + 1 - start));
  }
  return line;
}

std::string JoinDetails(const std::string& first, const std::string& second) {
  if (first.empty() || second.empty()) return first + second;
  return first + "; " + second;
}

bool BringInterfaceUp(const std::string& name) {
  return !name.starts_with('-') && RunCommand({"ifconfig", name, "up"}).Succeeded();
}

std::string WithoutDashes(std::string macAddress) {
  std::erase(macAddress, '-');
  return macAddress;
}
