// Collecting a gigabit controller's statistics counters.
#include "intel/adapters/module0/i8254x_stats.h"

#include <cstring>

#include "intel/adapters/module0/i8254x_i.h"

using namespace e1000;
using namespace i8254x;

namespace {

// Neighbours in Statistics whose registers are neighbours too.
struct CounterRun {
  u32 index;
  u32 offset;
  u32 count;
  u32 bits = 32;
  NAL_MAC_TYPE first = NAL_MAC_82542;
  NAL_MAC_TYPE last = NAL_MAC_82580;
};

// All but the four counters that have a name.
constexpr CounterRun kCounters[] = {
    {2, 0x4008, 1},
    {3, 0x400C, 1, 32, NAL_MAC_82543},
    {4, 0x4010, 5},
    {9, 0x4028, 1},
    {10, 0x4030, 1},
    {11, 0x4034, 1, 32, NAL_MAC_82543},
    {12, 0x4038, 1},
    {13, 0x403C, 1, 32, NAL_MAC_82543, NAL_MAC_PCH},
    {14, 0x4040, 1},
    {15, 0x4048, 15},
    {30, 0x4088, 2, 64},
    {32, 0x40A0, 5},
    {37, 0x40B4, 3, 32, NAL_MAC_82540},
    {40, 0x40C0, 2, 64},
    {44, 0x40D8, 8},
    {52, 0x40F8, 2, 32, NAL_MAC_82543},
    {63, 0x402C, 1, 32, NAL_MAC_82575},
    {64, 0x403C, 1, 32, NAL_MAC_82575},
    {65, 0x4044, 1, 32, NAL_MAC_82575},
    {66, 0x40FC, 1, 32, NAL_MAC_82575},
    {67, 0x4104, 4, 32, NAL_MAC_82575},
    {71, 0x411C, 1, 32, NAL_MAC_82575},
    {72, 0x4118, 1, 32, NAL_MAC_82575},
    {73, 0x4124, 1, 32, NAL_MAC_82575},
    {74, 0x4128, 2, 64, NAL_MAC_82575},
    {76, 0x4138, 1, 32, NAL_MAC_82575},
};

void Collect(NAL_ADAPTER_HANDLE adapter, const CounterRun& run) {
  if (adapter->MacType < run.first || adapter->MacType > run.last) return;
  u32 offset = run.offset;
  for (u32 i = 0; i < run.count; ++i) {
    for (u32 shift = 0; shift < run.bits; shift += 32, offset += 4) {
      Family(adapter).Statistics[run.index + i] += u64{_NalReadMacReg(adapter, offset)} << shift;
    }
  }
}

}  // namespace

NAL_STATUS NalI8254xGetAdapterStatistics(NAL_ADAPTER_HANDLE adapter, void* buffer, u32 size) {
  if (const NAL_STATUS status = NalI8254xUpdateTxRxStatistics(adapter, true, true)) return status;
  _NalI8254xGetHwStatFailures(adapter);
  for (const CounterRun& run : kCounters) Collect(adapter, run);

  const auto& statistics = Family(adapter).Statistics;
  if (size < sizeof statistics) return NotEnoughSpace();
  std::memcpy(buffer, statistics.data(), sizeof statistics);
  return NAL_SUCCESS;
}

NAL_STATUS NalI8254xClearAdapterStatistics(NAL_ADAPTER_HANDLE adapter) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  e1000_clear_hw_cntrs(Hw(adapter));
  Family(adapter).Statistics = {};
  return NAL_SUCCESS;
}

NAL_STATUS NalI8254xUpdateTxRxStatistics(NAL_ADAPTER_HANDLE adapter, bool transmit, bool receive) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  if (transmit) Collect(adapter, {kFramesTransmitted, reg::TPT, 1});
  if (receive) Collect(adapter, {kFramesReceived, reg::TPR, 1});
  return NAL_SUCCESS;
}

u32 _NalI8254xGetHwStatFailures(NAL_ADAPTER_HANDLE adapter) {
  Collect(adapter, {kCrcErrors, reg::CRCERRS, 1});
  Collect(adapter, {kAlignmentErrors, reg::ALGNERRC, 1, 32, NAL_MAC_82543});
  const auto& statistics = Family(adapter).Statistics;
  return NalLow32(statistics[kCrcErrors] + statistics[kAlignmentErrors]);
}
