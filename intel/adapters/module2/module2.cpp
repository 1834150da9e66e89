// The entry points of module 2.
#include "intel/adapters/module2/module2.h"

#include "intel/adapters/module2/i8259x_i.h"

bool NalIsSupportedDeviceModule2(const NAL_DEVICE_LOCATION* location) {
  PCI_DEVICE header{};
  return NalReadPciHeader(location, &header) && NalIsPro10GbeDevice(&header);
}

NAL_STATUS NalInitializeAdapterModule2(NAL_DEVICE* device, NAL_ADAPTER_HANDLE* handle, u32 initFlags,
                                       NAL_DEVICE_LOCATION location) {
  if (!NalIsSupportedDeviceModule2(&location)) return DeviceNotSupported();
  return _NalI8259xInitializeAdapter(device, handle, initFlags, location);
}

u32 NalGetValidityCodeModule2() { return NAL_MODULE_VALIDITY_CODES[2]; }
