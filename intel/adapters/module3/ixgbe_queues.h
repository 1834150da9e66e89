// The transmit and receive queues: their memory, their registers, and the two units.
#pragma once

#include "intel/adapters/module3/ixgbe_i.h"

// `count` is descriptors for each ring, rounded up to a multiple of 8; 0 and
// NAL_DEFAULT_RESOURCE_COUNT ask for the defaults. Rings that exist stay as they are, and a queue
// that fails (AllocationFailed) keeps nothing. The first allocates every transmit queue and the pool,
// the second receive queue 0: other receive queues get their rings when they are selected.
NAL_STATUS _NalIxgbeAllocateTransmitResources(NAL_ADAPTER_HANDLE adapter, u32 count);
NAL_STATUS _NalIxgbeAllocateReceiveResources(NAL_ADAPTER_HANDLE adapter, u32 count);
// The units must be off.
NAL_STATUS _NalIxgbeFreeTransmitResources(NAL_ADAPTER_HANDLE adapter);
NAL_STATUS _NalIxgbeFreeReceiveResources(NAL_ADAPTER_HANDLE adapter);
// Takes back every pool buffer, after a reset has emptied the queues.
void _NalIxgbeResetAllTransmitBuffers(NAL_ADAPTER_HANDLE adapter);

// Empty the rings and show them to the controller; ResourceUnavailable for a queue without a ring.
// The first does it for receive queue 0 and every transmit queue.
NAL_STATUS _NalIxgbeSetupTxRxResources(NAL_ADAPTER_HANDLE adapter);
NAL_STATUS _NalIxgbeSetupReceiveStructuresPerQueue(NAL_ADAPTER_HANDLE adapter, u32 queue);
NAL_STATUS _NalIxgbeSetupTransmitStructuresPerQueue(NAL_ADAPTER_HANDLE adapter, u32 queue);
void _NalIxgbeSetupTxDefaults(NAL_ADAPTER_HANDLE adapter);
void _NalIxgbeSetupRxDefaults(NAL_ADAPTER_HANDLE adapter);

NAL_STATUS _NalIxgbeSetTransmitUnit(NAL_ADAPTER_HANDLE adapter, bool enable);
// ResourceUnavailable, and the unit stays off, when the current queue has no ring.
NAL_STATUS _NalIxgbeSetReceiveUnit(NAL_ADAPTER_HANDLE adapter, bool enable);

// Both give a queue its ring if it has none. A queue that the adapter lacks gives 1 for transmit
// and InvalidHandle for receive.
NAL_STATUS _NalIxgbeSetCurrentTxQueue(NAL_ADAPTER_HANDLE adapter, u32 queue);
NAL_STATUS _NalIxgbeSetCurrentRxQueue(NAL_ADAPTER_HANDLE adapter, u32 queue);
u32 _NalIxgbeGetCurrentTxQueue(NAL_ADAPTER_HANDLE adapter);
u32 _NalIxgbeGetCurrentRxQueue(NAL_ADAPTER_HANDLE adapter);
u32 _NalIxgbeGetTxQueueCount(NAL_ADAPTER_HANDLE adapter);
u32 _NalIxgbeGetRxQueueCount(NAL_ADAPTER_HANDLE adapter);
bool _NalIxgbeIsQueueEnabled(NAL_ADAPTER_HANDLE adapter, u32 queue, bool transmit);
NAL_STATUS _NalIxgbe82598EnableRoundRobinTxQueue(NAL_ADAPTER_HANDLE adapter);
NAL_STATUS _NalIxgbe82599EnableRoundRobinTxQueue(NAL_ADAPTER_HANDLE adapter);

// For every transmit queue; 1 for an unknown type.
NAL_STATUS _NalIxgbeSetTxDescriptorType(NAL_ADAPTER_HANDLE adapter, NAL_DESCRIPTOR_TYPE type);
NAL_DESCRIPTOR_TYPE _NalIxgbeGetRxDescriptorType(NAL_ADAPTER_HANDLE adapter);
