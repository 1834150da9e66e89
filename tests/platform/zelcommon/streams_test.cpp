// What the library writes to the host's standard output and standard error, once nobody reads them.
#include <gmock/gmock.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <functional>

#include "platform/zelcommon/streams.h"
#include "platform/zelcommon/trace.h"
#include "tests/support/scratch.h"

namespace {

using support::SigpipeCounter;
using support::UnreadStream;

// True only while SIGPIPE is blocked and waiting; one that was delivered no longer shows here.
bool IsPending() {
  sigset_t pending;
  sigpending(&pending);
  return sigismember(&pending, SIGPIPE) == 1;
}

bool IsBlocked() {
  sigset_t mask;
  // With a null new set, the call changes nothing and only reports the thread's mask.
  pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  return sigismember(&mask, SIGPIPE) == 1;
}

// Takes a pending SIGPIPE, if there is one.
bool TakeSigpipe() {
  sigset_t sigpipe;
  sigemptyset(&sigpipe);
  sigaddset(&sigpipe, SIGPIPE);
  // A zero timeout makes the wait a poll, which fails at once if nothing is pending. The caller
  // must have SIGPIPE blocked, or it would be delivered instead of waiting to be taken.
  constexpr timespec kNoWait{};
  return sigtimedwait(&sigpipe, nullptr, &kNoWait) == SIGPIPE;
}

// A thread that holds SIGPIPE back for itself, for as long as this lives.
class HostBlocksSigpipe {
 public:
  HostBlocksSigpipe() {
    sigset_t sigpipe;
    sigemptyset(&sigpipe);
    sigaddset(&sigpipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &sigpipe, &saved_);
  }
  ~HostBlocksSigpipe() {
    // Pending signals have to go before the old mask returns. Unblocking with one still pending
    // would deliver it, and by default SIGPIPE ends the process.
    while (TakeSigpipe()) {
    }
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
  }

 private:
  sigset_t saved_;
};

// One way to write, with the descriptor it ends up on, so that the test knows which stream to
// leave without a reader.
struct Writer {
  const char* name;
  int stream;
  std::function<void()> write;
};

const Writer kWriters[] = {
    {"dbgprintf", STDERR_FILENO, [] { dbgprintf("%s\n", "a trace"); }},
    {"StreamPrintf", STDOUT_FILENO, [] { StreamPrintf(stdout, "%d lines\n", 2); }},
    {"StreamWrite", STDERR_FILENO, [] { StreamWrite(stderr, "as it stands"); }},
    {"StreamPuts", STDOUT_FILENO, [] { StreamPuts("a line"); }},
    {"StreamPerror", STDERR_FILENO, [] { StreamPerror("open"); }},
};

class StandardStreams : public testing::Test {
 protected:
  // Traces are on for each test, so that dbgprintf has something to write, and off again after it.
  StandardStreams() { EnableDebugOutput(true); }
  ~StandardStreams() override { EnableDebugOutput(false); }
};

TEST_F(StandardStreams, AStreamThatNobodyReadsRaisesNoSigpipeAndKeepsErrno) {
  for (const Writer& writer : kWriters) {
    // Lives longer than the broken stream below, so a signal raised while that one is torn down is
    // counted too.
    const SigpipeCounter host;
    {
      const UnreadStream gone(writer.stream);
      // Any value will do that differs from EPIPE, which a write without a reader sets.
      errno = EACCES;
      writer.write();
      EXPECT_EQ(errno, EACCES) << writer.name;
    }
    EXPECT_EQ(SigpipeCounter::Count(), 0) << writer.name;
    // Not delivering the signal isn't enough: one left pending, or a mask left changed, would
    // reach the host later.
    EXPECT_FALSE(IsPending()) << writer.name;
    EXPECT_FALSE(IsBlocked()) << writer.name;
  }
}

TEST_F(StandardStreams, AHostThatHoldsSigpipeBackFindsOnlyItsOwnPending) {
  for (const bool hostRaisedOne : {false, true}) {
    const HostBlocksSigpipe host;
    // Blocked, so it stays pending. The library's own write must neither consume it nor, in the
    // other pass, leave one behind.
    if (hostRaisedOne) raise(SIGPIPE);
    {
      const UnreadStream gone(STDERR_FILENO);
      dbgprintf("a trace\n");
    }
    EXPECT_TRUE(IsBlocked());
    // Pending signals of one kind don't queue up, so a single take tells whether there was one.
    EXPECT_EQ(TakeSigpipe(), hostRaisedOne);
  }
}

}  // namespace
