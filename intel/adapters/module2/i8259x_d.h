// The diagnostics of the 8259x family.
#pragma once

#include "intel/src/cudlnode.h"

// Fills the node's table of tests if the device is this family's; otherwise DeviceNotSupported.
NAL_STATUS CudlInitFuncPointersModule2(const NAL_DEVICE_LOCATION* location, _ADAPTER_LIST* node);
