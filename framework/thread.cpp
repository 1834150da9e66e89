// An object whose run() executes on a thread of its own.
#include "framework/thread.h"

namespace {

void* spawner(void* thread) {
  static_cast<Thread*>(thread)->go();
  return nullptr;
}

}  // namespace

// The thread still uses its starter for a moment after run() has ended, so that moment is waited for.
Thread::~Thread() {
  if (!starter) return;
  starter->SetAttr(ThreadTovManager::Detached, false);
  starter->WaitForCompletion();
}

void Thread::start() {
  if (!starter) starter.reset(ThreadTovManager::Create(spawner));
  starter->Execute(this);
}

void Thread::go() {
  run();
  finished = true;
}

void Thread::cancel() {
  if (starter) starter->Cancel();
}
