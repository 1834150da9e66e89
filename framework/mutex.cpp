// A mutex whose lock gives up after a time, and a scoped lock on it.
#include "framework/mutex.h"

#include <cstdint>
#include <stdexcept>
#include <utility>

#include "platform/zelcommon/text.h"
#include "platform/zelcommon/timing.h"

void Mutex::Lock(unsigned int seconds, int line, const char* file) {
  constexpr int kPauseMs = 10;
  constexpr std::uint64_t kAttemptsPerSecond = 1000 / kPauseMs;

  for (std::uint64_t attempt = 1; !mutex.try_lock(); ++attempt) {
    if (attempt >= seconds * kAttemptsPerSecond) {
      throw std::runtime_error(
          strprintf("Mutex Locking ErrorFile: %s   Line: %d", file ? file : "unknown", line));
    }
    SleepMS(kPauseMs);
  }
  holderLine = line;
}

void Mutex::Unlock() {
  holderLine = 0;
  mutex.unlock();
}

MutexLock::MutexLock(Mutex& toLock, unsigned int seconds, int line) : mutex(&toLock) {
  mutex->Lock(seconds, line, nullptr);
}

void MutexLock::Unlock() {
  if (std::exchange(locked, false)) mutex->Unlock();
}
