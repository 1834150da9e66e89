// The entry points of module 1.
#include "intel/adapters/module1/module1.h"

#include "intel/adapters/module1/i8255x_i.h"

bool NalIsSupportedDeviceModule1(const NAL_DEVICE_LOCATION* location) {
  PCI_DEVICE header{};
  return NalReadPciHeader(location, &header) && NalIsPro100Device(&header);
}

NAL_STATUS NalInitializeAdapterModule1(NAL_DEVICE* device, NAL_ADAPTER_HANDLE* handle, u32 initFlags,
                                       NAL_DEVICE_LOCATION location) {
  if (!NalIsSupportedDeviceModule1(&location)) return DeviceNotSupported();
  return _NalI8255xInitializeAdapter(device, handle, initFlags, location);
}

u32 NalGetValidityCodeModule1() { return NAL_MODULE_VALIDITY_CODES[1]; }
