// The transmit and receive queues of a gigabit adapter: their records, their memory, and telling the
// controller about them.
#pragma once

#include <algorithm>

#include "intel/shared/e1000/register_bits.h"
#include "intel/src/nal.h"

namespace i8254x {

// The size of every transmit and receive buffer.
inline constexpr u32 kFrameBufferBytes = std::min(16384u, NalGetMaximumContiguousAllocationSize());

// What a running receive unit lets in.
inline constexpr u32 kAcceptEverything = e1000::rctl::kStoreBadPackets | e1000::rctl::kAllUnicast |
                                         e1000::rctl::kAllMulticast | e1000::rctl::kBroadcast;

}  // namespace i8254x

// The two records are plain, so that callers can be given copies. Their memory belongs to the adapter
// until the Free operations below. A queue can be used once it has a TailRegister.

struct NAL_I8254X_TX_QUEUE {
  u64 RingPhysicalAddress;
  u64 Ring;
  u32 DescriptorCount;  // A multiple of 8.
  u32 NextToUse;
  u32 FreeCount;  // As the last transmit found it.
  u32 HeadRegister;
  u32 TailRegister;
  u64 HeadWriteBackPhysicalAddress;  // From the 82575 on.
  u64 HeadWriteBack;
  NAL_DESCRIPTOR_TYPE DescriptorType;
  u32* BufferIndexes;  // For each descriptor its buffer in the pool, or NAL_NO_TRANSMIT_BUFFER.
};

struct NAL_I8254X_RX_QUEUE {
  u64 RingPhysicalAddress;
  u64 Ring;
  NAL_GENERIC_DESCRIPTOR* ShadowRing;  // Each descriptor as the controller last wrote it back.
  u32 DescriptorCount;                 // A multiple of 8.
  u32 NextToClean;
  u32 ReceivedCount;  // As the last count found it.
  u64* BufferPhysicalAddresses;
  u64* Buffers;
  u32 BufferCount;
  u32 HeadRegister;
  u32 TailRegister;
  NAL_DESCRIPTOR_TYPE DescriptorType;
};

// Memory (i8254x_queue_memory.cpp). A `count` of 0 or NAL_DEFAULT_RESOURCE_COUNT asks for the default
// number of descriptors. What exists is kept; a queue whose allocation fails is left with nothing.

// Decides how many queues the controller has, and makes their empty records.
NAL_STATUS _NalI8254xDetermineQueueCounts(NAL_ADAPTER_HANDLE adapter);

// The buffer pool and every queue, up to the first failure.
NAL_STATUS NalI8254xAllocateTransmitResources(NAL_ADAPTER_HANDLE adapter, u32 count);
// Queue 0; the others get theirs when they are first selected.
NAL_STATUS NalI8254xAllocateReceiveResources(NAL_ADAPTER_HANDLE adapter, u32 count);
NAL_STATUS _NalI8254xAllocateReceiveResourcesPerQueue(NAL_ADAPTER_HANDLE adapter, u32 count, u32 queue);
// The units must be off.
NAL_STATUS NalI8254xFreeTransmitResources(NAL_ADAPTER_HANDLE adapter);
NAL_STATUS NalI8254xFreeReceiveResources(NAL_ADAPTER_HANDLE adapter);

// Set-up and selection (i8254x_queues.cpp)

// Empties every ring that exists and hands it to the controller.
void _NalI8254xSetupTxRxResources(NAL_ADAPTER_HANDLE adapter);
void _NalI8254xSetupTxDefaults(NAL_ADAPTER_HANDLE adapter);
void _NalI8254xSetupRxDefaults(NAL_ADAPTER_HANDLE adapter);

NAL_STATUS NalI8254xSetTransmitUnit(NAL_ADAPTER_HANDLE adapter, bool enable);
// Switching off also invalidates the receive addresses and ends wake-up.
NAL_STATUS NalI8254xSetReceiveUnit(NAL_ADAPTER_HANDLE adapter, bool enable);

// 1 for a queue that the adapter lacks. One of several queues is made ready if it is not.
NAL_STATUS _NalI8254xSetCurrentTxQueue(NAL_ADAPTER_HANDLE adapter, u32 queue);
NAL_STATUS _NalI8254xSetCurrentRxQueue(NAL_ADAPTER_HANDLE adapter, u32 queue);
u32 _NalI8254xGetCurrentTxQueue(NAL_ADAPTER_HANDLE adapter);
u32 _NalI8254xGetCurrentRxQueue(NAL_ADAPTER_HANDLE adapter);
u32 _NalI8254xGetTxQueueCount(NAL_ADAPTER_HANDLE adapter);
u32 _NalI8254xGetRxQueueCount(NAL_ADAPTER_HANDLE adapter);
bool _NalI8254xIsQueueEnabled(NAL_ADAPTER_HANDLE adapter, u32 queue, bool transmit);

// `copy` is a NAL_I8254X_RX_QUEUE.
NAL_STATUS _NalI8254xGetRxControlStructureForQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, void* copy);
// For every queue. FeatureNotSupported before the 82571, which know only the legacy form.
NAL_STATUS _NalI8254xSetTxDescriptorType(NAL_ADAPTER_HANDLE adapter, NAL_DESCRIPTOR_TYPE type);
NAL_DESCRIPTOR_TYPE _NalI8254xGetRxDescriptorType(NAL_ADAPTER_HANDLE adapter);
