// The tests that can be run on an opened node.
//
// Each gives 0 when the test passed, 1 for a null node, NotImplemented when the family lacks the test,
// and otherwise says what failed. `cancel` may be null and is cleared first, unless said otherwise.
#pragma once

#include "intel/src/cudlnode.h"

// These three reset the adapter first, and give AdapterNotReady when that fails, or AllocationFailed
// when it failed for want of memory.
NAL_STATUS CudlTestAdapterRegisters(_ADAPTER_LIST* node, u32* failingRegister, u32* cancel);
NAL_STATUS CudlTestFifo(_ADAPTER_LIST* node, u32* cancel);
NAL_STATUS CudlTestEeprom(_ADAPTER_LIST* node);

NAL_STATUS CudlTestAdapterInterrupt(_ADAPTER_LIST* node);

// The room that the external loopback's sentence needs.
inline constexpr u32 CUDL_EXTERNAL_LOOPBACK_TEXT_SIZE = 64;

// Loops `counts[0]`, `[1]` and `[2]` frames through a plug at 10, 100 and 1000 Mb/s. `text`, unless
// null, gets a sentence about the speed that failed or was cancelled.
NAL_STATUS CudlTestExternalLoopback(_ADAPTER_LIST* node, const u32* counts, char* text, u32* cancel);

// The family's standard run of random frames through its PHY or transceiver. 1 when `cancel` is null
// or already set.
NAL_STATUS CudlPreconfiguredPhyLoopbackTest(_ADAPTER_LIST* node, u32* cancel);

// One loopback run as `params` says, with `settings` or, for null, the adapter's own. A run in which
// a frame failed its compare gives PacketFailedValidation, whatever else happened.
NAL_STATUS CudlTestPhyLoopback(_ADAPTER_LIST* node, NAL_LINK_SETTINGS* settings, u16 dataLength,
                               const u8* data, u32* cancel, CUDL_TXRX_PARAMETERS params);
NAL_STATUS CudlTestMacLoopback(_ADAPTER_LIST* node, NAL_LINK_SETTINGS* settings, u16 dataLength,
                               const u8* data, u32* cancel, CUDL_TXRX_PARAMETERS params);
NAL_STATUS CudlTestTcvrLoopback(_ADAPTER_LIST* node, NAL_LINK_SETTINGS* settings, u16 dataLength,
                                const u8* data, u32* cancel, CUDL_TXRX_PARAMETERS params);

// Zeroes the node's counters and the adapter's.
NAL_STATUS CudlClearAdapterStatistics(_ADAPTER_LIST* node);
