// Module 3: the 82598, the 82599 with its virtual function, and the X540.
#pragma once

#include "intel/src/nal.h"

struct _ADAPTER_LIST;

bool NalIsSupportedDeviceModule3(const NAL_DEVICE_LOCATION* location);
// DeviceNotSupported for another family's device, and for a virtual function's location: a virtual
// function is opened only as the ordinary PCI function that the bus scan finds.
NAL_STATUS NalInitializeAdapterModule3(NAL_DEVICE* device, NAL_ADAPTER_HANDLE* handle, u32 initFlags,
                                       NAL_DEVICE_LOCATION location);
u32 NalGetValidityCodeModule3();

// Fills the open node's table of tests, or gives DeviceNotSupported and leaves it alone.
NAL_STATUS CudlInitFuncPointersModule3(const NAL_DEVICE_LOCATION* location, _ADAPTER_LIST* node);
