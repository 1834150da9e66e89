// The component's own child processes, of which the host hears nothing.
#include "platform/zelcommon/childprocess.h"

#include <gmock/gmock.h>
#include <linux/sched.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <functional>
#include <thread>

#include "platform/zelcommon/files.h"
#include "sim/machine.h"
#include "tests/support/childways.h"
#include "tests/support/filesystem.h"

namespace {

namespace fs = std::filesystem;

class ChildProcesses : public testing::Test {
 protected:
  // What `work` returns, from a forked process; -1 when it could not be run.
  static int InProcessOfItsOwn(const std::function<int()>& work) {
    const pid_t process = fork();
    if (process == 0) _exit(work());
    int status = 0;
    if (process < 0 || waitpid(process, &status, 0) != process || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }

  sim::Machine machine_{sim::MachineOptions{}};
};

// Whatever the host does with SIGCHLD, in any thread, the child's end is the component's to learn, and
// the host's handler is never called for it.
TEST_F(ChildProcesses, TheHostNeitherHearsNorTakesTheEnd) {
  support::UnderEveryChildWay([](const char* way) {
    for (const int code : {0, 5, 9}) {
      ChildProcess child = ChildProcess::Start();
      if (child.InCopy()) _exit(code);
      ASSERT_TRUE(child.Started()) << way;
      child.AwaitEnd();
      ASSERT_TRUE(child.HowItEnded()) << way;
      EXPECT_TRUE(child.HowItEnded()->exited) << way;
      EXPECT_EQ(child.HowItEnded()->code, code) << way;
    }
  });
  EXPECT_EQ(support::childSignalsHeard, 0);
}

TEST_F(ChildProcesses, AChildThatIsEndedIsKilledAndCollected) {
  ChildProcess child = ChildProcess::Start();
  if (child.InCopy()) {
    for (;;) pause();
  }
  ASSERT_TRUE(child.Started());
  EXPECT_FALSE(child.AwaitEnd(std::chrono::milliseconds(50)));
  child.End();
  ASSERT_TRUE(child.HowItEnded());
  EXPECT_FALSE(child.HowItEnded()->exited);
  EXPECT_EQ(child.HowItEnded()->code, SIGKILL);
}

// A host that waits with __WALL collects the child, and the system gives its number to another process:
// a signal meant for the child never reaches that one. Tried as the first process of a namespace of this
// user's, where a process may be given a chosen number.
TEST_F(ChildProcesses, ASignalForAChildThatAnotherCollectedReachesNoOneElse) {
  const auto signalsAfterTheNumberIsReused = [] {
    ChildProcess child = ChildProcess::Start();
    if (child.InCopy()) _exit(0);
    if (!child.Started()) return 10;
    siginfo_t ended{};
    pid_t number = child.Id();
    if (waitid(P_PID, number, &ended, WEXITED | __WALL) != 0) return 11;
    clone_args arguments{};
    arguments.exit_signal = SIGCHLD;
    arguments.set_tid = reinterpret_cast<uintptr_t>(&number);
    arguments.set_tid_size = 1;
    const long stranger = syscall(SYS_clone3, &arguments, sizeof arguments);
    if (stranger == 0) {
      for (;;) pause();
    }
    if (stranger != number) return 12;
    const bool sent = child.Signal(SIGTERM);
    int status = 0;
    const bool untouched = waitpid(number, &status, WNOHANG) == 0;
    kill(number, SIGKILL);
    waitpid(number, nullptr, 0);
    return sent || !untouched ? 1 : 0;
  };
  EXPECT_EQ(InProcessOfItsOwn([&] {
              if (unshare(CLONE_NEWPID) != 0) return 30;
              return InProcessOfItsOwn(signalsAfterTheNumberIsReused);
            }),
            0);
}

// Where the host makes its children in a process namespace of their own, the first would be that
// namespace's first process, whose end takes it down: the component's are made in the host's namespace, and
// the host's own first child is still the first there. Where that may not be done (the namespace belongs to
// a user of more rights), none is made.
TEST_F(ChildProcesses, AChildIsNeverTheFirstOfTheHostsChildrensProcessNamespace) {
  const auto startsTwiceAndLeavesTheNamespaceNew = [] {
    if (unshare(CLONE_NEWPID) != 0 || !ChildrenInNamespaceOfTheirOwn()) return 10;
    for (int start = 0; start < 2; ++start) {
      ChildProcess child = ChildProcess::Start();
      if (child.InCopy()) _exit(getpid() != 1 && !child.ParentGone() ? 0 : 1);
      if (!child.Started()) return errno == EPERM ? 20 : 11;
      child.AwaitEnd();
      if (!child.HowItEnded() || child.HowItEnded()->code != 0) return 12;
    }
    return InProcessOfItsOwn([] { return getpid() == 1 ? 0 : 13; });
  };
  // This namespace is the machine's first, which belongs to a user of more rights.
  EXPECT_EQ(InProcessOfItsOwn(startsTwiceAndLeavesTheNamespaceNew), 20);
  // A namespace of this user's, whose first process unshares again.
  EXPECT_EQ(InProcessOfItsOwn([&] {
              if (unshare(CLONE_NEWPID) != 0) return 30;
              return InProcessOfItsOwn(startsTwiceAndLeavesTheNamespaceNew);
            }),
            0);
}

// Where /proc is not mounted, a file made beside its name takes the umask, which is asked of a child: one
// that the host hears nothing of.
TEST_F(ChildProcesses, TheUmaskIsAskedOfAChildThatTheHostDoesNotHear) {
  EXPECT_EQ(InProcessOfItsOwn([] {
              support::AsIfTheFileSystemLacked({});
              std::signal(SIGCHLD, support::ReapEveryChild);
              if (unshare(CLONE_NEWNS) != 0 ||
                  mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                  mount("none", "/proc", "tmpfs", 0, nullptr) != 0 || fs::exists("/proc/self/fd"))
                return 9;
              umask(027);
              if (!WriteAfresh("new", "made")) return 1;
              struct stat facts {};
              if (stat("new", &facts) != 0 || (facts.st_mode & 0777) != 0640) return 2;
              return support::childSignalsHeard == 0 ? 0 : 4;
            }),
            0);
}

}  // namespace
