// The virtual clock.
#include "sim/hardware/clock.h"

#include <atomic>

namespace sim {
namespace {
std::atomic<u64> elapsed = 0;
}

u64 Now() { return elapsed.load(std::memory_order_relaxed); }

void AdvanceClock(u64 microseconds) { elapsed.fetch_add(microseconds, std::memory_order_relaxed); }

}  // namespace sim
