// The thread starter, and its implementation on POSIX threads.
#include "framework/threadtovmanager.h"

#include <exception>
#include <utility>

#include "framework/scopeexit.h"

const int ThreadTovManager::AllClear;
const int ThreadTovManager::Detached;

ThreadTovManager* ThreadTovManager::Create(Entry function) { return new ThreadTovManagerLinux(function); }

// A start that failed leaves the starter in kStarted: it is used up.
bool ThreadTovManager::Execute(void* entryArgument) {
  State expected = kIdle;
  if (!state.compare_exchange_strong(expected, kStarted)) return false;
  return StartThread(entryArgument);
}

bool ThreadTovManager::Cancel() {
  if (state == kIdle || !CancelThread()) return false;
  state = kIdle;
  return true;
}

void ThreadTovManager::WaitForCompletion() {
  if (state == kIdle || GetAttr(Detached)) return;
  WaitForThreadCompletion();
  state = kIdle;
}

void* ThreadTovManager::TovWrapper(void* manager) {
  auto* self = static_cast<ThreadTovManager*>(manager);
  if (self->entry == nullptr) return nullptr;

  self->state = kRunning;
  void* result = nullptr;
  {
    // A cancellation unwinds through here, and the starter goes idle then too.
    const ScopeExit goIdle([self] { self->state = kIdle; });
    try {
      result = self->entry(self->argument);
    } catch (...) {
      // A cancellation unwinds the stack without an exception object, and has to go on.
      if (!std::current_exception()) throw;
      result = nullptr;
    }
  }
  self->ThreadExitEvent(result);
  return result;
}

ThreadTovManagerLinux::~ThreadTovManagerLinux() { ReapThread(); }

// The thread is always created joinable, and let go only when the starter is done with it: the
// handle of a detached thread can turn invalid between a look at the state and a cancellation, and a
// thread that still runs uses its starter.
bool ThreadTovManagerLinux::StartThread(void* entryArgument) {
  ReapThread();
  argument = entryArgument;
  joinable = entry != nullptr && pthread_create(&thread, nullptr, TovWrapper, this) == 0;
  return joinable;
}

bool ThreadTovManagerLinux::CancelThread() { return joinable && pthread_cancel(thread) == 0; }

void ThreadTovManagerLinux::WaitForThreadCompletion() {
  if (std::exchange(joinable, false)) pthread_join(thread, nullptr);  // Its result is not wanted.
}

void ThreadTovManagerLinux::ThreadExitEvent(void* result) { pthread_exit(result); }

// A thread cannot wait for itself; one that ends its own starter is let go.
void ThreadTovManagerLinux::ReapThread() {
  if (!std::exchange(joinable, false)) return;
  if (pthread_equal(thread, pthread_self())) {
    pthread_detach(thread);
  } else {
    pthread_join(thread, nullptr);
  }
}

pthread_t GetThreadID() { return pthread_self(); }
