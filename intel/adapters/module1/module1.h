// Module 1, the 10/100 family (8255x and the hubs' LAN controllers), as the access core sees it.
#pragma once

#include "intel/src/nal.h"

bool NalIsSupportedDeviceModule1(const NAL_DEVICE_LOCATION* location);
NAL_STATUS NalInitializeAdapterModule1(NAL_DEVICE* device, NAL_ADAPTER_HANDLE* handle, u32 initFlags,
                                       NAL_DEVICE_LOCATION location);
u32 NalGetValidityCodeModule1();
