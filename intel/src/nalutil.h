// The small patterns that all Intel layers share: bounded polling, clean-up at the end of a scope,
// owned memory that never throws, and typed access to DMA memory.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "intel/src/nalbits.h"
#include "intel/src/nalos.h"

// What every register of an adapter reads once the adapter has dropped off the bus.
inline constexpr u32 NAL_ALL_ONES = 0xFFFFFFFF;

// The two kinds of wait: in the driver, and asleep.
struct Microseconds {
  u32 Count;
  void Wait() const { NalDelayMicroseconds(Count); }
};
struct Milliseconds {
  u32 Count;
  void Wait() const { NalDelayMilliseconds(Count); }
};

// Asks `done` up to `tries` times and waits after each "no". True as soon as it says yes.
//   NalPoll(100, Microseconds{5}, [&] { return _NalReadMacReg(adapter, reg::MDIC) & kReady; })
template <typename Interval, typename Condition>
bool NalPoll(u32 tries, Interval interval, Condition&& done) {
  for (u32 i = 0; i < tries; ++i) {
    if (done()) return true;
    interval.Wait();
  }
  return false;
}

// The same, but waits before each question.
template <typename Interval, typename Condition>
bool NalWaitAndPoll(u32 tries, Interval interval, Condition&& done) {
  for (u32 i = 0; i < tries; ++i) {
    interval.Wait();
    if (done()) return true;
  }
  return false;
}

// Runs an action when the scope ends, unless dismissed.
//   ScopeGuard release([&] { ReleaseSemaphore(hw); });
template <typename Action>
class [[nodiscard]] ScopeGuard {
 public:
  explicit ScopeGuard(Action action) : action_(std::move(action)) {}
  ScopeGuard(const ScopeGuard&) = delete;
  ScopeGuard& operator=(const ScopeGuard&) = delete;
  ~ScopeGuard() {
    if (armed_) action_();
  }
  void Dismiss() { armed_ = false; }

 private:
  Action action_;
  bool armed_ = true;
};

// Holds a lock until the scope ends.
class [[nodiscard]] NalLockGuard {
 public:
  explicit NalLockGuard(NAL_SPIN_LOCK* lock) : lock_(lock) { NalAcquireSpinLock(lock_); }
  NalLockGuard(const NalLockGuard&) = delete;
  NalLockGuard& operator=(const NalLockGuard&) = delete;
  ~NalLockGuard() { NalReleaseSpinLock(lock_); }

 private:
  NAL_SPIN_LOCK* lock_;
};

// One zeroed object, or `count` of them; null when there is no memory.
template <typename T>
std::unique_ptr<T> NalNew() {
  return std::unique_ptr<T>(new (std::nothrow) T());
}
template <typename T>
std::unique_ptr<T[]> NalNewArray(std::size_t count) {
  return std::unique_ptr<T[]>(new (std::nothrow) T[count]());
}

// Copies one record out of or into DMA memory.
template <typename T>
T NalReadDma(u64 address) {
  static_assert(std::is_trivially_copyable_v<T>);
  T value{};
  NalKtoUMemcpy(&value, address, sizeof value);
  return value;
}
template <typename T>
void NalWriteDma(u64 address, const T& value) {
  static_assert(std::is_trivially_copyable_v<T>);
  NalUtoKMemcpy(address, &value, sizeof value);
}

// Owns one zero-filled block of DMA memory, or nothing. Must not outlive NalExitOs, and the adapter
// must have stopped using the block before it goes.
class NalDmaBlock {
 public:
  NalDmaBlock() = default;
  // Empty when the allocation fails.
  NalDmaBlock(u32 size, u32 alignment) {
    address_ = _NalAllocateMemoryNonPaged(size, alignment, &physical_);
    if (address_ != 0) NalKMemset(address_, 0, size);
  }
  NalDmaBlock(NalDmaBlock&& other) noexcept { *this = std::move(other); }
  NalDmaBlock& operator=(NalDmaBlock&& other) noexcept {
    _NalFreeMemoryNonPaged(std::exchange(address_, std::exchange(other.address_, 0)));
    physical_ = std::exchange(other.physical_, 0);
    return *this;
  }
  ~NalDmaBlock() { _NalFreeMemoryNonPaged(address_); }

  explicit operator bool() const { return address_ != 0; }
  // For NalReadDma and its like.
  u64 Address() const { return address_; }
  // For the adapter.
  u64 PhysicalAddress() const { return physical_; }

 private:
  u64 address_ = 0;
  u64 physical_ = 0;
};
