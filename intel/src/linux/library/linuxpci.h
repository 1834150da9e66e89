// Configuration cycles by dword index, which on Linux are all the driver's. The status is the driver's
// too, and a dword that cannot be read is all ones.
#pragma once

#include "intel/src/nalioctllib.h"

inline NAL_STATUS _NalOSReadPciConfig32(u32 index, u32* value, NAL_DEVICE_LOCATION location) {
  return _NalOSReadPciConfig32Ioctl(index, value, location);
}

inline NAL_STATUS _NalOSWritePciConfig32(u32 index, u32 value, NAL_DEVICE_LOCATION location) {
  return _NalOSWritePciConfig32Ioctl(index, value, location);
}

// Bit n of `byteMask` selects byte n.
inline NAL_STATUS _NalOSWritePciConfigVariable(u32 index, u8 byteMask, u32 value,
                                               NAL_DEVICE_LOCATION location) {
  return _NalOSWritePciConfigVariableIoctl(index, byteMask, value, location);
}

// The same requests reach all 1,024 dwords of a PCI Express function.
inline constexpr auto& _NalOSReadPciExConfig32 = _NalOSReadPciConfig32;
inline constexpr auto& _NalOSWritePciExConfig32 = _NalOSWritePciConfig32;
