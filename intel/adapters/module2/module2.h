// Module 2, the first 10-gigabit family (8259x), as the layers above see it.
#pragma once

#include "intel/src/nal.h"

struct _ADAPTER_LIST;

bool NalIsSupportedDeviceModule2(const NAL_DEVICE_LOCATION* location);
NAL_STATUS NalInitializeAdapterModule2(NAL_DEVICE* device, NAL_ADAPTER_HANDLE* handle, u32 initFlags,
                                       NAL_DEVICE_LOCATION location);
u32 NalGetValidityCodeModule2();

// Fills the open node's table of tests, or gives DeviceNotSupported and leaves it alone.
NAL_STATUS CudlInitFuncPointersModule2(const NAL_DEVICE_LOCATION* location, _ADAPTER_LIST* node);
