// The operating-system services of the Intel layers: start and stop, ports, registers, mapping,
// delays, memory and locks.
//
// Registers and DMA memory are reached through the driver or, in direct mode, through /dev/mem.
// Either way their addresses are opaque numbers: add offsets to them, and hand them back here.
#pragma once

#include <pthread.h>

#include <string_view>

#include "intel/src/nalrecords.h"

// Start and stop

// True on x86-64 alone. `code`, unless null, gets the number of the system that this was built for.
bool NalIsTargetOperatingSystem(u32* code);

// Connects to the driver, loading it if need be, forgets every open adapter and chooses direct mode
// if MAP_USER_MODE is "1". IncorrectOs, AccessDenied (not root, no driver) or IoctlFailed (another
// driver version). Call NalExitOs whatever the result.
NAL_STATUS NalInitializeOs();

// Disconnects; the driver's last user also unloads it. InitializationFailed when not connected.
NAL_STATUS NalExitOs();

// What the system tools that the last start or stop ran (module loads and unloads, the device node)
// wrote on their standard error, oldest first: up to 4 KiB, the rest dropped. Valid until the next
// start or stop.
std::string_view NalGetToolMessages();

// True in direct mode.
bool NalCanMapMemoryToUserSpace();

// Ports. Writes return the driver's result byte.

bool NalOsSupportsIoMode();
u8 NalReadPort8(u16 port);
u16 NalReadPort16(u16 port);
u32 NalReadPort32(u16 port);
u8 NalWritePort8(u16 port, u8 value);
u8 NalWritePort32(u16 port, u32 value);

// Registers, at addresses from NalMmapAddress. Writes return the driver's result byte, or 0.

u8 NalReadRegister8(u64 address);
u16 NalReadRegister16(u64 address);
u32 NalReadRegister32(u64 address);
u8 NalWriteRegister8(u64 address, u8 value);
u8 NalWriteRegister16(u64 address, u16 value);
u8 NalWriteRegister32(u64 address, u32 value);

// Maps `*length` bytes, which need not be page-aligned; `*length` keeps its value. 1 for a null
// pointer, AddressNotMapped or the driver's status on failure.
NAL_STATUS NalMmapAddress(u64* virtualAddress, u64 physicalAddress, u32* length);

// 1 for an address that is not mapped, MemoryMappingFailed when the system refuses.
NAL_STATUS NalUnmapAddress(u64 virtualAddress, u64 physicalAddress, u32 length);

// Time

void NalDelayMilliseconds(u32 milliseconds);
// The driver does the waiting: without it this returns at once.
void NalDelayMicroseconds(u32 microseconds);
// The processor's time-stamp counter, and its rate, which is measured once for the process.
u64 NalGetTimeStamp();
u64 NalGetTimeStampsPerMillisecond();

// Heap memory: zero-filled, null when there is none. Freeing null does nothing. Here and below,
// `file` and `line` may name the calling place; they are not used.

void* _NalAllocateMemory(u32 size, const char* file = nullptr, u32 line = 0);
void _NalFreeMemory(void* memory, const char* file = nullptr, u32 line = 0);

// DMA memory

// The largest DMA block that is promised to be contiguous.
constexpr u32 NalGetMaximumContiguousAllocationSize() { return 4096; }

// Returns the address for the functions below, or 0 on failure and above 128 KiB. The address that
// the adapter uses goes to `physicalAddress` unless that is null. The contents are undefined.
u64 _NalAllocateMemoryNonPaged(u32 size, u32 alignment, u64* physicalAddress, const char* file = nullptr,
                               u32 line = 0);
// Freeing 0 does nothing.
void _NalFreeMemoryNonPaged(u64 address, const char* file = nullptr, u32 line = 0);
// The same for one adapter; on this system all adapters reach the same memory.
u64 _NalAllocateMemoryNonPagedOs(NAL_ADAPTER_HANDLE adapter, u32 size, u32 alignment, u64* physicalAddress);
void _NalFreeMemoryNonPagedOs(NAL_ADAPTER_HANDLE adapter, u64 address);

void NalKMemset(u64 address, u32 value, u64 length);
void NalKtoUMemcpy(void* destination, u64 source, u64 length);
void NalUtoKMemcpy(u64 destination, const void* source, u64 length);

// Locks. A waiting thread sleeps.

using NAL_SPIN_LOCK = pthread_mutex_t;
void NalInitializeSpinLock(NAL_SPIN_LOCK* lock);
void NalAcquireSpinLock(NAL_SPIN_LOCK* lock);
void NalReleaseSpinLock(NAL_SPIN_LOCK* lock);
void NalFreeSpinLock(NAL_SPIN_LOCK* lock);
