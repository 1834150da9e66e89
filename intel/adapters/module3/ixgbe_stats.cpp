// Which register feeds which counter.
#include "intel/adapters/module3/ixgbe_stats.h"

#include <cstring>
#include <numeric>
#include <span>

#include "intel/adapters/module3/ixgbe_i.h"

using namespace ixgbe;

namespace {

using Counters = std::array<u64, NAL_IXGBE_COUNTERS>;

constexpr u32 kHardwareErrorsRegister = 0x4000;
constexpr u32 kPacketsReceivedRegister = 0x40D0;
constexpr u32 kPacketsSentRegister = 0x40D4;

// `count` counters from `first` on, fed by registers `stride` bytes apart.
struct Feed {
  u32 first;
  u32 reg;
  u32 count = 1;
  u32 stride = 4;
};

constexpr Feed kCommonFeeds[] = {
    {1, 0x4004, 2},
    {3, 0x4010},
    {5, 0x3FA0, 8},
    {13, 0x4034, 2},
    {15, 0x4040},
    {16, 0x3F60},
    {18, 0x3F68},
    {20, 0x3F00, 8},
    {36, 0x3F20, 8},
    {52, 0x405C, 10},
    {64, 0x3FC0, 8},
    {72, 0x40A4, 6},
    {78, 0xCF90},
    {82, 0x40D8, 8},
    {90, 0x4120},
    {115, 0x1030, 16, 0x40},
    {131, 0x6030, 16, 0x40},
    {147, 0x1034, 16, 0x40},
};
constexpr Feed kGeneralFeeds[] = {{17, 0x41A4}, {19, 0x41A8}, {28, 0x4140, 8}, {44, 0x4160, 8}};
constexpr Feed k82598Feeds[] = {{17, 0xCF60}, {19, 0xCF68}, {28, 0xCF00, 8}, {44, 0xCF20, 8}};
constexpr Feed kQueueFeedOf82598 = {163, 0x6034, 16, 0x40};
constexpr Feed kQueueFeedOfOthers = {163, 0x8700, 16, 8};

// Two registers each, the low half first. The 82598 counts in the second alone.
constexpr Feed kByteFeeds[] = {{counter::kGoodBytesReceived, 0x4088},
                               {counter::kGoodBytesSent, 0x4090},
                               {counter::kBytesReceived, 0x40C0}};

void Collect(ixgbe_hw* hw, const Feed& feed, Counters& counters) {
  for (u32 i = 0; i < feed.count; ++i) counters[feed.first + i] += Read(hw, feed.reg + i * feed.stride);
}

void Collect(ixgbe_hw* hw, std::span<const Feed> feeds, Counters& counters) {
  for (const Feed& feed : feeds) Collect(hw, feed, counters);
}

void CollectCommon(NAL_ADAPTER_HANDLE adapter, Counters& counters) {
  _NalIxgbeGetHwStatFailures(adapter);
  Collect(Hw(adapter), kCommonFeeds, counters);
  Collect(Hw(adapter), Is82598(adapter) ? kQueueFeedOf82598 : kQueueFeedOfOthers, counters);
}

void CollectGeneral(NAL_ADAPTER_HANDLE adapter, Counters& counters) {
  if (IsPrototype82599(adapter)) return;  // counted by the data path
  ixgbe_hw* hw = Hw(adapter);
  CollectCommon(adapter, counters);
  Collect(hw, kGeneralFeeds, counters);
  for (const Feed& feed : kByteFeeds) {
    const u64 low = Read(hw, feed.reg);
    counters[feed.first] += u64{Read(hw, feed.reg + 4)} << 32 | low;
  }
}

void Collect82598(NAL_ADAPTER_HANDLE adapter, Counters& counters) {
  const Counters before = counters;
  ixgbe_hw* hw = Hw(adapter);
  CollectCommon(adapter, counters);
  Collect(hw, k82598Feeds, counters);
  for (const Feed& feed : kByteFeeds) counters[feed.first] += Read(hw, feed.reg + 4);

  // This controller counts some packets twice: those of counters 5 to 12, which counter 4 sums up,
  // also in 58, and those of 59 also in 60.
  const auto growth = [&](u32 first, u32 end) {
    return std::accumulate(&counters[first], &counters[end], u64{0}) -
           std::accumulate(&before[first], &before[end], u64{0});
  };
  const auto deduct = [&](u32 index, u64 amount) {
    if (counters[index] >= amount) counters[index] -= amount;
  };
  counters[4] += growth(5, 13);
  deduct(counter::kGoodPacketsReceived, growth(5, 13));
  deduct(60, growth(59, 60));
}

NAL_STATUS Report(NAL_ADAPTER_HANDLE adapter, void (*collect)(NAL_ADAPTER_HANDLE, Counters&), void* buffer,
                  u32 size) {
  Counters& counters = Block(adapter).Statistics;
  if (size < sizeof counters) return NotEnoughSpace();
  _NalIxgbeUpdateTxRxStatistics(adapter, true, true);
  collect(adapter, counters);
  std::memcpy(buffer, counters.data(), sizeof counters);
  return NAL_SUCCESS;
}

}  // namespace

NAL_STATUS _NalIxgbeGetAdapterStatistics(NAL_ADAPTER_HANDLE adapter, void* buffer, u32 size) {
  return Report(adapter, CollectGeneral, buffer, size);
}

NAL_STATUS _NalIxgbe82598GetAdapterStatistics(NAL_ADAPTER_HANDLE adapter, void* buffer, u32 size) {
  return Report(adapter, Collect82598, buffer, size);
}

NAL_STATUS _NalIxgbeClearAdapterStatistics(NAL_ADAPTER_HANDLE adapter) {
  ixgbe_clear_hw_cntrs(Hw(adapter));  // The virtual function has none.
  Block(adapter).Statistics = {};
  return NAL_SUCCESS;
}

NAL_STATUS _NalIxgbeUpdateTxRxStatistics(NAL_ADAPTER_HANDLE adapter, bool transmit, bool receive) {
  Counters& counters = Block(adapter).Statistics;
  if (IsPrototype82599(adapter)) {
    if (transmit) counters[counter::kPacketsSent] = counters[counter::kGoodPacketsSent];
    if (receive) counters[counter::kPacketsReceived] = counters[counter::kGoodPacketsReceived];
  } else {
    if (transmit) counters[counter::kPacketsSent] += Read(Hw(adapter), kPacketsSentRegister);
    if (receive) counters[counter::kPacketsReceived] += Read(Hw(adapter), kPacketsReceivedRegister);
  }
  return NAL_SUCCESS;
}

u32 _NalIxgbeGetHwStatFailures(NAL_ADAPTER_HANDLE adapter) {
  u64& errors = Block(adapter).Statistics[counter::kHardwareErrors];
  errors += Read(Hw(adapter), kHardwareErrorsRegister);
  return std::min<u64>(errors, kAllBits);
}
