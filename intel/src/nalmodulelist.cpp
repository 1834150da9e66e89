// Which module has which number.
#include "intel/adapters/module0/module0.h"
#include "intel/adapters/module1/module1.h"
#include "intel/adapters/module2/module2.h"
#include "intel/adapters/module3/module3.h"
#include "intel/adapters/module4/module4.h"
#include "intel/src/nalmodule.h"

NAL_DEFINE_MODULE_ENTRIES(0, true)
NAL_DEFINE_MODULE_ENTRIES(1, true)
NAL_DEFINE_MODULE_ENTRIES(2, true)
NAL_DEFINE_MODULE_ENTRIES(3, true)
NAL_DEFINE_MODULE_ENTRIES(4, true)

const std::array<NAL_MODULE_INTERFACE, NAL_MODULE_COUNT> Global_NalModules = {{
    // 0: gigabit
    {NalIsSupportedDeviceModule0, NalInitializeAdapterModule0, NalGetValidityCodeModule0,
     NalModuleGetDeviceInformationModule0},
    // 1: 10/100
    {NalIsSupportedDeviceModule1, NalInitializeAdapterModule1, NalGetValidityCodeModule1,
     NalModuleGetDeviceInformationModule1},
    // 2: first 10-gigabit
    {NalIsSupportedDeviceModule2, NalInitializeAdapterModule2, NalGetValidityCodeModule2,
     NalModuleGetDeviceInformationModule2},
    // 3: later 10-gigabit
    {NalIsSupportedDeviceModule3, NalInitializeAdapterModule3, NalGetValidityCodeModule3,
     NalModuleGetDeviceInformationModule3},
    // 4: ixgol
    {NalIsSupportedDeviceModule4, NalInitializeAdapterModule4, NalGetValidityCodeModule4,
     NalModuleGetDeviceInformationModule4},
    // 5 to 9: empty
    {NalIsSupportedDeviceModule5, NalInitializeAdapterModule5, NalGetValidityCodeModule5,
     NalModuleGetDeviceInformationModule5},
    {NalIsSupportedDeviceModule6, NalInitializeAdapterModule6, NalGetValidityCodeModule6,
     NalModuleGetDeviceInformationModule6},
    {NalIsSupportedDeviceModule7, NalInitializeAdapterModule7, NalGetValidityCodeModule7,
     NalModuleGetDeviceInformationModule7},
    {NalIsSupportedDeviceModule8, NalInitializeAdapterModule8, NalGetValidityCodeModule8,
     NalModuleGetDeviceInformationModule8},
    {NalIsSupportedDeviceModule9, NalInitializeAdapterModule9, NalGetValidityCodeModule9,
     NalModuleGetDeviceInformationModule9},
}};
