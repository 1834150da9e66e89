// Child processes of the component's own, which the host never hears of.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <optional>

#include "platform/zelcommon/files.h"

// Whether the calling thread's children are made in a process namespace other than the process's own, as
// after unshare --pid without --fork. The first of them is that namespace's first process, and once it has
// ended no process can be made there.
bool ChildrenInNamespaceOfTheirOwn();

// How a child ended.
struct ChildEnd {
  bool exited = false;  // false: a signal killed it
  int code = 0;         // its exit code, or that signal
};

// A copy of the calling process, made as fork makes one, that is the component's alone. Its end raises no
// SIGCHLD, so it wakes no handler of the host's; no wait of the host's for any child (waitpid(-1) without
// __WALL) collects it; and a host that ignores SIGCHLD or keeps no zombies (SA_NOCLDWAIT) does not take its
// end away. Only this object waits for it: through a process descriptor where the kernel has them, else by
// its number with __WALL.
//
// Like _Fork, unlike fork, it runs none of the host's fork handlers (pthread_atfork). The copy starts with
// every signal blocked, so that no handler of the host's runs in it. In the copy of a process with threads
// only what is safe in a signal handler may be called, and the copy ends with _exit.
//
// It is made in the process's own process namespace, also where the calling thread's children go to one of
// their own: there it would be the first process, whose end takes that namespace down for the host too.
class ChildProcess {
 public:
  // Returns in the caller and in the copy, where InCopy() is true. In the caller Started() is false, with
  // errno, when the system made no process (EAGAIN, ENOMEM), or when the thread's children go to a process
  // namespace of their own and the process may not make them in its own (EPERM).
  static ChildProcess Start();

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  // Ends the child if it still runs (SIGKILL), and waits for it.
  ~ChildProcess() { End(); }

  bool InCopy() const { return inCopy_; }
  bool Started() const { return id_ > 0; }
  // In the caller: the child's process ID, as the caller sees it.
  pid_t Id() const { return id_; }
  // In the copy: the signal mask that the caller had.
  const sigset_t& CallersMask() const { return callersMask_; }
  // In the copy, once it has asked for a signal at its parent's death (PR_SET_PDEATHSIG): whether the parent
  // was gone before that, which the signal would not tell.
  bool ParentGone() const;

  // Waits for the child's end, up to `patience` at most; true once it has ended and has been collected. A
  // signal of the host's may cut the wait short.
  bool AwaitEnd(std::chrono::milliseconds patience);
  // Waits for the end however long it takes.
  void AwaitEnd();
  // How it ended. None until then, and none when its end could not be learnt: another waiter collected it.
  const std::optional<ChildEnd>& HowItEnded() const { return end_; }

  // Sends the signal while the child is not collected. False when it could not be sent.
  bool Signal(int number) const;
  // Kills the child unless it has ended, and waits for its end.
  void End();

 private:
  ChildProcess() = default;
  // True once collected, or when nothing is left to collect. Waits for the end when `wait` is.
  bool Collect(bool wait);

  pid_t id_ = -1;
  FileDescriptor process_;  // its process descriptor, where the kernel gives one
  bool collected_ = false;
  std::optional<ChildEnd> end_;
  bool inCopy_ = false;
  sigset_t callersMask_{};
  pid_t parent_ = 0;  // the caller's process ID
};
