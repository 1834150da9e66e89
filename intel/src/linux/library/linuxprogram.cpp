// Starting a program below a keeper process, and waiting for it.
#include "intel/src/linux/library/linuxprogram.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "intel/src/nalutil.h"

namespace {

constexpr int kCheckPeriodMs = 20;
constexpr int kNotRun = 127;  // as a shell says it

// Tells the keeper to kill the program's group and then itself. Its parent's death sends it too.
constexpr int kEndSignal = SIGTERM;
// What the keeper waits for; it leaves them at their default, and the program gets the host's back.
constexpr std::array kKeepersSignals = {SIGCHLD, kEndSignal};

class OwnedDescriptor {
 public:
  explicit OwnedDescriptor(int descriptor = -1) : descriptor_(descriptor) {}
  OwnedDescriptor(OwnedDescriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
  OwnedDescriptor& operator=(OwnedDescriptor&&) = delete;
  ~OwnedDescriptor() { Close(); }

  int Get() const { return descriptor_; }
  bool IsOpen() const { return descriptor_ >= 0; }
  void Close() {
    if (IsOpen()) close(std::exchange(descriptor_, -1));
  }

 private:
  int descriptor_;
};

// Where the program may lie, in the order in which execvp would try them: the program itself when it
// names a folder, else each folder of PATH.
std::vector<std::string> ProgramPlaces(std::string_view program) {
  if (program.find('/') != std::string_view::npos) return {std::string(program)};
  const char* path = std::getenv("PATH");
  const std::string_view folders = path != nullptr ? path : "/bin:/usr/bin";
  std::vector<std::string> places;
  for (size_t start = 0;;) {
    const size_t end = folders.find(':', start);
    const std::string_view folder = folders.substr(start, end == std::string_view::npos ? end : end - start);
    places.push_back((folder.empty() ? std::string(".") : std::string(folder)) + "/" + std::string(program));
    if (end == std::string_view::npos) return places;
    start = end + 1;
  }
}

// Everything that the keeper and the program need, made before the fork: the child of a process with
// threads may only make calls that are safe in a signal handler, and may not allocate. Both forks are
// _Fork, which runs no fork handler: those are the host's, may take locks that another of its threads
// holds, and have no business in the keeper or the program.
struct Launch {
  const char* const* words;
  std::vector<const char*> candidates;
  std::array<int, 3> streams;  // for standard input, output and error; -1 leaves one as it is
  sigset_t programMask;
  sigset_t awaited;
  pid_t component;
  int report;  // where a start that failed leaves its errno
  // The host's command line, which the keeper would show as its own; empty when unknown.
  iovec commandLine;
};

void Report(const Launch& launch, int error) noexcept {
  std::ignore = write(launch.report, &error, sizeof error);  // Were it lost, the start fails all the same.
}

// Where the process's command line lies, as the system shows it: the area between the fields arg_start and
// arg_end of /proc/self/stat, counted from the state that follows the name.
iovec CommandLineArea() {
  std::ifstream stat("/proc/self/stat");
  const std::string facts{std::istreambuf_iterator<char>(stat), std::istreambuf_iterator<char>()};
  const size_t nameEnd = facts.rfind(')');
  if (nameEnd == std::string::npos) return {};
  std::istringstream fields(facts.substr(nameEnd + 1));
  constexpr int kArgStart = 45;  // the 48th field; the state is the 3rd
  std::string field;
  for (int index = 0; index < kArgStart && fields >> field; ++index) {
  }
  unsigned long long start = 0, end = 0;
  if (!(fields >> start >> end) || end <= start) return {};
  return {.iov_base = reinterpret_cast<void*>(static_cast<uintptr_t>(start)), .iov_len = end - start};
}

// A site that looks for the host by its name or command line (pidof, pkill -f) would otherwise take the
// keeper for the host, and kill it with the host: nothing would be left to end what the program started.
// Written through the system, so that an area that may not be written is left as it is.
void TakeKeepersCommandLine(const iovec& area) noexcept {
  static constexpr char kName[] = "lanprobe-keeper";
  static constexpr char kNothing[4096] = {};
  std::array<iovec, 257> pieces{};  // the name, and as many pages of nothing as one call takes
  const size_t named = std::min(area.iov_len - 1, sizeof kName - 1);
  for (size_t done = 0; done < area.iov_len;) {
    size_t count = 0, length = 0;
    if (done < named) {
      pieces[count++] = {.iov_base = const_cast<char*>(kName), .iov_len = named};
      length = named;
    }
    while (count < pieces.size() && done + length < area.iov_len) {
      const size_t piece = std::min(area.iov_len - done - length, sizeof kNothing);
      pieces[count++] = {.iov_base = const_cast<char*>(kNothing), .iov_len = piece};
      length += piece;
    }
    const iovec remote = {.iov_base = static_cast<char*>(area.iov_base) + done, .iov_len = length};
    if (process_vm_writev(getpid(), pieces.data(), count, &remote, 1, 0) != static_cast<ssize_t>(length))
      return;
    done += length;
  }
}

// Once the keeper has left the host's session: a signal that reached it before was meant for the host, and
// setting it to be ignored drops it. The host's handlers are the host's, and go back to the default; what
// the host ignores stays ignored.
void LeaveHostSignals() noexcept {
  for (int number = 1; number < NSIG; ++number) {
    struct sigaction old {};
    if (number == SIGKILL || number == SIGSTOP || sigaction(number, nullptr, &old) != 0) continue;
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigaction(number, &action, nullptr);
    if (old.sa_handler != SIG_IGN) {
      action.sa_handler = SIG_DFL;
      sigaction(number, &action, nullptr);
    }
  }
}

void SetAction(int number, sighandler_t handler) noexcept {
  struct sigaction action {};
  action.sa_handler = handler;
  sigaction(number, &action, nullptr);
}

// The keeper needs none of the host's descriptors, and must not keep its files, pipes and locks while
// the program runs. Without close_range, the kernel's limit bounds the numbers.
void CloseEveryDescriptor() noexcept {
  if (close_range(0, ~0U, 0) == 0) return;
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  for (rlim_t descriptor = 0; descriptor < limit.rlim_cur; ++descriptor) close(static_cast<int>(descriptor));
}

// Between fork and exec, in the program's own group.
[[noreturn]] void BeProgram(const Launch& launch, pid_t keeper,
                            const std::array<bool, kKeepersSignals.size()>& ignoredByHost) noexcept {
  setpgid(0, 0);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != keeper) _exit(kNotRun);
  for (size_t i = 0; i < kKeepersSignals.size(); ++i) {
    if (ignoredByHost[i]) SetAction(kKeepersSignals[i], SIG_IGN);
  }
  sigprocmask(SIG_SETMASK, &launch.programMask, nullptr);
  int error = 0;
  bool denied = false;
  for (const char* candidate : launch.candidates) {
    execve(candidate, const_cast<char* const*>(launch.words), environ);
    if (errno == EACCES) {
      denied = true;
    } else if (errno != ENOENT && errno != ENOTDIR && errno != ESTALE && errno != ENODEV &&
               errno != ETIMEDOUT) {
      error = errno;
      break;
    }
  }
  Report(launch, error != 0 ? error : denied ? EACCES : ENOENT);
  _exit(kNotRun);
}

// Starts the program and hands its exit code on as its own; dies of SIGKILL when the program died on a
// signal or had to be ended. Every signal stays blocked here, so that no handler can run: the two that
// it waits for are taken by sigwaitinfo.
[[noreturn]] void BeKeeper(const Launch& launch) noexcept {
  setsid();                               // no terminal, and none of the terminal's signals
  prctl(PR_SET_NAME, "lanprobe-keeper");  // not the host's name, under which a site may look for the host
  if (launch.commandLine.iov_len > 0) TakeKeepersCommandLine(launch.commandLine);
  LeaveHostSignals();
  // Were SIGCHLD ignored, the program would leave no exit status to collect.
  std::array<bool, kKeepersSignals.size()> ignoredByHost{};
  for (size_t i = 0; i < kKeepersSignals.size(); ++i) {
    struct sigaction old {};
    ignoredByHost[i] = sigaction(kKeepersSignals[i], nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
    SetAction(kKeepersSignals[i], SIG_DFL);
  }
  // Only now: a signal of the parent's death that came before would have been dropped with the host's.
  prctl(PR_SET_PDEATHSIG, kEndSignal);
  if (getppid() != launch.component) _exit(kNotRun);
  for (int stream = 0; stream < std::ssize(launch.streams); ++stream) {
    if (launch.streams[stream] >= 0 && dup2(launch.streams[stream], stream) < 0) {
      Report(launch, errno);
      _exit(kNotRun);
    }
  }

  const pid_t keeper = getpid();
  const pid_t program = _Fork();
  if (program == 0) BeProgram(launch, keeper, ignoredByHost);
  if (program < 0) {
    Report(launch, errno);
    _exit(kNotRun);
  }
  setpgid(program, program);  // The group is there before anything is sent to it.
  CloseEveryDescriptor();

  int status = 0;
  for (bool ended = false; !ended;) {
    const int number = sigwaitinfo(&launch.awaited, nullptr);
    if (number == kEndSignal) {
      kill(-program, SIGKILL);
      TEMP_FAILURE_RETRY(waitpid(program, nullptr, 0));
      kill(getpid(), SIGKILL);
    }
    ended = number == SIGCHLD && waitpid(program, &status, WNOHANG) == program;
  }
  kill(-program, SIGKILL);  // what the program left running
  if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
  kill(getpid(), SIGKILL);
  _exit(kNotRun);  // not reached
}

// A copy above the standard streams: in a host that has closed its own, a descriptor may have the number
// of a stream, which a dup2 of the keeper's would replace before it had been read or written.
OwnedDescriptor CopyAboveStreams(int descriptor) {
  return OwnedDescriptor(fcntl(descriptor, F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
}

class Keeper {
 public:
  // On a kernel without process descriptors, polling only sleeps, and signals go by number.
  explicit Keeper(pid_t process)
      : process_(process), descriptor_(static_cast<int>(syscall(SYS_pidfd_open, process, 0))) {}

  // Waits a check period at most, or for the keeper's end; true once it has ended.
  bool HasEnded(int& status) {
    const pid_t ended = waitpid(process_, &status, WNOHANG);
    if (ended != 0) {
      ended_ = ended == process_;
      return true;
    }
    pollfd end{descriptor_.Get(), POLLIN, 0};
    poll(&end, 1, kCheckPeriodMs);
    return false;
  }
  // False when it was collected by somebody else: a host that ignores SIGCHLD, say.
  bool WasCollectedHere() const { return ended_; }

  void End() {
    if (!descriptor_.IsOpen() ||
        syscall(SYS_pidfd_send_signal, descriptor_.Get(), kEndSignal, nullptr, 0) != 0)
      kill(process_, kEndSignal);
  }

 private:
  pid_t process_;
  OwnedDescriptor descriptor_;
  bool ended_ = false;
};

std::optional<int> AwaitExitCode(pid_t process, const ProgramCheck& endEarly) {
  Keeper keeper(process);
  int status = 0;
  while (!keeper.HasEnded(status)) {
    if (endEarly && endEarly()) keeper.End();
  }
  if (!keeper.WasCollectedHere() || !WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}

}  // namespace

ProgramOutcome RunProgram(const char* const* words, const ProgramStreams& streams,
                          const ProgramCheck& endEarly) {
  // Held back meanwhile, or a handler of the host's would collect the keeper and its exit status.
  sigset_t childEnded;
  sigemptyset(&childEnded);
  sigaddset(&childEnded, SIGCHLD);
  Launch launch{.words = words, .component = getpid()};
  pthread_sigmask(SIG_BLOCK, &childEnded, &launch.programMask);
  const ScopeGuard unblock([&] { pthread_sigmask(SIG_SETMASK, &launch.programMask, nullptr); });

  const std::vector<std::string> places = ProgramPlaces(words[0]);
  for (const std::string& place : places) launch.candidates.push_back(place.c_str());
  const OwnedDescriptor nothing(streams.input < 0 ? open("/dev/null", O_RDONLY | O_CLOEXEC) : -1);
  const std::array wanted = {streams.input < 0 ? nothing.Get() : streams.input, streams.output,
                             streams.errors};
  std::vector<OwnedDescriptor> copies;
  for (size_t stream = 0; stream < wanted.size(); ++stream) {
    launch.streams[stream] = -1;
    if (stream != STDIN_FILENO && wanted[stream] < 0) continue;
    launch.streams[stream] = copies.emplace_back(CopyAboveStreams(wanted[stream])).Get();
    if (launch.streams[stream] < 0) return {};
  }
  int reports[2];
  if (pipe2(reports, O_CLOEXEC) != 0) return {};
  const OwnedDescriptor reading(reports[0]);
  OwnedDescriptor writing = CopyAboveStreams(reports[1]);  // or a dup2 of the keeper's would replace it
  close(reports[1]);
  if (!writing.IsOpen()) return {};
  launch.report = writing.Get();
  sigemptyset(&launch.awaited);
  for (const int number : kKeepersSignals) sigaddset(&launch.awaited, number);
  launch.commandLine = CommandLineArea();

  // No handler of the host's may run in the keeper.
  sigset_t all;
  sigfillset(&all);
  sigset_t held;
  pthread_sigmask(SIG_SETMASK, &all, &held);
  const pid_t keeper = _Fork();
  if (keeper == 0) BeKeeper(launch);
  const int forkError = errno;
  pthread_sigmask(SIG_SETMASK, &held, nullptr);
  writing.Close();
  if (keeper < 0) return {.refusal = forkError};

  int error = 0;
  if (const ssize_t count = TEMP_FAILURE_RETRY(read(reading.Get(), &error, sizeof error)); count != 0) {
    TEMP_FAILURE_RETRY(waitpid(keeper, nullptr, 0));
    return {.refusal = count == sizeof error && error != 0 ? error : EIO};
  }
  return {.exitCode = AwaitExitCode(keeper, endEarly)};
}
