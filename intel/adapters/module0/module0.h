// Module 0, the gigabit family: which devices it claims, and what kind of controller each one is.
#pragma once

#include "intel/src/nal.h"

struct _ADAPTER_LIST;
struct e1000_hw;

// The module's row in the core's list.
bool NalIsSupportedDeviceModule0(const NAL_DEVICE_LOCATION* location);
// DeviceNotSupported for another module's device, and for the location of a virtual function.
NAL_STATUS NalInitializeAdapterModule0(NAL_DEVICE* device, NAL_ADAPTER_HANDLE* handle, u32 initFlags,
                                       NAL_DEVICE_LOCATION location);
u32 NalGetValidityCodeModule0();

// Its row in the diagnostics' list: fills the tests of an open node, or gives DeviceNotSupported.
NAL_STATUS CudlInitFuncPointersModule0(const NAL_DEVICE_LOCATION* location, _ADAPTER_LIST* node);

bool NalIsPro1000Device(const PCI_DEVICE* header);

// NAL_MAC_UNKNOWN unless the device ID is the family's. `hw` may be null; otherwise it gets the
// device's identity and controller type.
NAL_MAC_TYPE _NalI8254xGetMacIdFromPci(const PCI_DEVICE* header, e1000_hw* hw);

// The same for an adapter that has its family block. Stores its MacType; false when that is unknown.
bool _NalI8254xSetMacIdFromPci(NAL_ADAPTER_HANDLE adapter);

bool _NalI8254xVirtIsVirtualDevice(const NAL_DEVICE_LOCATION* location);
