// The virtual clock.
#include "sim/hardware/clock.h"

#include <atomic>
#include <cerrno>
#include <ctime>

namespace sim {
namespace {
// Keeps one virtual time for the whole process, which Wait advances, and can make each wait last
// in real time too.
std::atomic<u64> elapsed = 0;
std::atomic<bool> sleeps = false;
}  // namespace

u64 Now() { return elapsed.load(std::memory_order_relaxed); }

void Wait(u64 microseconds) {
  elapsed.fetch_add(microseconds, std::memory_order_relaxed);
  if (!sleeps.load(std::memory_order_relaxed)) return;
  timespec left{static_cast<time_t>(microseconds / 1000000),
                static_cast<long>(microseconds % 1000000 * 1000)};
  // An interrupted sleep leaves the rest in `left`, so the loop resumes instead of starting over.
  while (clock_nanosleep(CLOCK_MONOTONIC, 0, &left, &left) == EINTR) {
  }
}

void SetRealTime(bool real_time) { sleeps = real_time; }

}  // namespace sim
