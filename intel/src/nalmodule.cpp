// Asking the modules in turn.
#include "intel/src/nalmodule.h"

#include "intel/src/nalstatus.h"

#define NAL_DEFINE_EMPTY_MODULE(N)                                                             \
  bool NalIsSupportedDeviceModule##N(const NAL_DEVICE_LOCATION*) { return false; }             \
  NAL_STATUS NalInitializeAdapterModule##N(NAL_DEVICE*, NAL_ADAPTER_HANDLE*, u32,              \
                                           NAL_DEVICE_LOCATION location) {                     \
    return NalIsSupportedDeviceModule##N(&location) ? NotImplemented() : DeviceNotSupported(); \
  }                                                                                            \
  u32 NalGetValidityCodeModule##N() { return 0; }
NAL_DEFINE_EMPTY_MODULE(5)
NAL_DEFINE_EMPTY_MODULE(6)
NAL_DEFINE_EMPTY_MODULE(7)
NAL_DEFINE_EMPTY_MODULE(8)
NAL_DEFINE_EMPTY_MODULE(9)
#undef NAL_DEFINE_EMPTY_MODULE
NAL_DEFINE_MODULE_ENTRIES(5, false)
NAL_DEFINE_MODULE_ENTRIES(6, false)
NAL_DEFINE_MODULE_ENTRIES(7, false)
NAL_DEFINE_MODULE_ENTRIES(8, false)
NAL_DEFINE_MODULE_ENTRIES(9, false)

bool NalModuleIsSupportedDevice(const NAL_DEVICE_LOCATION* location, u32 module) {
  if (module >= NAL_MODULE_COUNT) return false;
  const auto isSupported = Global_NalModules[module].IsSupportedDevice;
  return isSupported != nullptr && isSupported(location);
}

u32 NalModuleGetValidityCode(u32 module) {
  if (module >= NAL_MODULE_COUNT) return 0;
  const auto getCode = Global_NalModules[module].GetValidityCode;
  return getCode != nullptr ? getCode() : 0;
}

NAL_STATUS NalModuleInitializeAdapter(NAL_DEVICE* device, NAL_ADAPTER_HANDLE* handle, u32 initFlags,
                                      u32 module, NAL_DEVICE_LOCATION location) {
  if (module >= NAL_MODULE_COUNT) return DeviceNotSupported();
  if (NalModuleGetValidityCode(module) != NAL_MODULE_VALIDITY_CODES[module]) return ModuleNotValid();
  return Global_NalModules[module].InitializeAdapter(device, handle, initFlags, location);
}

bool NalDoesAnyModuleSupportDevice(const NAL_DEVICE_LOCATION* location, u32* module) {
  for (u32 number = 0; number < NAL_MODULE_COUNT; ++number) {
    if (NalModuleIsSupportedDevice(location, number)) {
      if (module != nullptr) *module = number;
      return true;
    }
  }
  return false;
}

bool NalIsSupportedDeviceLocation(const NAL_DEVICE_LOCATION* location) {
  return location != nullptr && NalDoesAnyModuleSupportDevice(location, nullptr);
}
