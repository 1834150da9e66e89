// The modules: each drives one family of adapters, and the first that knows a device gets it.
#pragma once

#include <array>

#include "intel/src/naldispatch.h"
#include "intel/src/nalstatus.h"

inline constexpr u32 NAL_MODULE_COUNT = 10;

// Module N may open adapters only if its GetValidityCode returns entry N.
inline constexpr std::array<u32, NAL_MODULE_COUNT> NAL_MODULE_VALIDITY_CODES = {
    0x4C500A01, 0x4C501B12, 0x4C502C23, 0x4C503D34, 0x4C504E45,
    0x4C505F56, 0x4C506067, 0x4C507178, 0x4C508289, 0x4C50939A};

// All null for a module number that is not in use.
struct NAL_MODULE_INTERFACE {
  bool (*IsSupportedDevice)(const NAL_DEVICE_LOCATION* location) = nullptr;
  // A failure is followed by the adapter's ReleaseAdapter if that slot is filled by then; otherwise
  // the module must have freed what it made.
  NAL_INITIALIZE_ADAPTER InitializeAdapter = nullptr;
  u32 (*GetValidityCode)() = nullptr;
  // Describes a virtual function; null in a module that has none.
  NAL_STATUS (*GetDeviceInformation)(NAL_DEVICE* device, NAL_DEVICE_LOCATION location) = nullptr;
};

// Every module N also offers these four, which no caller in the core's list needs except the
// description of a virtual function. No module here has branding texts or makes virtual functions:
// the branding text is NotImplemented, the scan finds none, and a virtual function's location is
// not described (1, and the record untouched). A module is active when it drives some device.
#define NAL_DECLARE_MODULE_ENTRIES(N)                                                             \
  NAL_STATUS NalGetDeviceBrandingStringModule##N(const NAL_DEVICE_LOCATION* location, char* text, \
                                                 u32* size);                                      \
  bool NalIsActiveModule##N();                                                                    \
  NAL_STATUS NalModuleScanForVirtualDevicesModule##N(const NAL_DEVICE_LOCATION* parent,           \
                                                     NAL_DEVICE_LOCATION* locations, u32* count); \
  NAL_STATUS NalModuleGetDeviceInformationModule##N(NAL_DEVICE* device, NAL_DEVICE_LOCATION location);
NAL_DECLARE_MODULE_ENTRIES(0)
NAL_DECLARE_MODULE_ENTRIES(1)
NAL_DECLARE_MODULE_ENTRIES(2)
NAL_DECLARE_MODULE_ENTRIES(3)
NAL_DECLARE_MODULE_ENTRIES(4)
NAL_DECLARE_MODULE_ENTRIES(5)
NAL_DECLARE_MODULE_ENTRIES(6)
NAL_DECLARE_MODULE_ENTRIES(7)
NAL_DECLARE_MODULE_ENTRIES(8)
NAL_DECLARE_MODULE_ENTRIES(9)
#undef NAL_DECLARE_MODULE_ENTRIES

// Defines the four for module N, in one file for each N.
#define NAL_DEFINE_MODULE_ENTRIES(N, active)                                                           \
  NAL_STATUS NalGetDeviceBrandingStringModule##N(const NAL_DEVICE_LOCATION*, char*, u32*) {            \
    return NotImplemented();                                                                           \
  }                                                                                                    \
  bool NalIsActiveModule##N() { return active; }                                                       \
  NAL_STATUS NalModuleScanForVirtualDevicesModule##N(const NAL_DEVICE_LOCATION*, NAL_DEVICE_LOCATION*, \
                                                     u32* count) {                                     \
    if (count == nullptr) return NAL_INVALID_PARAMETER;                                                \
    *count = 0;                                                                                        \
    return NAL_SUCCESS;                                                                                \
  }                                                                                                    \
  NAL_STATUS NalModuleGetDeviceInformationModule##N(NAL_DEVICE*, NAL_DEVICE_LOCATION) {                \
    return NAL_INVALID_PARAMETER;                                                                      \
  }

// Modules 5 to 9 are empty: they support no device, refuse every adapter with DeviceNotSupported and
// have the validity code 0, which is not theirs.
#define NAL_DECLARE_EMPTY_MODULE(N)                                                                       \
  bool NalIsSupportedDeviceModule##N(const NAL_DEVICE_LOCATION* location);                                \
  NAL_STATUS NalInitializeAdapterModule##N(NAL_DEVICE* device, NAL_ADAPTER_HANDLE* handle, u32 initFlags, \
                                           NAL_DEVICE_LOCATION location);                                 \
  u32 NalGetValidityCodeModule##N();
NAL_DECLARE_EMPTY_MODULE(5)
NAL_DECLARE_EMPTY_MODULE(6)
NAL_DECLARE_EMPTY_MODULE(7)
NAL_DECLARE_EMPTY_MODULE(8)
NAL_DECLARE_EMPTY_MODULE(9)
#undef NAL_DECLARE_EMPTY_MODULE

// By module number. Alone in nalmodulelist.cpp, the only file of the core that names a module.
extern const std::array<NAL_MODULE_INTERFACE, NAL_MODULE_COUNT> Global_NalModules;

// A module number that is out of range or not in use supports nothing and has the code 0.
bool NalModuleIsSupportedDevice(const NAL_DEVICE_LOCATION* location, u32 module);
u32 NalModuleGetValidityCode(u32 module);
// DeviceNotSupported for a number out of range, ModuleNotValid for a wrong validity code.
NAL_STATUS NalModuleInitializeAdapter(NAL_DEVICE* device, NAL_ADAPTER_HANDLE* handle, u32 initFlags,
                                      u32 module, NAL_DEVICE_LOCATION location);
// The lowest number that supports the device goes to `module` unless that is null.
bool NalDoesAnyModuleSupportDevice(const NAL_DEVICE_LOCATION* location, u32* module);
bool NalIsSupportedDeviceLocation(const NAL_DEVICE_LOCATION* location);
