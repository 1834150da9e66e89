// The statistics. The controller's counters clear when read, so the adapter's record adds them up.
#pragma once

#include "intel/src/nal.h"

// The entries of Statistics that software reads or feeds.
namespace ixgbe::counter {
inline constexpr u32 kHardwareErrors = 0;
inline constexpr u32 kGoodPacketsReceived = 58;
inline constexpr u32 kGoodPacketsSent = 61;
inline constexpr u32 kGoodBytesReceived = 62;
inline constexpr u32 kGoodBytesSent = 63;
inline constexpr u32 kBytesReceived = 79;
inline constexpr u32 kPacketsReceived = 80;
inline constexpr u32 kPacketsSent = 81;
}  // namespace ixgbe::counter

// Both copy all the counters, or give NotEnoughSpace.
NAL_STATUS _NalIxgbeGetAdapterStatistics(NAL_ADAPTER_HANDLE adapter, void* buffer, u32 size);
NAL_STATUS _NalIxgbe82598GetAdapterStatistics(NAL_ADAPTER_HANDLE adapter, void* buffer, u32 size);
NAL_STATUS _NalIxgbeClearAdapterStatistics(NAL_ADAPTER_HANDLE adapter);
NAL_STATUS _NalIxgbeUpdateTxRxStatistics(NAL_ADAPTER_HANDLE adapter, bool transmit, bool receive);
u32 _NalIxgbeGetHwStatFailures(NAL_ADAPTER_HANDLE adapter);
