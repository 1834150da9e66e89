// The families that have diagnostics, by module number.
#include "intel/adapters/module0/module0.h"
#include "intel/adapters/module1/i8255x_d.h"
#include "intel/adapters/module2/i8259x_d.h"
#include "intel/adapters/module3/module3.h"
#include "intel/src/cudlfunctions.h"
#include "intel/src/nalstatus.h"

namespace {

// Module 4's adapters can be opened, but there are no tests for them.
NAL_STATUS CudlInitFuncPointersModule4(const NAL_DEVICE_LOCATION*, _ADAPTER_LIST*) {
  return DeviceNotSupported();
}

constexpr CUDL_FAMILY kFamilies[] = {
    // 0: gigabit
    CudlInitFuncPointersModule0,
    // 1: 10/100
    CudlInitFuncPointersModule1,
    // 2: first 10-gigabit
    CudlInitFuncPointersModule2,
    // 3: later 10-gigabit
    CudlInitFuncPointersModule3,
    // 4: ixgol
    CudlInitFuncPointersModule4,
};

}  // namespace

const std::span<const CUDL_FAMILY> Global_CudlFamilies = kFamilies;
