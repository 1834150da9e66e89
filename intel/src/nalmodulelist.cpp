// Which module has which number.
#include "intel/adapters/module3/module3.h"
#include "intel/src/nalmodule.h"

const std::array<NAL_MODULE_INTERFACE, NAL_MODULE_COUNT> Global_NalModules = {{
    // 0: gigabit
    {},
    // 1: 10/100
    {},
    // 2: first 10-gigabit
    {},
    // 3: later 10-gigabit
    {NalIsSupportedDeviceModule3, NalInitializeAdapterModule3, NalGetValidityCodeModule3},
    // 4: ixgol
    {},
}};
