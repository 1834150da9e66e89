// Child processes with argument lists, and the files that they read and write.
#include "network/vendors/command.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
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
#include <tuple>
#include <utility>

#include "framework/scopeexit.h"
#include "intel/src/linux/library/linuxchild.h"
#include "platform/zelcommon/trace.h"

namespace {

constexpr std::chrono::minutes kLongestRun{30};
constexpr off_t kLongestOutput = 16 << 20;
constexpr int kCheckPeriodMs = 20;

struct Streams {
  int input, output, errors;
};

// Between fork and exec: only calls that are safe in the child of a process with threads. Tells the
// parent why the program could not be started through `report`.
[[noreturn]] void BeChild(pid_t parent, const std::vector<char*>& arguments,
                          const std::vector<char*>& candidates,
                          const std::vector<std::pair<int, int>>& streams, const sigset_t& mask,
                          int report) noexcept {
  setsid();
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);
  int error = 0;
  for (const auto& [file, stream] : streams) {
    if (dup2(file, stream) < 0) error = errno;
  }
  _NalLeaveHostSignals();
  sigprocmask(SIG_SETMASK, &mask, nullptr);
  bool denied = false;
  for (char* const candidate : candidates) {
    if (error != 0) break;
    execve(candidate, arguments.data(), environ);
    if (errno == EACCES) {
      denied = true;
    } else if (errno != ENOENT && errno != ENOTDIR && errno != ESTALE && errno != ENODEV &&
               errno != ETIMEDOUT) {
      error = errno;
    }
  }
  if (error == 0) error = denied ? EACCES : ENOENT;
  std::ignore = write(report, &error, sizeof error);  // Were it lost, the program would fail all the same.
  _exit(127);
}

// The program runs in a session of its own, and so without a terminal: the terminal's Ctrl-C, quit and
// hang-up reach the host alone, which decides, and the program is never stopped for reading or writing a
// terminal. It dies with the thread that started it, which waits for it: a host that stops at once leaves
// no program running. `refused` tells a program that the system would not start from a failure to
// prepare its start.
std::optional<pid_t> Start(const std::vector<std::string>& words, Streams streams, const sigset_t& blocked,
                           bool& refused) {
  std::vector<char*> arguments;
  arguments.reserve(words.size() + 1);
  for (const std::string& word : words) arguments.push_back(const_cast<char*>(word.c_str()));
  arguments.push_back(nullptr);
  std::vector<std::string> places = _NalProgramPlaces(words.front());
  std::vector<char*> candidates;
  for (std::string& place : places) candidates.push_back(place.data());

  // In a host that has closed its own streams, a file may have the number of another stream.
  std::vector<FileDescriptor> copies;
  std::vector<std::pair<int, int>> redirections;
  for (const auto& [file, stream] : {std::pair{streams.input, STDIN_FILENO},
                                     {streams.output, STDOUT_FILENO},
                                     {streams.errors, STDERR_FILENO}}) {
    const int copy = copies.emplace_back(fcntl(file, F_DUPFD_CLOEXEC, STDERR_FILENO + 1)).Get();
    if (copy < 0) return std::nullopt;
    redirections.emplace_back(copy, stream);
  }
  int reports[2];
  if (pipe2(reports, O_CLOEXEC) != 0) return std::nullopt;
  const FileDescriptor reading(reports[0]);
  FileDescriptor writing(reports[1]);

  // No handler of the host's may run in the child before it has left the host's signals behind.
  sigset_t all;
  sigfillset(&all);
  sigset_t held;
  pthread_sigmask(SIG_SETMASK, &all, &held);
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child == 0) BeChild(parent, arguments, candidates, redirections, blocked, writing.Get());
  pthread_sigmask(SIG_SETMASK, &held, nullptr);
  writing.Close();

  refused = child < 0;
  if (refused) return std::nullopt;
  int error = 0;
  refused = TEMP_FAILURE_RETRY(read(reading.Get(), &error, sizeof error)) != 0;
  if (!refused) return child;
  TEMP_FAILURE_RETRY(waitpid(child, nullptr, 0));
  return std::nullopt;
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
      kill(-child, SIGKILL);  // The program leads a group of its own, with whatever it started.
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

bool IsVendorFile(const char* path) {
  struct stat facts {};
  return stat(path, &facts) == 0 && S_ISREG(facts.st_mode);
}

void RequireVendorFiles(std::span<const char* const> names) {
  for (const char* name : names) {
    const std::string path = std::string("./") + name;
    if (!IsVendorFile(path.c_str())) throw MachineError(kExecutableNotFound, path);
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
