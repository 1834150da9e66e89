// An object whose run() executes on a thread of its own.
#include "framework/thread.h"

namespace {

void* spawner(void* thread) {
  static_cast<Thread*>(thread)->go();
  return nullptr;
}

}  // namespace

Thread::~Thread() { WaitForEnd(); }

// The starter's end waits for its thread, which still uses it for a moment after run() has ended.
void Thread::WaitForEnd() { starter.reset(); }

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
