// Where a virtual function differs in the module.
#pragma once

#include "intel/src/nal.h"

// True for a location that names a virtual function by way of its parent.
bool _NalIxgbeVirtIsVirtualDevice(const NAL_DEVICE_LOCATION* location);

// Writes through the parent adapter. A virtual function that the bus scan found has none, so this
// gives InvalidHandle and such a function cannot move frames.
NAL_STATUS _NalIxgbeVirtWriteMacRegister32(NAL_ADAPTER_HANDLE adapter, u32 offset, u32 value);

// Returns a receive descriptor, moving the tail through the above. A failure shows as a lost frame.
void _NalIxgbeVirtGiveRxDescToHardware(NAL_ADAPTER_HANDLE adapter, u32 queue, u32 index);
