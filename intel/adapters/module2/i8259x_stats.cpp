// The statistics of an 8259x adapter: totals of registers that clear when they are read.
#include <cstring>

#include "intel/adapters/module2/i8259x_i.h"

using namespace ixgb;

namespace {

// Adds what the controller has counted to both views; returns the counter's total.
u64 Collect(NAL_ADAPTER_HANDLE adapter, u32 index) {
  NAL_I8259X_ADAPTER_STRUCTURE& family = Family(adapter);
  const Counter& counter = kCounters[index];
  for (u32 half = 0; half < (counter.wide ? 2 : 1); ++half) {
    const u64 value = _NalReadMacReg(adapter, counter.offset + 4 * half);
    family.RegisterStatistics[counter.register_index + half] += value;
    family.CounterStatistics[index] += value << (32 * half);
  }
  return family.CounterStatistics[index];
}

}  // namespace

NAL_STATUS NalI8259xUpdateTxRxStatistics(NAL_ADAPTER_HANDLE adapter, bool transmit, bool receive) {
  if (transmit) Collect(adapter, CounterIndex(reg::kGoodFramesTransmitted));
  if (receive) Collect(adapter, CounterIndex(reg::kGoodFramesReceived));
  return NAL_SUCCESS;
}

u32 _NalI8259xGetHwStatFailures(NAL_ADAPTER_HANDLE adapter) {
  return static_cast<u32>(Collect(adapter, CounterIndex(reg::kHardwareErrors)));
}

NAL_STATUS NalI8259xGetAdapterStatistics(NAL_ADAPTER_HANDLE adapter, void* buffer, u32 size) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  if (buffer == nullptr) return NAL_INVALID_PARAMETER;
  for (u32 index = 0; index < kCounters.size(); ++index) Collect(adapter, index);

  const NAL_I8259X_ADAPTER_STRUCTURE& family = Family(adapter);
  if (size == sizeof family.CounterStatistics) {
    std::memcpy(buffer, &family.CounterStatistics, size);
  } else if (size == sizeof family.RegisterStatistics) {
    std::memcpy(buffer, &family.RegisterStatistics, size);
  } else {
    return NotEnoughSpace();
  }
  return NAL_SUCCESS;
}

NAL_STATUS NalI8259xClearAdapterStatistics(NAL_ADAPTER_HANDLE adapter) {
  NAL_I8259X_ADAPTER_STRUCTURE& family = Family(adapter);
  ixgb_clear_hw_cntrs(&family.Hw);
  family.RegisterStatistics = {};
  family.CounterStatistics = {};
  return NAL_SUCCESS;
}
