// The families that have diagnostics, by module number.
#include "intel/adapters/module0/module0.h"
#include "intel/adapters/module1/module1.h"
#include "intel/adapters/module2/module2.h"
#include "intel/adapters/module3/module3.h"
#include "intel/src/cudlfunctions.h"
#include "intel/src/nalstatus.h"

namespace {

// Module 4's adapters can be opened, but there are no tests for them.
NAL_STATUS CudlInitFuncPointersModule4(const NAL_DEVICE_LOCATION*, _ADAPTER_LIST*) {
  return DeviceNotSupported();
}

constexpr CUDL_FAMILY kFamilies[] = {
    CudlInitFuncPointersModule0,  // gigabit
    CudlInitFuncPointersModule1,  // 10/100
    CudlInitFuncPointersModule2,  // first 10-gigabit
    CudlInitFuncPointersModule3,  // later 10-gigabit
    CudlInitFuncPointersModule4,  // ixgol
};

}  // namespace

const std::span<const CUDL_FAMILY> Global_CudlFamilies = kFamilies;
