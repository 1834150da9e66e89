// What the modules' data paths share: the adapter's pool of transmit buffers, and moving
// descriptors between a ring and the processor.
#pragma once

#include "intel/src/nalrecords.h"

inline constexpr u32 NAL_NO_TRANSMIT_BUFFER = 0xFFFFFFFF;

struct NAL_TRANSMIT_BUFFER {
  u64 PhysicalAddress;
  u64 VirtualAddress;
  u32 ReferenceCount;  // 0 when free
  u32 Owner;           // the queue plus 1; 0 when free
};

// Makes a pool of `count` zeroed DMA buffers in place of any earlier one. When memory runs out,
// eight or more are kept (AllocatedLessThanRequested) and fewer are freed (AllocationFailed).
NAL_STATUS _NalAllocateTransmitBuffers(NAL_ADAPTER_HANDLE adapter, u32 count, u32 size, u32 alignment);
// Always 0.
NAL_STATUS _NalFreeTransmitBuffers(NAL_ADAPTER_HANDLE adapter);
// Marks every buffer free; AdapterStartRequired without a pool.
NAL_STATUS _NalResetAllTransmitBuffers(NAL_ADAPTER_HANDLE adapter);

// Takes a buffer for `queue`: its index in the adapter's TransmitBuffers, or NAL_NO_TRANSMIT_BUFFER.
u32 _NalGetNextAvailableTransmitBuffer(NAL_ADAPTER_HANDLE adapter, u32 queue);
// Gives it back and sets `*index` to NAL_NO_TRANSMIT_BUFFER; 1 unless `queue` holds that buffer.
NAL_STATUS _NalReleaseTransmitBufferAt(NAL_ADAPTER_HANDLE adapter, u32* index, u32 queue);
// The number of free buffers.
u32 _NalGetTransmitBufferCount(NAL_ADAPTER_HANDLE adapter);

// The module's count of free descriptors. An invalid handle gives 0 and writes nothing.
NAL_STATUS _NalGetTransmitDescriptorCountOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, u32* count);
// For a module's GetTransmitResourceCountOnQueue: the lesser of free descriptors and free buffers.
NAL_STATUS _NalGetTransmitResourceCountOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, u32* count);

// The descriptor at `address`: the ring entry itself when `direct` is asked for in direct mode,
// else `copy`, filled.
NAL_GENERIC_DESCRIPTOR* _NalFetchGenericDescriptor(u64 address, NAL_GENERIC_DESCRIPTOR* copy,
                                                   NAL_DESCRIPTOR_TYPE type, bool direct);
// Writes back what _NalFetchGenericDescriptor returned for the same `direct`.
void _NalReturnGenericDescriptor(u64 address, const NAL_GENERIC_DESCRIPTOR* copy, NAL_DESCRIPTOR_TYPE type,
                                 bool direct);
// Converts to the adapter's byte order, which is this processor's.
constexpr NAL_GENERIC_DESCRIPTOR _NalSwapGenericDescriptor(NAL_GENERIC_DESCRIPTOR descriptor,
                                                           NAL_DESCRIPTOR_TYPE) {
  return descriptor;
}
