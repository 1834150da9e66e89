// Masking and unmasking the interrupt causes.
#include "intel/adapters/module3/ixgbe_interrupts.h"

#include "intel/adapters/module3/ixgbe_i.h"

using namespace ixgbe;

NAL_STATUS _NalIxgbeSetInterrupts(NAL_ADAPTER_HANDLE adapter, bool enable) {
  // The first and last register of the disabling sequence have no documented name.
  constexpr u32 kClearedFirst = 0x810;
  constexpr u32 kWrittenLast = 0x11068;
  ixgbe_hw* hw = Hw(adapter);
  if (enable) {
    Write(hw, reg::kInterruptMaskSet, kAllBits);
    return NAL_SUCCESS;
  }
  Write(hw, kClearedFirst, 0);
  NalDelayMicroseconds(1);
  Write(hw, reg::kInterruptMaskClear, kAllBits);
  NalDelayMicroseconds(1);
  Read(hw, reg::EICR);
  NalDelayMicroseconds(1);
  Write(hw, kWrittenLast, 0xFFFFF);
  NalDelayMicroseconds(1);
  return NAL_SUCCESS;
}

u32 _NalIxgbeGetAdapterMsiXInterruptMask(NAL_ADAPTER_HANDLE /*adapter*/) { return 0xFFFF; }
