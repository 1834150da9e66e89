// Starting a program below a keeper process, and waiting for it.
#include "platform/zelcommon/program.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/zelcommon/childprocess.h"
#include "platform/zelcommon/files.h"

namespace {

constexpr std::chrono::milliseconds kCheckPeriod{20};
constexpr int kNotRun = 127;  // as a shell says it

// Tells the keeper to kill the program's group and then itself.
constexpr int kEndSignal = SIGTERM;
// What the death of the keeper's parent, the thread that started it, sends it, after which it ends as for
// kEndSignal. Of all signals only this one also continues a keeper that is stopped, by a debugger say,
// which would otherwise leave the program running on after the host. Sent by the dying thread, it comes
// from the host's process; one from anyone else (a shell's kill -CONT after its kill -STOP) only continues.
constexpr int kParentGoneSignal = SIGCONT;
// What the keeper waits for; it leaves them at their default, and the program gets the host's back.
constexpr std::array kKeepersSignals = {SIGCHLD, kEndSignal, kParentGoneSignal};

// The steps of a start that the system may refuse.
enum class Step : int { kNone, kInput, kMemory, kKeeper, kStreams, kProcess, kProgram };

// What the keeper and the program leave for the component, in memory that the three share. Nothing is
// learnt from the end of a pipe, which any fork of the host's holds for as long as it lives, nor from the
// keeper's exit status, which the first process of a process namespace cannot choose.
struct Report {
  std::atomic<pid_t> keeper = 0;   // the keeper's process ID, as the keeper sees it
  std::atomic<pid_t> program = 0;  // the program's, which is its group's, as the keeper sees it; 0 until made
  std::atomic<int> refusedStep = 0;
  std::atomic<int> error = 0;  // of the refused step
  // The program has ended and its group has been killed; only then do `exited` and `code` hold.
  std::atomic<bool> ended = false;
  std::atomic<bool> exited = false;
  std::atomic<int> code = 0;  // the exit code, or the signal that killed it
  // The keeper is about to collect the program: from then on the group's number may be another's.
  std::atomic<bool> collecting = false;
};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the report is shared between processes");

// The report's memory, shared with the processes that the start makes.
class SharedReport {
 public:
  SharedReport() {
    void* page = mmap(nullptr, sizeof(Report), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page != MAP_FAILED) report_ = new (page) Report;
  }
  SharedReport(const SharedReport&) = delete;
  SharedReport& operator=(const SharedReport&) = delete;
  ~SharedReport() {
    if (report_ != nullptr) munmap(report_, sizeof(Report));
  }

  // Null when there was no memory for it.
  Report* Get() const { return report_; }

