// An object whose run() executes on a thread of its own.
#pragma once

#include <atomic>
#include <memory>

#include "framework/export.h"
#include "framework/threadtovmanager.h"

// Deleting a Thread waits for its run() to end, by returning, throwing or being canceled. A derived
// class whose run() uses its own members calls WaitForEnd in its destructor, before they go.
class LANPROBE_EXPORT Thread {
 public:
  virtual void run() = 0;
  virtual ~Thread();

  // Does nothing while the thread is under way. A thread that cannot be started is not reported.
  void start();

  // run(), then marks the thread finished.
  void go();

  void cancel();

  // Whether run() has returned; stays false when it threw.
  bool IsFinished() const { return finished; }

 protected:
  // Returns once the thread, if one was started, has ended. Not from run() itself.
  void WaitForEnd();

 private:
  std::atomic<bool> finished = false;
  std::unique_ptr<ThreadTovManager> starter;
};
