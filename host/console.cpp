// The host's own input and output, out of the component's reach.
#include "host/console.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iterator>
#include <string>
#include <system_error>
#include <tuple>
#include <utility>

namespace host {
namespace {

// Any of them lets the running test end; a second, the same or another, stops the host at once.
constexpr int kInterrupts[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

// What a read of an input that cannot be looked into takes at most: a terminal's line.
constexpr size_t kBlock = 4096;

// Set by the first interrupt. An atomic, since two may be handled at once on two threads.
std::atomic<int> interrupted{0};
static_assert(std::atomic<int>::is_always_lock_free, "read and written by a signal handler");
const char* running = "test";  // What the notice waits for; set before the handler is.
// A pipe that the handler writes to, so that a wait for input wakes up on whichever thread the interrupt
// was handled. Made before the handler is set, and kept for the life of the process.
volatile std::sig_atomic_t wakeUpWriter = -1;
int wakeUpReader = -1;

// As the signal does by default: the process ends of it, a quit with a core file where the system keeps
// them. The first process of a PID namespace is not ended by a signal at its default, so if the process is
// still there, it ends with the status that a shell gives a program ended by the signal.
[[noreturn]] void StopAtOnce(int signal) {
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigaction(signal, &byDefault, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  // Held back while the handler runs; it comes as soon as it is let through.
  raise(signal);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  _exit(128 + signal);
}

void OnInterrupt(int signal) {
  const int savedErrno = errno;
  if (interrupted.exchange(1) != 0) {
    Lookahead::SettleAtOnce();
    StopAtOnce(signal);
  }
  if (wakeUpWriter >= 0) std::ignore = write(wakeUpWriter, "", 1);
  WriteAll(STDERR_FILENO, "\nStopping when this ");
  WriteAll(STDERR_FILENO, running);
  WriteAll(STDERR_FILENO, " has ended. Interrupt again to stop at once.\n");
  errno = savedErrno;
}

void OnInterruptBeforeTheTests(int signal) { StopAtOnce(signal); }

// What the caller ignores stays ignored, SIGTERM aside where `evenTerminate`: a shell without job control
// starts a job in the background with Ctrl-C and quit ignored, and nohup ignores a lost terminal.
void HandleInterrupts(void (*handler)(int), bool evenTerminate) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  // Held back while the handler runs, so that a second one on the same thread cannot cut it short.
  sigemptyset(&action.sa_mask);
  for (const int interrupt : kInterrupts) sigaddset(&action.sa_mask, interrupt);
  for (const int interrupt : kInterrupts) {
    struct sigaction current {};
    const bool ignored = sigaction(interrupt, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
    if (!ignored || (interrupt == SIGTERM && evenTerminate)) sigaction(interrupt, &action, nullptr);
  }
}

// The host's writes report a reader that has gone; the programs that it starts get the default back.
void OnBrokenPipe(int /*signal*/) {}

FileDescriptor PrivateCopy(int fd) { return FileDescriptor(fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1)); }

// The input opened anew, with an open file description of the host's own, which does not block: the
// terminal flushes a typed line on Ctrl-C, so a line that a wait has reported may be gone by the read.
// The description that the shell shares must stay as it is, even if the host is killed. Only a terminal
// and a pipe are opened anew: a regular file never blocks, and keeps the offset that it shares; opening a
// terminal's master side again would make another terminal, and opening a device may set it going.
// Nothing also when neither /proc/self/fd nor the terminal's name may be opened, as after `su` to
// another user; what is opened must be the same file.
FileDescriptor OpenedAnew(int fd) {
  struct stat given {};
  int terminalNumber = 0;
  if (fstat(fd, &given) != 0 || (!S_ISFIFO(given.st_mode) && isatty(fd) == 0) ||
      ioctl(fd, TIOCGPTN, &terminalNumber) == 0) {
    return FileDescriptor();
  }
  char name[256] = "";
  for (const std::string& path : {"/proc/self/fd/" + std::to_string(fd),
                                  std::string(ttyname_r(fd, name, sizeof name) == 0 ? name : "")}) {
    if (path.empty()) continue;
    FileDescriptor again(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    if (again.IsOpen() && fstat(again.Get(), &opened) == 0 && opened.st_dev == given.st_dev &&
        opened.st_ino == given.st_ino && opened.st_rdev == given.st_rdev) {
      return again;
    }
  }
  return FileDescriptor();
}

// Where a read may take as much as there is: a terminal's line discipline in canonical mode ends a read at
// the end of a line, and a read of a datagram takes all of it, whose rest would otherwise be lost. The
// master side of a pseudo-terminal reads what the other side wrote, in no lines.
bool ReadsInBlocks(int fd) {
  termios settings{};
  int terminalNumber = 0;
  if (tcgetattr(fd, &settings) == 0)
    return (settings.c_lflag & ICANON) != 0 && ioctl(fd, TIOCGPTN, &terminalNumber) != 0;
  int type = 0;
  socklen_t size = sizeof type;
  return getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) == 0 && type != SOCK_STREAM;
}

// One byte at a time, up to a line end: where nothing shows where the line ends before it is read.
ssize_t ReadBytes(int fd, void* into, size_t size) {
  char* const bytes = static_cast<char*>(into);
  size_t count = 0;
  while (count < size) {
    const ssize_t last = read(fd, bytes + count, 1);
    if (last <= 0) return count > 0 ? static_cast<ssize_t>(count) : last;
    if (bytes[count++] == '\n') break;
  }
  return static_cast<ssize_t>(count);
}

// Holds the interrupts back on this thread for its life, so that none is handled between a look at
// whether one has come and what the look decides.
class InterruptsHeld {
 public:
  InterruptsHeld() {
    sigset_t interrupts;
    sigemptyset(&interrupts);
    for (const int interrupt : kInterrupts) sigaddset(&interrupts, interrupt);
    pthread_sigmask(SIG_BLOCK, &interrupts, &before_);
  }
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;
  ~InterruptsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

  // The mask to wait with: the interrupts are handled while the wait lasts, and end it.
  const sigset_t& Before() const { return before_; }

  // Handled already, or held back and to be handled as soon as this ends.
  static bool OneCame() {
    if (Console::Interrupted()) return true;
    sigset_t pending;
    if (sigpending(&pending) != 0) return false;
    for (const int interrupt : kInterrupts) {
      if (sigismember(&pending, interrupt) == 1) return true;
    }
    return false;
  }

 private:
  sigset_t before_;
};

}  // namespace

void Console::SettleStandardStreams() {
  for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(stream, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number, since those below are open.
    const int nothing = open("/dev/null", stream == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (nothing != stream && nothing >= 0) {
      dup2(nothing, stream);
      close(nothing);
    }
  }
  // A caller that ignores the signal has chosen that for the programs too.
  struct sigaction action {};
  if (sigaction(SIGPIPE, nullptr, &action) != 0 || action.sa_handler == SIG_IGN) return;
  action.sa_handler = OnBrokenPipe;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGPIPE, &action, nullptr);
}

void Console::StopAtInterrupt() {
  if (getpid() == 1) HandleInterrupts(OnInterruptBeforeTheTests, false);  // Elsewhere the defaults do it.
}

Console::Console() : input_(PrivateCopy(STDIN_FILENO)), output_(PrivateCopy(STDOUT_FILENO)) {
  if (FileDescriptor own = OpenedAnew(input_.Get()); own.IsOpen()) {
    shared_ = std::move(input_);
    input_ = std::move(own);
    inputOfItsOwn_ = true;
  }
  terminal_ = isatty(input_.Get()) != 0;
  // A description that may write would keep the FIFO from ever ending.
  if (terminal_ || (fcntl(shared_.Get(), F_GETFL) & O_ACCMODE) != O_RDONLY) shared_ = FileDescriptor();
  lookahead_ = Lookahead(input_.Get());
  std::ignore = std::freopen("/dev/null", "r", stdin);
  dup2(STDERR_FILENO, STDOUT_FILENO);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
}

// Unlike read, ppoll is not restarted after a signal, so an interrupt ends the wait. Whether one has come is
// looked at with the interrupts held back, before the wait and after every wake-up, so that none can come
// between the look and the wait or the read that it allows.
Console::Input Console::ReadMore(size_t most) {
  if (!input_.IsOpen()) return Input::kEnd;
  // What a look has found there needs no wait.
  if (const size_t seen = lookahead_.UpToLineEnd(); seen > 0) {
    lookahead_.GiveOut(std::min(most, seen), unread_);
    return Input::kMore;
  }
  lookahead_.Settle();
  const InterruptsHeld held;
  const int input = shared_.IsOpen() ? shared_.Get() : input_.Get();
  pollfd waits[] = {{.fd = input, .events = POLLIN}, {.fd = wakeUpReader, .events = POLLIN}};
  while (!InterruptsHeld::OneCame()) {
    for (pollfd& wait : waits) wait.revents = 0;
    if (ppoll(waits, std::size(waits), nullptr, &held.Before()) < 0 && errno != EINTR) return Input::kEnd;
    if (InterruptsHeld::OneCame()) break;
    if (waits[0].revents == 0) continue;

    const ssize_t count = ReadWhatIsThere(most);
    if (count > 0) return Input::kMore;
    // Nothing after all: the terminal flushed the line between the wait and the read.
    if (count == 0 || (errno != EAGAIN && errno != EINTR)) return Input::kEnd;
  }
  return Input::kInterrupted;
}

ssize_t Console::ReadWhatIsThere(size_t most) {
  if (lookahead_.Possible()) {
    const ssize_t seen = lookahead_.Look();
    if (seen > 0) {
      const size_t count = std::min(most, lookahead_.UpToLineEnd());
      lookahead_.GiveOut(count, unread_);
      return static_cast<ssize_t>(count);
    }
    if (lookahead_.Possible()) return seen;  // The end, or nothing yet.
  }
  const bool inBlocks = ReadsInBlocks(input_.Get());
  size_t size = std::min(most, kBlock);
  if (!inputOfItsOwn_) {
    // No more than there is. The terminal sends a Ctrl-C's signal before it flushes the line, so what the
    // look finds is still there unless the signal is now waiting; a flush that comes between the look and
    // the read can still leave the read waiting, the one gap that a description of its own closes.
    int there = 0;
    const bool known = ioctl(input_.Get(), FIONREAD, &there) == 0;
    if (known && InterruptsHeld::OneCame()) {
      errno = EINTR;
      return -1;
    }
    if (known && there > 0) {
      size = std::min(size, static_cast<size_t>(there));
    } else if (!inBlocks) {
      size = 1;  // The wait has found one byte at least.
    }
  }
  // A datagram is read whole, however long: what a read leaves of it is lost.
  if (inBlocks && !terminal_) {
    if (const ssize_t record = recv(input_.Get(), nullptr, 0, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
        record > 0)
      size = static_cast<size_t>(record);
  }
  const size_t before = unread_.size();
  unread_.resize(before + size);
  const ssize_t count = inBlocks ? read(input_.Get(), unread_.data() + before, size)
                                 : ReadBytes(input_.Get(), unread_.data() + before, size);
  unread_.resize(before + std::max<ssize_t>(count, 0));
  return count;
}

std::optional<std::string> Console::ReadLine() {
  if (Interrupted() || refused_) return std::nullopt;
  size_t end = 0;
  while ((end = unread_.find('\n', searched_)) == std::string::npos) {
    searched_ = unread_.size();
    if (unread_.size() > kLongestLine) RefuseTheLine();
    const Input more = ReadMore(kLongestLine + 1 - unread_.size());
    if (more == Input::kMore) continue;
    // A line that was still being written when the operator interrupted is not taken.
    if (more == Input::kInterrupted || Interrupted()) return NoLineAfterInterrupt();
    if (unread_.empty()) return std::nullopt;
    ++lines_;
    searched_ = 0;
    lookahead_.Used();
    return std::exchange(unread_, "");
  }
  if (end > kLongestLine) RefuseTheLine();
  // It came while the line was being read: at a terminal, which has flushed it, it counts as not typed; from
  // any other input it is left for the next reader, as far as the input can have it back.
  if (Interrupted()) return NoLineAfterInterrupt();
  std::string line = unread_.substr(0, end);
  unread_.erase(0, end + 1);
  searched_ = 0;
  ++lines_;
  lookahead_.Used();
  return line;
}

std::nullopt_t Console::NoLineAfterInterrupt() {
  lookahead_.GiveBack(unread_.size());
  std::string().swap(unread_);
  return std::nullopt;
}

void Console::RefuseTheLine() {
  refused_ = true;
  lookahead_.Used();  // As far as it was read, from any input.
  std::string().swap(unread_);
  throw InputError("line " + std::to_string(lines_ + 1) + " of the input is longer than " +
                   std::to_string(kLongestLine >> 20) + " MiB");
}

Console::~Console() { lookahead_.Settle(); }

void Console::Print(const std::string& line) const {
  if (!WriteAll(output_.Get(), line + '\n'))
    throw std::system_error(errno, std::generic_category(), "standard output");
}

// A failure has nowhere to be reported.
void Console::Tell(const std::string& text) { WriteAll(STDERR_FILENO, text); }

bool Console::InputIsTerminal() const { return terminal_; }

void Console::DeferInterrupt(const char* what) {
  running = what;
  if (int ends[2]; wakeUpWriter < 0 && pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
    wakeUpReader = ends[0];
    wakeUpWriter = ends[1];
  }
  // SIGTERM is taken all the same: left ignored, it would only be followed by SIGKILL, which leaves the
  // adapter as the test had it.
  HandleInterrupts(OnInterrupt, true);
}

bool Console::Interrupted() { return interrupted.load() != 0; }

}  // namespace host
