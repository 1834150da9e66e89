// The hardware's statistics counters, which clear when read, summed up in the family block.
#pragma once

#include "intel/src/nal.h"

namespace i8254x {

// Places in Statistics.
inline constexpr u32 kCrcErrors = 0;
inline constexpr u32 kAlignmentErrors = 1;
inline constexpr u32 kFramesReceived = 42;
inline constexpr u32 kFramesTransmitted = 43;

}  // namespace i8254x

// Collects every counter, and copies the 640 bytes if they fit; else NotEnoughSpace.
NAL_STATUS NalI8254xGetAdapterStatistics(NAL_ADAPTER_HANDLE adapter, void* buffer, u32 size);
NAL_STATUS NalI8254xClearAdapterStatistics(NAL_ADAPTER_HANDLE adapter);
NAL_STATUS NalI8254xUpdateTxRxStatistics(NAL_ADAPTER_HANDLE adapter, bool transmit, bool receive);
// CRC and alignment errors since the statistics were cleared.
u32 _NalI8254xGetHwStatFailures(NAL_ADAPTER_HANDLE adapter);
