// Module 2, the first 10-gigabit family (8259x), as the access core sees it.
#pragma once

#include "intel/src/nal.h"

bool NalIsSupportedDeviceModule2(const NAL_DEVICE_LOCATION* location);
NAL_STATUS NalInitializeAdapterModule2(NAL_DEVICE* device, NAL_ADAPTER_HANDLE* handle, u32 initFlags,
                                       NAL_DEVICE_LOCATION location);
u32 NalGetValidityCodeModule2();
