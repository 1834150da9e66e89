// A mutex whose lock gives up after a time, and a scoped lock on it.
#pragma once

#include <atomic>
#include <mutex>

#include "framework/export.h"

class LANPROBE_EXPORT Mutex {
 public:
  Mutex() = default;
  // The copy is a mutex of its own, and unlocked.
  Mutex(const Mutex& other) : holderLine(other.holderLine.load()) {}
  Mutex& operator=(const Mutex&) = delete;

  // Tries at least once, and throws std::runtime_error when the time is up. Line and file say who
  // asks; the file may be null.
  void Lock(unsigned int seconds, int line, const char* file);
  void Unlock();

 private:
  std::mutex mutex;
  std::atomic<int> holderLine = 0;  // For whoever debugs a deadlock; 0 when free.
};

class LANPROBE_EXPORT MutexLock {
 public:
  MutexLock(Mutex& toLock, unsigned int seconds, int line);
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;
  ~MutexLock() { Unlock(); }

  // Releases the mutex early. A second call does nothing.
  void Unlock();

 private:
  Mutex* mutex;
  bool locked = true;
};
