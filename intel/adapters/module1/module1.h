// Module 1, the 10/100 family (8255x and the hubs' LAN controllers), as the layers above see it.
#pragma once

#include "intel/src/nal.h"

struct _ADAPTER_LIST;

bool NalIsSupportedDeviceModule1(const NAL_DEVICE_LOCATION* location);
NAL_STATUS NalInitializeAdapterModule1(NAL_DEVICE* device, NAL_ADAPTER_HANDLE* handle, u32 initFlags,
                                       NAL_DEVICE_LOCATION location);
u32 NalGetValidityCodeModule1();

// Fills the open node's table of tests, or gives DeviceNotSupported and leaves it alone.
NAL_STATUS CudlInitFuncPointersModule1(const NAL_DEVICE_LOCATION* location, _ADAPTER_LIST* node);
