// Child processes made with an exit signal of 0, collected by their process descriptor or with __WALL.
#include "platform/zelcommon/childprocess.h"

#include <fcntl.h>
#include <linux/sched.h>
#include <poll.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

namespace {

using std::chrono::milliseconds;

// Without a process descriptor the end is looked for this often.
constexpr milliseconds kLookPeriod{1};

// Its end sends its parent no signal: the exit signal is 0. Where the kernel gives one, `descriptor`
// receives the child's process descriptor; it stays -1 otherwise.
pid_t CloneQuietly(int* descriptor) {
  clone_args arguments{};
  arguments.flags = CLONE_PIDFD;
  arguments.pidfd = reinterpret_cast<uintptr_t>(descriptor);
  arguments.exit_signal = 0;
  long id = syscall(SYS_clone3, &arguments, sizeof arguments);
  // Before 5.3, or where a filter keeps clone3 out, as container runtimes do: clone, whose flags a
  // kernel before 5.2 takes without a descriptor.
  if (id < 0 && errno == ENOSYS) id = syscall(SYS_clone, CLONE_PIDFD, nullptr, descriptor, nullptr, nullptr);
  // No descriptor left for it: the child is waited for by its number.
  if (id < 0 && (errno == EMFILE || errno == ENFILE)) {
    *descriptor = -1;
    id = syscall(SYS_clone, 0, nullptr, nullptr, nullptr, nullptr);
  }
  return static_cast<pid_t>(id);
}

// Which process namespace a link of /proc stands for; none when it cannot be told.
std::optional<ino_t> Namespace(const char* link) {
  struct stat facts {};
  if (stat(link, &facts) != 0) return std::nullopt;
  return facts.st_ino;
}

// Makes the copy in the process's own process namespace, where processes can be made for as long as the
// machine has room. In a namespace of their own, the first of the thread's children would be that
// namespace's first process, whose end takes the namespace down: no process could be made there after it,
// by the component or by the host. The thread's namespace for children is set back afterwards; where it
// may not be changed, no copy is made, and errno tells why.
pid_t CloneInOwnNamespace(int* descriptor) {
  if (!ChildrenInNamespaceOfTheirOwn()) return CloneQuietly(descriptor);
  const FileDescriptor own(open("/proc/self/ns/pid", O_RDONLY | O_CLOEXEC));
  const FileDescriptor children(open("/proc/thread-self/ns/pid_for_children", O_RDONLY | O_CLOEXEC));
  if (!own.IsOpen() || !children.IsOpen() || setns(own.Get(), CLONE_NEWPID) != 0) return -1;
  const pid_t id = CloneQuietly(descriptor);
  const int error = errno;
  if (id != 0) setns(children.Get(), CLONE_NEWPID);  // The copy's children are made where it is.
  errno = error;
  return id;
}

}  // namespace

bool ChildrenInNamespaceOfTheirOwn() {
  const std::optional<ino_t> own = Namespace("/proc/self/ns/pid");
  return own && Namespace("/proc/thread-self/ns/pid_for_children") != own;  // without /proc, none to tell
}

ChildProcess ChildProcess::Start() {
  ChildProcess child;
  child.parent_ = getpid();
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &child.callersMask_);
  int descriptor = -1;
  const pid_t id = CloneInOwnNamespace(&descriptor);
  if (id == 0) {
    child.inCopy_ = true;
    return child;
  }
  const int error = errno;
  pthread_sigmask(SIG_SETMASK, &child.callersMask_, nullptr);
  if (id > 0) {
    child.id_ = id;
    child.process_ = FileDescriptor(descriptor);
  }
  errno = error;
  return child;
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : id_(std::exchange(other.id_, -1)),
      process_(std::move(other.process_)),
      collected_(other.collected_),
      end_(other.end_),
      inCopy_(other.inCopy_),
      callersMask_(other.callersMask_),
      parent_(other.parent_) {}

bool ChildProcess::ParentGone() const { return getppid() != parent_; }

bool ChildProcess::Collect(bool wait) {
  if (!Started() || collected_) return true;
  const int options = WEXITED | __WALL | (wait ? 0 : WNOHANG);
  siginfo_t info{};
  int result = -1;
  do {
    result = process_.IsOpen() ? waitid(P_PIDFD, process_.Get(), &info, options) : -1;
    // Before 5.4 a process descriptor cannot be waited for: the number is as safe, until it is collected.
    if (!process_.IsOpen() || (result != 0 && errno == EINVAL)) result = waitid(P_PID, id_, &info, options);
  } while (wait && result != 0 && errno == EINTR);
  if (result != 0) {
    if (errno == EINTR) return false;
    collected_ = true;  // ECHILD: a host that waits with __WALL has taken it
    return true;
  }
  if (info.si_pid == 0) return false;  // still running
  collected_ = true;
  end_ = ChildEnd{.exited = info.si_code == CLD_EXITED, .code = info.si_status};
  return true;
}

bool ChildProcess::AwaitEnd(milliseconds patience) {
  if (Collect(false)) return true;
  if (process_.IsOpen()) {
    pollfd end{.fd = process_.Get(), .events = POLLIN};
    poll(&end, 1, static_cast<int>(patience.count()));
    return Collect(false);
  }
  for (milliseconds waited{}; waited < patience; waited += kLookPeriod) {
    poll(nullptr, 0, static_cast<int>(std::min(kLookPeriod, patience - waited).count()));
    if (Collect(false)) return true;
  }
  return false;
}

void ChildProcess::AwaitEnd() { Collect(true); }

bool ChildProcess::Signal(int number) const {
  if (!Started() || collected_) return false;
  if (process_.IsOpen()) {
    if (syscall(SYS_pidfd_send_signal, process_.Get(), number, nullptr, 0) == 0) return true;
    // Gone, and perhaps collected by a host that waits with __WALL: its number may be another's by now.
    if (errno != ENOSYS) return false;
  }
  return kill(id_, number) == 0;  // not collected here, and no descriptor to tell otherwise
}

void ChildProcess::End() {
  if (!Started() || collected_) return;
  Signal(SIGKILL);
  Collect(true);
}