 private:
  Report* report_ = nullptr;
};

// The first refusal counts. Safe in a signal handler.
void Refuse(Report& report, Step step, int error) noexcept {
  if (report.refusedStep != 0) return;
  report.error = error;
  report.refusedStep = static_cast<int>(step);
}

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

// Everything that the keeper and the program need, made before the keeper: the copy of a process with
// threads may only make calls that are safe in a signal handler, and may not allocate. The program's fork
// is _Fork, which runs no fork handler: those are the host's, may take locks that another of its threads
// holds, and have no business in the keeper or the program.
struct Launch {
  const char* const* words;
  std::vector<const char*> candidates;
  std::array<int, 3> streams;  // for standard input, output and error; -1 leaves one as it is
  sigset_t awaited;
  // The host's command line, which the keeper would show as its own; empty when unknown.
  iovec commandLine;
  pid_t host;  // the process ID of the host, as the keeper sees it
  Report* report;
};

// Where the process's command line lies, as the system shows it: the area between the fields arg_start and
// arg_end of /proc/self/stat, counted from the state that follows the name.
iovec CommandLineArea() {
  const std::optional<std::string> facts = ReadWholeFile("/proc/self/stat");
  const size_t nameEnd = facts ? facts->rfind(')') : std::string::npos;
  if (nameEnd == std::string::npos) return {};
  constexpr int kArgStart = 45;  // the 48th field; the state is the 3rd
  const char* field = facts->c_str() + nameEnd + 1;
  for (int index = 0; index < kArgStart && field != nullptr; ++index) field = std::strchr(field + 1, ' ');
  if (field == nullptr) return {};
  char* after = nullptr;
  const unsigned long long start = std::strtoull(field, &after, 10);
  const unsigned long long end = std::strtoull(after, nullptr, 10);
  if (end <= start) return {};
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
// the program runs. Without close_range (before 5.9) the open ones are found in /proc, which costs the same
// few calls whatever the limit; only without /proc does the limit bound the numbers to close.
void CloseEveryDescriptor() noexcept {
  if (close_range(0, ~0U, 0) == 0) return;
  const int list = open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (list < 0) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    for (rlim_t descriptor = 0; descriptor < limit.rlim_cur; ++descriptor)
      close(static_cast<int>(descriptor));
    return;
  }
  alignas(dirent64) char entries[2048];
  // A second look finds what the first may have missed while the list changed under it.
  for (bool closed = true; closed;) {
    closed = false;
    lseek(list, 0, SEEK_SET);
    for (ssize_t count; (count = getdents64(list, entries, sizeof entries)) > 0;) {
      for (ssize_t offset = 0; offset < count;) {
        const auto* entry = reinterpret_cast<const dirent64*>(entries + offset);
        offset += entry->d_reclen;
        int number = 0;
        const char* digit = entry->d_name;
        for (; *digit >= '0' && *digit <= '9'; ++digit) number = number * 10 + (*digit - '0');
        if (digit == entry->d_name || *digit != '\0' || number == list) continue;  // "." and ".."
        close(number);
        closed = true;
      }
    }
  }
  close(list);
}

// The program's standard streams, from the caller's descriptors. Each is first copied above the standard
// streams: in a host that has closed its own, a descriptor may have the number of a stream, which setting
// another stream would replace before it had been read or written. False, with errno, when a descriptor
// could not be had.
bool SetUpStreams(const std::array<int, 3>& streams) noexcept {
  std::array<int, 3> copies = {-1, -1, -1};
  for (size_t stream = 0; stream < streams.size(); ++stream) {
    if (streams[stream] >= 0 &&
        (copies[stream] = fcntl(streams[stream], F_DUPFD_CLOEXEC, STDERR_FILENO + 1)) < 0)
      return false;
  }
  for (size_t stream = 0; stream < streams.size(); ++stream) {
    if (copies[stream] >= 0 && dup2(copies[stream], static_cast<int>(stream)) < 0) return false;
  }
  return true;
}

// Between fork and exec, in the program's own group.
[[noreturn]] void BeProgram(const Launch& launch, const sigset_t& mask, pid_t keeper,
                            const std::array<bool, kKeepersSignals.size()>& ignoredByHost) noexcept {
  setpgid(0, 0);
  launch.report->program = getpid();  // before it can start anything of its own
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != keeper) _exit(kNotRun);
  for (size_t i = 0; i < kKeepersSignals.size(); ++i) {
    if (ignoredByHost[i]) SetAction(kKeepersSignals[i], SIG_IGN);
  }
  sigprocmask(SIG_SETMASK, &mask, nullptr);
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
  Refuse(*launch.report, Step::kProgram, error != 0 ? error : denied ? EACCES : ENOENT);
  _exit(kNotRun);
}

