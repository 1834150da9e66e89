// The services that are the same in both access modes: ports, time, heap memory and locks.
#include <unistd.h>

#include <cstdlib>

#include "intel/src/nalioctllib.h"
#include "intel/src/nalos.h"

bool NalOsSupportsIoMode() { return true; }
u8 NalReadPort8(u16 port) { return NalReadPort8Ioctl(port); }
u16 NalReadPort16(u16 port) { return NalReadPort16Ioctl(port); }
u32 NalReadPort32(u16 port) { return NalReadPort32Ioctl(port); }
u8 NalWritePort8(u16 port, u8 value) { return NalWritePort8Ioctl(port, value); }
u8 NalWritePort32(u16 port, u32 value) { return NalWritePort32Ioctl(port, value); }

void NalDelayMilliseconds(u32 milliseconds) {
  for (u32 i = 0; i < milliseconds; ++i) usleep(1000);
}

void NalDelayMicroseconds(u32 microseconds) { NalDelayMicrosecondsIoctl(microseconds); }

u64 NalGetTimeStamp() { return __builtin_ia32_rdtsc(); }

u64 NalGetTimeStampsPerMillisecond() {
  constexpr u32 kMeasuredMilliseconds = 10;
  static const u64 rate = [] {
    const u64 start = NalGetTimeStamp();
    NalDelayMicroseconds(kMeasuredMilliseconds * 1000);
    return (NalGetTimeStamp() - start) / kMeasuredMilliseconds;
  }();
  return rate;
}

void* _NalAllocateMemory(u32 size, const char*, u32) { return std::calloc(1, size); }
void _NalFreeMemory(void* memory, const char*, u32) { std::free(memory); }

void NalInitializeSpinLock(NAL_SPIN_LOCK* lock) { pthread_mutex_init(lock, nullptr); }
void NalAcquireSpinLock(NAL_SPIN_LOCK* lock) { pthread_mutex_lock(lock); }
void NalReleaseSpinLock(NAL_SPIN_LOCK* lock) { pthread_mutex_unlock(lock); }
void NalFreeSpinLock(NAL_SPIN_LOCK* lock) { pthread_mutex_destroy(lock); }
