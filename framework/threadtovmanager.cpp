// The thread starter, and its implementation on POSIX threads.
#include "framework/threadtovmanager.h"

#include <exception>
#include <utility>

#include "framework/scopeexit.h"

const int ThreadTovManager::AllClear;
const int ThreadTovManager::Detached;

ThreadTovManager* ThreadTovManager::Create(Entry function) { return new ThreadTovManagerLinux(function); }

bool ThreadTovManager::Execute(void* entryArgument) {
  State expected = kIdle;
  if (!state.compare_exchange_strong(expected, kStarted)) return false;
  if (StartThread(entryArgument)) return true;
  state = kIdle;
  return false;
}

bool ThreadTovManager::Cancel() { return state != kIdle && CancelThread(); }

void ThreadTovManager::WaitForCompletion() {
  if (!GetAttr(Detached)) WaitForThreadCompletion();
}

void* ThreadTovManager::TovWrapper(void* manager) {
  auto* self = static_cast<ThreadTovManager*>(manager);

  // Going idle is the thread's last use of the starter, however it ends.
  const ScopeExit goIdle([self] { self->state = kIdle; });

  if (self->entry == nullptr) return nullptr;
  self->state = kRunning;
  void* result = nullptr;
  try {
    result = self->entry(self->argument);
  } catch (...) {
    // A cancellation unwinds the stack without an exception object, and has to go on.
    if (!std::current_exception()) throw;
  }
  self->ThreadExitEvent(result);
  return result;
}

ThreadTovManagerLinux::~ThreadTovManagerLinux() { ReleaseThread(); }

// The thread is always created joinable, and detached only when the starter is done with it: the
// handle of a detached thread can turn invalid between a look at the state and a cancellation.
bool ThreadTovManagerLinux::StartThread(void* entryArgument) {
  ReleaseThread();
  argument = entryArgument;
  joinable = entry != nullptr && pthread_create(&thread, nullptr, TovWrapper, this) == 0;
  return joinable;
}

bool ThreadTovManagerLinux::CancelThread() { return joinable && pthread_cancel(thread) == 0; }

void ThreadTovManagerLinux::WaitForThreadCompletion() {
  if (std::exchange(joinable, false)) pthread_join(thread, nullptr);
}

void ThreadTovManagerLinux::ThreadExitEvent(void* result) { pthread_exit(result); }

void ThreadTovManagerLinux::ReleaseThread() {
  if (std::exchange(joinable, false)) pthread_detach(thread);
}

pthread_t GetThreadID() { return pthread_self(); }