// Starts the program, reports how it ended, and kills its group. Every signal stays blocked here, so that
// no handler can run: the two that it waits for are taken by sigwaitinfo.
[[noreturn]] void BeKeeper(const Launch& launch, const ChildProcess& self) noexcept {
  Report& report = *launch.report;
  report.keeper = getpid();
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
  prctl(PR_SET_PDEATHSIG, kParentGoneSignal);
  if (self.ParentGone()) _exit(kNotRun);
  if (!SetUpStreams(launch.streams)) {
    Refuse(report, Step::kStreams, errno);
    _exit(kNotRun);
  }

  const pid_t keeper = getpid();
  const pid_t program = _Fork();
  if (program == 0) BeProgram(launch, self.CallersMask(), keeper, ignoredByHost);
  if (program < 0) {
    Refuse(report, Step::kProcess, errno);
    _exit(kNotRun);
  }
  setpgid(program, program);  // The group is there before anything is sent to it.
  report.program = program;
  CloseEveryDescriptor();

  siginfo_t end{};
  for (;;) {
    siginfo_t sent{};
    const int number = sigwaitinfo(&launch.awaited, &sent);
    if (number == kEndSignal ||
        (number == kParentGoneSignal && (sent.si_pid == launch.host || self.ParentGone()))) {
      kill(-program, SIGKILL);
      report.collecting = true;
      TEMP_FAILURE_RETRY(waitpid(program, nullptr, 0));
      _exit(kNotRun);
    }
    // Learnt without collecting it: until it is collected, its number, which is its group's, stays its own.
    if (number == SIGCHLD && waitid(P_PID, program, &end, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        end.si_pid == program)
      break;
  }
  kill(-program, SIGKILL);  // what the program left running
  report.exited = end.si_code == CLD_EXITED;
  report.code = end.si_status;
  report.ended = true;
  report.collecting = true;
  TEMP_FAILURE_RETRY(waitpid(program, nullptr, 0));
  _exit(0);
}

// Errors of a machine that has no room for what the start needs, rather than of the program.
bool IsShortage(int error) {
  return error == EMFILE || error == ENFILE || error == ENOMEM || error == EAGAIN;
}

ProgramOutcome Refused(Step step, int error) {
  if (step == Step::kProgram && !IsShortage(error)) {
    return {.failure = StartFailure::kProgram,
            .refusal = error,
            .why = DescribeRefusal("the system would not run it", error)};
  }
  const char* what = "the system could not run it";
  switch (step) {
    case Step::kInput:
      what = "no descriptor for its standard input";
      break;
    case Step::kMemory:
      what = "no memory for its start";
      break;
    case Step::kKeeper:
      what =
          ChildrenInNamespaceOfTheirOwn()
              ? "no process could be made for it in the host's process namespace, and one in the namespace "
                "of the host's children would take that down when it ended"
              : "no process could be made for it";
      break;
    case Step::kProcess:
      what = "no process could be made for it";
      break;
    case Step::kStreams:
      what = "its standard streams could not be set up";
      break;
    case Step::kNone:
    case Step::kProgram:
      break;
  }
  return {.failure = StartFailure::kMachine, .refusal = error, .why = DescribeRefusal(what, error)};
}

// The keeper ended without reporting an end of the program's: killed from outside, say.
ProgramOutcome EndNotLearnt(const ChildProcess& keeper) {
  std::string why = "its end could not be learnt: ";
  if (const std::optional<ChildEnd>& end = keeper.HowItEnded(); !end) {
    why += "another waiter collected its keeper";
  } else if (!end->exited) {
    why += "its keeper was killed by signal " + std::to_string(end->code) + " (" + strsignal(end->code) + ")";
  } else {
    why += "its keeper ended with " + std::to_string(end->code);
  }
  return {.failure = StartFailure::kEndUnknown, .why = std::move(why)};
}

// Kills the program's group, once it is known and while it is the program's: the keeper collects the
// program only after it has killed the group itself and said so, and until then the number stays the
// program's. In a process namespace of its own, where its numbers are not the caller's, the group is the
// keeper's to end.
void KillGroup(const ChildProcess& keeper, const Report& report) {
  const pid_t program = report.program;
  if (program > 0 && report.keeper == keeper.Id() && !report.collecting) kill(-program, SIGKILL);
}

ProgramOutcome AwaitOutcome(ChildProcess& keeper, const Report& report, const ProgramCheck& endEarly) {
  bool endedHere = false;
  while (!keeper.AwaitEnd(kCheckPeriod)) {
    if (endedHere) {
      keeper.Signal(SIGKILL);  // A keeper that is stopped or hangs has not ended it.
    } else if (endEarly && endEarly()) {
      endedHere = true;
      KillGroup(keeper, report);
      keeper.Signal(kEndSignal);
    }
  }
  KillGroup(keeper, report);  // what a keeper that did not end as it should has left

  if (const auto step = static_cast<Step>(report.refusedStep.load()); step != Step::kNone)
    return Refused(step, report.error);
  if (report.ended) return {.exitCode = report.exited ? std::optional<int>(report.code) : std::nullopt};
  if (endedHere) return {};
  return EndNotLearnt(keeper);
}

}  // namespace

std::string DescribeRefusal(std::string_view what, int error) {
  std::string text = std::string(what) + ": " + std::strerror(error);
  rlimit limit{};
  if (error == EMFILE && getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    text += " (at most " + std::to_string(limit.rlim_cur) + " a process)";
  return text;
}

ProgramOutcome RunProgram(const char* const* words, const ProgramStreams& streams,
                          const ProgramCheck& endEarly) {
  Launch launch{.words = words};
  const std::vector<std::string> places = ProgramPlaces(words[0]);
  for (const std::string& place : places) launch.candidates.push_back(place.c_str());
  const FileDescriptor nothing(streams.input < 0 ? open("/dev/null", O_RDONLY | O_CLOEXEC) : -1);
  if (streams.input < 0 && !nothing.IsOpen()) return Refused(Step::kInput, errno);
  launch.streams = {streams.input < 0 ? nothing.Get() : streams.input, streams.output, streams.errors};
  sigemptyset(&launch.awaited);
  for (const int number : kKeepersSignals) sigaddset(&launch.awaited, number);
  launch.commandLine = CommandLineArea();
  launch.host = getpid();
  const SharedReport report;
  if (report.Get() == nullptr) return Refused(Step::kMemory, errno);
  launch.report = report.Get();

  ChildProcess keeper = ChildProcess::Start();
  if (keeper.InCopy()) BeKeeper(launch, keeper);
  if (!keeper.Started()) return Refused(Step::kKeeper, errno);
  return AwaitOutcome(keeper, *report.Get(), endEarly);
}
