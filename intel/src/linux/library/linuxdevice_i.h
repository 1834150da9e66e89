// Taking an adapter over from the operating system, and giving it back.
#pragma once

#include "intel/src/naladapter.h"

// Claims the adapter and takes its interface down as `initFlags` asks, has the driver request its
// regions, and puts the driver's view of them into `device`. AdapterInUse, InitializationFailed,
// IoctlFailed or the driver's status; _NalReleaseAdapterOs must follow in every case.
NAL_STATUS _NalInitializeAdapterOs(NAL_DEVICE* device, NAL_ADAPTER_HANDLE adapter, u32 initFlags,
                                   NAL_DEVICE_LOCATION location);

// Tells the driver what the module has found out. Always 0.
NAL_STATUS _NalPostInitializeAdapterOs(NAL_ADAPTER_HANDLE adapter);

// Gives back what the open took, and no more. Always 0, also for no adapter.
NAL_STATUS _NalReleaseAdapterOs(NAL_ADAPTER_HANDLE adapter);
