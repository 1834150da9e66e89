// The family's self-tests. Each fills a slot of the node's table; cudlapi.h has the contracts.
#pragma once

#include "intel/src/cudl.h"

// For the 82598, the 82599 with its virtual function, and the X540. Each leaves the controller reset
// and stopped. `failingRegister`, unless null, is 0 when none failed; AllocationFailed when the test
// could not be put together.
NAL_STATUS _CudlIxgbeTestAdapterRegisters(_ADAPTER_LIST* node, u32* failingRegister, u32* cancel);
NAL_STATUS _CudlIxgbe82599TestAdapterRegisters(_ADAPTER_LIST* node, u32* failingRegister, u32* cancel);
NAL_STATUS _CudlIxgbeX540TestAdapterRegisters(_ADAPTER_LIST* node, u32* failingRegister, u32* cancel);

// Fires each cause as an MSI. NotImplemented for an adapter without that capability, such as the
// virtual function; AllocationFailed without a page for the messages.
NAL_STATUS _CudlIxgbeTestAdapterInterrupt(_ADAPTER_LIST* node);

// The patterns, then the two tests below, which cannot be cancelled.
NAL_STATUS _CudlIxgbeTestFifo(_ADAPTER_LIST* node, u32* cancel);
NAL_STATUS _CudlIxgbeTestMemoryShorts(_ADAPTER_LIST* node, u32* cancel);
NAL_STATUS _CudlIxgbeTestEcc(_ADAPTER_LIST* node, u32* cancel);

NAL_STATUS _CudlIxgbeTestEeprom(_ADAPTER_LIST* node);

// Runs frames in the loopback mode of `settings`, and restarts the adapter a few times when they go
// missing. LoopbackSetupFailed when the hardware does not enter that mode.
NAL_STATUS _CudlIxgbeLoopback(_ADAPTER_LIST* node, CUDL_TXRX_PARAMETERS* params, NAL_LINK_SETTINGS* settings,
                              u16 dataLength, const u8* data, u32* cancel);
// 50,000 random frames through the PHY (the transceiver unless on copper), or without `phy` the MAC.
// The further checks that `extended` asks for after a pass (VLAN and offloads) are not offered: with
// it the result is that of the loopback alone.
NAL_STATUS _CudlIxgbePerformPreconfiguredLoopbackTest(_ADAPTER_LIST* node, bool phy, bool extended,
                                                      u32* cancel);
// The above without `extended`, for CudlFuncPreconfiguredLoopbackTest.
NAL_STATUS _CudlIxgbePreconfiguredLoopbackTest(_ADAPTER_LIST* node, bool phy, u32* cancel);
