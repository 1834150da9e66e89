// Module 4, the ixgol family, as the access core sees it. It has no data path and no diagnostics.
#pragma once

#include "intel/src/nal.h"

bool NalIsSupportedDeviceModule4(const NAL_DEVICE_LOCATION* location);
NAL_STATUS NalInitializeAdapterModule4(NAL_DEVICE* device, NAL_ADAPTER_HANDLE* handle, u32 initFlags,
                                       NAL_DEVICE_LOCATION location);
u32 NalGetValidityCodeModule4();
