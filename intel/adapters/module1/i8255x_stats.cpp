// The statistics of a 10/100 adapter, which the controller dumps into DMA memory on command.
#include <cstring>

#include "intel/adapters/module1/i8255x_txrx.h"

using namespace i8255x;

namespace {

constexpr u32 kAreaSize = 184;
constexpr u32 kAreaAlignment = 4;

// Adds what the controller has counted since the last time to the totals.
NAL_STATUS Collect(NAL_ADAPTER_HANDLE adapter) {
  NAL_I8255X_ADAPTER_STRUCTURE& family = Family(adapter);
  if (!family.AdapterStarted) return AdapterStartRequired();
  if (!family.StatisticsArea) return ResourceUnavailable();
  const NAL_STATUS status = _NalI8255xCsrIssueCommand(adapter, Command::kDumpAndResetStatistics);
  NalDelayMilliseconds(20);

  const u64 area = family.StatisticsArea.Address();
  const auto dump = NalReadDma<StatisticsDump>(area);
  if (dump.completion == kDumpAndResetDone) {
    NalWriteDma<u32>(area + offsetof(StatisticsDump, completion), 0);
    for (u32 i = 0; i < dump.counters.size(); ++i) family.Statistics[i] += dump.counters[i];
  }
  return status;
}

}  // namespace

NAL_STATUS _NalI8255xAllocateStatisticsArea(NAL_ADAPTER_HANDLE adapter) {
  NalDmaBlock& area = Family(adapter).StatisticsArea;
  if (area) return NAL_SUCCESS;
  area = AllocateDma(kAreaSize, kAreaAlignment);
  if (!area) {
    NalMaskedDebugPrint(NAL_DBG_ERROR,
                        "Stats memory either out of range for adapter or failed to allocate\n");
    return AllocationFailed();
  }
  _NalI8255xLoadStatisticsAddress(adapter);
  return NAL_SUCCESS;
}

void _NalI8255xFreeStatisticsArea(NAL_ADAPTER_HANDLE adapter) { Family(adapter).StatisticsArea = {}; }

void _NalI8255xLoadStatisticsAddress(NAL_ADAPTER_HANDLE adapter) {
  const NalDmaBlock& area = Family(adapter).StatisticsArea;
  if (area) _NalI8255xCsrIssueCommand(adapter, Command::kLoadStatisticsAddress, BusAddress(area));
}

NAL_STATUS NalI8255xGetAdapterStatistics(NAL_ADAPTER_HANDLE adapter, void* buffer, u32 size) {
  if (!_NalIsHandleValidFunc(adapter)) return NAL_SUCCESS;
  const NAL_STATUS status = Collect(adapter);
  if (buffer == nullptr) return NAL_INVALID_PARAMETER;
  if (size < sizeof(NAL_I8255X_STATISTICS)) return NotEnoughSpace();
  std::memcpy(buffer, &Family(adapter).Statistics, sizeof(NAL_I8255X_STATISTICS));
  return status;
}

NAL_STATUS NalI8255xClearAdapterStatistics(NAL_ADAPTER_HANDLE adapter) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  NalUpdateTxRxStatistics(adapter, false, false);  // resets the controller's counters, if it is running
  NAL_I8255X_ADAPTER_STRUCTURE& family = Family(adapter);
  family.Statistics = {};
  if (family.StatisticsArea) NalWriteDma(family.StatisticsArea.Address(), StatisticsDump{});
  return NAL_SUCCESS;
}

NAL_STATUS NalI8255xUpdateTxRxStatistics(NAL_ADAPTER_HANDLE adapter, bool, bool) { return Collect(adapter); }

u32 _NalI8255xGetHwStatFailures(NAL_ADAPTER_HANDLE adapter) {
  Collect(adapter);  // a stopped adapter still has its totals
  u64 failures = 0;
  for (const u32 counter : statistic::kHardwareFailures) failures += Family(adapter).Statistics[counter];
  return static_cast<u32>(failures);
}
