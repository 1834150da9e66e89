// The thread starter: runs a function on a thread of the operating system and tracks its state.
#pragma once

#include <pthread.h>

#include <atomic>

#include "framework/export.h"

// Deleting a starter waits for its thread to end, detached or not.
class LANPROBE_EXPORT ThreadTovManager {
 public:
  using Entry = void* (*)(void*);
  enum State { kIdle, kStarted, kRunning };

  // Attribute bits.
  static const int AllClear = 0;
  static const int Detached = 1;  // WaitForCompletion does not wait for it. Set in a new starter.

  // The starter for this operating system; the caller owns it.
  static ThreadTovManager* Create(Entry function);

  explicit ThreadTovManager(Entry function) : entry(function) {}
  virtual ~ThreadTovManager() = default;

  // False when a thread is under way already, or none could be started; a starter whose thread could
  // not be started stays kStarted and starts no other.
  bool Execute(void* entryArgument);

  // Asks the thread to end at its next cancellation point, and goes idle. False when there is none
  // to ask.
  bool Cancel();

  // Joins the thread and goes idle, unless the starter is idle or detached.
  void WaitForCompletion();

  int GetState() const { return state; }
  bool GetAttr(int mask) const { return (attributes & mask) != 0; }
  void SetAttr(int mask, bool on) { attributes = on ? attributes | mask : attributes & ~mask; }

 protected:
  virtual bool StartThread(void* entryArgument) = 0;
  virtual bool CancelThread() = 0;
  virtual void WaitForThreadCompletion() = 0;
  virtual void ThreadExitEvent(void* /*result*/) {}

  // Where every new thread starts. Swallows what the entry function throws.
  static void* TovWrapper(void* manager);

  Entry entry;
  std::atomic<State> state = kIdle;
  void* argument = nullptr;
  int attributes = Detached;
};

class LANPROBE_EXPORT ThreadTovManagerLinux : public ThreadTovManager {
 public:
  using ThreadTovManager::ThreadTovManager;
  ~ThreadTovManagerLinux() override;

 private:
  bool StartThread(void* entryArgument) override;
  bool CancelThread() override;
  void WaitForThreadCompletion() override;
  void ThreadExitEvent(void* result) override;

  void ReapThread();

  pthread_t thread{};
  bool joinable = false;  // The handle is valid and nobody has joined it.
};

LANPROBE_EXPORT pthread_t GetThreadID();
