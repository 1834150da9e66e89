// The entry points of module 4.
#include "intel/adapters/module4/module4.h"

#include "intel/adapters/module4/ixgol_i.h"

bool NalIsSupportedDeviceModule4(const NAL_DEVICE_LOCATION* location) {
  PCI_DEVICE header{};
  return NalReadPciHeader(location, &header) && _NalIsProIxgolDevice(&header);
}

NAL_STATUS NalInitializeAdapterModule4(NAL_DEVICE* device, NAL_ADAPTER_HANDLE* handle, u32 initFlags,
                                       NAL_DEVICE_LOCATION location) {
  if (!NalIsSupportedDeviceModule4(&location)) return DeviceNotSupported();
  return _NalIxgolInitializeAdapter(device, handle, initFlags, location);
}

u32 NalGetValidityCodeModule4() { return NAL_MODULE_VALIDITY_CODES[4]; }
