// Threads, mutexes, libraries loaded at run time and file locks.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <future>
#include <stdexcept>

#include "framework/dynamiclib.h"
#include "framework/fileutil.h"
#include "framework/mutex.h"
#include "framework/thread.h"
#include "platform/zelcommon/files.h"
#include "platform/zelcommon/timing.h"
#include "tests/support/scratch.h"

namespace {

bool Eventually(const std::function<bool()>& condition) {
  // Makes up to 10,000 sleeps of a millisecond, so at least ten seconds pass before it gives up.
  // The condition is asked once more at the end, so it must stay true once it is true.
  for (int waited = 0; waited < 10'000 && !condition(); ++waited) SleepMS(1);
  return condition();
}

void* WaitFor(void* future) {
  static_cast<std::future<void>*>(future)->wait();
  return nullptr;
}

TEST(ThreadStarter, RunsOneThreadAtATimeAndJoinsOnlyWhenNotDetached) {
  // The promise holds the thread in its entry function until the test lets go. It and its future
  // are declared before the starter, so they outlive it.
  std::promise<void> release;
  std::future<void> released = release.get_future();
  const std::unique_ptr<ThreadTovManager> starter(ThreadTovManager::Create(WaitFor));
  EXPECT_FALSE(starter->Cancel());
  ASSERT_TRUE(starter->Execute(&released));
  EXPECT_FALSE(starter->Execute(&released));
  // This returns although the thread is still blocked, because the starter begins detached. A join
  // here would never end, as the promise is fulfilled only further down.
  starter->WaitForCompletion();
  EXPECT_TRUE(Eventually([&] { return starter->GetState() == ThreadTovManager::kRunning; }));

  release.set_value();
  starter->SetAttr(ThreadTovManager::Detached, false);
  starter->WaitForCompletion();
  EXPECT_EQ(starter->GetState(), ThreadTovManager::kIdle);

  const std::unique_ptr<ThreadTovManager> withoutEntry(ThreadTovManager::Create(nullptr));
  EXPECT_FALSE(withoutEntry->Execute(nullptr));
  EXPECT_EQ(withoutEntry->GetState(), ThreadTovManager::kStarted) << "a failed start uses the starter up";
  EXPECT_FALSE(withoutEntry->Execute(nullptr));
  EXPECT_FALSE(withoutEntry->Cancel());
  withoutEntry->SetAttr(ThreadTovManager::Detached, false);
  // No thread was started, so even a joining wait must return.
  withoutEntry->WaitForCompletion();
}

TEST(ThreadStarter, ACanceledStarterIsIdleAndItsDeletionWaitsForTheThread) {
  static std::atomic<bool> ended = false;
  struct Unwound {
    ~Unwound() { ended = true; }
  };
  std::unique_ptr<ThreadTovManager> starter(ThreadTovManager::Create([](void*) -> void* {
    // Cancellation unwinds the stack, so the destructor marks the thread's end. pause is a
    // cancellation point, which lets the endless loop be left.
    const Unwound unwound;
    for (;;) pause();
  }));
  ASSERT_TRUE(starter->Execute(nullptr));
  ASSERT_TRUE(Eventually([&] { return starter->GetState() == ThreadTovManager::kRunning; }));
  EXPECT_TRUE(starter->Cancel());
  EXPECT_EQ(starter->GetState(), ThreadTovManager::kIdle);
  EXPECT_FALSE(starter->Cancel());
  starter.reset();
  // The flag is read without polling, because the deletion must already have waited for the
  // thread.
  EXPECT_TRUE(ended);
}

TEST(ThreadStarter, AThreadThatThrowsOrIsCanceledEndsAndTheProcessGoesOn) {
  // An int is not derived from std::exception, so a handler for that class would not stop it from
  // ending the process.
  const std::unique_ptr<ThreadTovManager> thrower(ThreadTovManager::Create([](void*) -> void* { throw 1; }));
  ASSERT_TRUE(thrower->Execute(nullptr));
  EXPECT_TRUE(Eventually([&] { return thrower->GetState() == ThreadTovManager::kIdle; }));

  struct Sleeper : Thread {
    void run() override {
      id = GetThreadID();
      // Set after id: the atomic flag publishes the id to the test, which reads it only once
      // started is true.
      started = true;
      pause();
    }
    pthread_t id{};
    std::atomic<bool> started = false;
  } sleeper;
  sleeper.start();
  EXPECT_TRUE(Eventually([&] { return sleeper.started.load(); }));
  EXPECT_FALSE(pthread_equal(sleeper.id, GetThreadID()));
  sleeper.cancel();
  EXPECT_FALSE(sleeper.IsFinished());
}

TEST(Mutex, ALockWaitsForTheHolderButNotForEver) {
  Mutex mutex;
  const auto lockElsewhere = [&](unsigned int seconds) {
    return std::async(std::launch::async, [&mutex, seconds] {
      mutex.Lock(seconds, 12, "here.cpp");
      mutex.Unlock();
    });
  };
  MutexLock lock(mutex, 0, __LINE__);
  // Zero seconds means no wait. get() brings the exception over from the other thread, and the 12
  // and here.cpp in its text are the arguments given to Lock.
  EXPECT_THAT([&] { lockElsewhere(0).get(); }, testing::ThrowsMessage<std::runtime_error>(testing::StrEq(
                                                   "Mutex Locking ErrorFile: here.cpp   Line: 12")));

  // The copy of a held mutex is a free mutex of its own, so locking it needs no wait.
  Mutex copy(mutex);
  EXPECT_NO_THROW(MutexLock(copy, 0, __LINE__));

  auto waiter = lockElsewhere(30);
  EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  lock.Unlock();
  EXPECT_NO_THROW(waiter.get());
}

TEST(DynamicLibraries, AreOpenedSearchedAndNamed) {
  // The %n would be taken for a conversion if the path, or a message quoting it, were used as a
  // format.
  EXPECT_EQ(OpenDynamicLib("/no/such/%n.so"), DLIB_NONE);
  void* library = OpenDynamicLib("libm.so.6");
  ASSERT_NE(library, DLIB_NONE);
  EXPECT_NE(GetFnAddress(library, "cos"), nullptr);
  EXPECT_EQ(CloseDynamicLib(library), 0);

  // Only the last part of the path counts, so the .so in the directory's name does not matter.
  EXPECT_EQ(GetLibName("/usr/lib.so/libfoo.so.6"), "foo");
  EXPECT_EQ(GetLibName("plain"), "plain");
}

TEST(FileLocks, CoverTheFilesLengthFromTheOffset) {
  const support::ScratchDirectory scratch;
  support::WriteFile("file", "0123456789");
  const FileDescriptor file(open("file", O_RDWR));
  // These locks belong to the open file description, so a second open is needed to see the first
  // one's lock as a conflict.
  const FileDescriptor observer(open("file", O_RDWR));
  const auto lockSeen = [&] {
    // The remaining fields are zero, so the query covers the whole file, and l_pid is zero as
    // F_OFD_GETLK demands.
    flock query{.l_type = F_WRLCK};
    fcntl(observer.Get(), F_OFD_GETLK, &query);
    return query.l_type == F_UNLCK ? "none"
                                   : std::to_string(query.l_start) + "+" + std::to_string(query.l_len);
  };
  lseek(file.Get(), 4, SEEK_SET);
  ASSERT_EQ(lockfile(file.Get()), 0);
  // The length is that of the whole file, ten bytes, counted from offset 4, so the lock reaches
  // past the end.
  EXPECT_EQ(lockSeen(), "4+10");
  ASSERT_EQ(unlockfile(file.Get()), 0);
  EXPECT_EQ(lockSeen(), "none");
}

}  // namespace
