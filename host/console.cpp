// The host's own input and output, out of the component's reach.
#include "host/console.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <system_error>
#include <tuple>
#include <utility>

namespace host {
namespace {

// Any of them lets the running test end; a second, the same or another, stops the host at once.
constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t interrupted = 0;
const char* running = "test";  // What the notice waits for; set before the handler is.

void OnInterrupt(int /*signal*/) {
  const int savedErrno = errno;
  interrupted = 1;
  // A signal that the host does not handle (SIGHUP under nohup) keeps its disposition.
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  for (const int interrupt : kInterrupts) {
    struct sigaction current {};
    if (sigaction(interrupt, nullptr, &current) == 0 && current.sa_handler == OnInterrupt) {
      sigaction(interrupt, &byDefault, nullptr);
    }
  }
  WriteAll(STDERR_FILENO, "\nStopping when this ");
  WriteAll(STDERR_FILENO, running);
  WriteAll(STDERR_FILENO, " has ended. Interrupt again to stop at once.\n");
  errno = savedErrno;
}

// The host's writes report a reader that has gone; the programs that it starts get the default back.
void OnBrokenPipe(int /*signal*/) {}

FileDescriptor PrivateCopy(int fd) { return FileDescriptor(fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1)); }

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

Console::Console() : input_(PrivateCopy(STDIN_FILENO)), output_(PrivateCopy(STDOUT_FILENO)) {
  std::ignore = std::freopen("/dev/null", "r", stdin);
  dup2(STDERR_FILENO, STDOUT_FILENO);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
}

bool Console::ReadMore() {
  // Unlike read, ppoll is not restarted after a signal, so an interrupt is noticed. The interrupts are held
  // back from the look at the flag until the wait has begun: one that came in between would otherwise
  // leave the host waiting for a line that it must not take.
  sigset_t interrupts;
  sigemptyset(&interrupts);
  for (const int interrupt : kInterrupts) sigaddset(&interrupts, interrupt);
  sigset_t held;
  pthread_sigmask(SIG_BLOCK, &interrupts, &held);
  pollfd ready{.fd = input_.Get(), .events = POLLIN};
  const int waited = !input_.IsOpen() || Interrupted() ? 0 : ppoll(&ready, 1, nullptr, &held);
  const int error = errno;
  pthread_sigmask(SIG_SETMASK, &held, nullptr);
  if (waited == 0) return false;
  if (waited < 0) return error == EINTR;

  char chunk[4096];
  const ssize_t count = read(input_.Get(), chunk, sizeof chunk);
  if (count > 0) unread_.append(chunk, count);
  return count > 0;
}

std::optional<std::string> Console::ReadLine() {
  if (Interrupted()) return std::nullopt;
  size_t end = 0;
  while ((end = unread_.find('\n')) == std::string::npos) {
    if (ReadMore()) continue;
    // A line that was still being written when the operator interrupted is not taken.
    if (unread_.empty() || Interrupted()) return std::nullopt;
    return std::exchange(unread_, "");
  }
  if (Interrupted()) return std::nullopt;  // It came while the line was being read.
  std::string line = unread_.substr(0, end);
  unread_.erase(0, end + 1);
  return line;
}

void Console::Print(const std::string& line) const {
  if (!WriteAll(output_.Get(), line + '\n'))
    throw std::system_error(errno, std::generic_category(), "standard output");
}

// A failure has nowhere to be reported.
void Console::Tell(const std::string& text) { WriteAll(STDERR_FILENO, text); }

bool Console::InputIsTerminal() const { return isatty(input_.Get()) != 0; }

void Console::DeferInterrupt(const char* what) {
  running = what;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  action.sa_flags = SA_RESTART;
  // Held back while the handler runs, so that a second one finds the default in force.
  sigemptyset(&action.sa_mask);
  for (const int interrupt : kInterrupts) sigaddset(&action.sa_mask, interrupt);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // Under nohup a lost terminal must not end the run.
  if (std::signal(SIGHUP, SIG_IGN) != SIG_IGN) sigaction(SIGHUP, &action, nullptr);
}

bool Console::Interrupted() { return interrupted != 0; }

}  // namespace host
