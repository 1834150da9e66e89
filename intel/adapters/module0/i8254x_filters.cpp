// Receive addresses, pools and the VLAN filter of a gigabit adapter.
#include "intel/adapters/module0/i8254x_filters.h"

#include <bit>
#include <cstring>

#include "intel/adapters/module0/i8254x_i.h"
#include "intel/adapters/module0/i8254x_registers.h"

using namespace e1000;
using namespace i8254x;

namespace {

struct Pools {
  u32 count;
  u32 queuesEach;
};

constexpr Pools PoolsOf(NAL_MAC_TYPE type) {
  switch (type) {
    case NAL_MAC_ICH10:
      return {2, 2};
    case NAL_MAC_82575:
      return {4, 1};
    case NAL_MAC_82576:
      return {8, 2};
    case NAL_MAC_82580:
      return {8, 1};
    default:
      return {1, 1};
  }
}

}  // namespace

u32 _NalI8254xGetNumberOfRarEntries(NAL_ADAPTER_HANDLE adapter) { return Hw(adapter)->mac.rar_entry_count; }

NAL_STATUS _NalI8254xGetRarEntry(NAL_ADAPTER_HANDLE adapter, u32 index, u8* address, u64* pool, bool* valid) {
  if (index >= _NalI8254xGetNumberOfRarEntries(adapter)) return NAL_INVALID_PARAMETER;
  const u32 high = ReadReceiveAddress(adapter, index, address);
  const u32 field = Field(high, rah::kPoolMask);
  if (pool) *pool = adapter->MacType >= NAL_MAC_82576 ? std::bit_width(field >> 1) : field;
  if (valid) *valid = high & rah::kAddressValid;
  return NAL_SUCCESS;
}

bool _NalI8254xCheckMacAdrForQueue(NAL_ADAPTER_HANDLE adapter, const u8* address, u32 queue) {
  const u32 queuesPerPool = PoolsOf(adapter->MacType).queuesEach;
  u8 held[NAL_MAC_ADDRESS_LENGTH];
  u64 pool = 0;
  bool valid = false;
  for (u32 i = 0; _NalI8254xGetRarEntry(adapter, i, held, &pool, &valid) == NAL_SUCCESS; ++i) {
    const bool forQueue = pool == queue || pool == queue % queuesPerPool;
    if (valid && forQueue && std::memcmp(held, address, sizeof held) == 0) return true;
  }
  return false;
}

NAL_STATUS _NalI8254xGetNoOfVmdqPoolsSupported(NAL_ADAPTER_HANDLE adapter, u32* pools, u32* queuesPerPool,
                                               bool* onePerPool) {
  const Pools supported = PoolsOf(adapter->MacType);
  if (pools) *pools = supported.count;
  if (queuesPerPool) *queuesPerPool = supported.queuesEach;
  if (onePerPool) *onePerPool = supported.queuesEach == 1;
  return NAL_SUCCESS;
}

u32 _NalI8254xGetFilterCount(NAL_ADAPTER_HANDLE adapter, u32 kind) {
  constexpr u32 kFiltersOfEachKind = 8;
  const bool hasKind = kind == 0 || (kind == NAL_FILTER_TUPLE && adapter->MacType >= NAL_MAC_82580);
  return hasKind ? kFiltersOfEachKind : 0;
}

bool _NalI8254xIsVlanIdEnabled(NAL_ADAPTER_HANDLE adapter, u32 vlanId) {
  constexpr u32 kTableRegisters = 128;
  if (IsChipsetLan(adapter->MacType)) return true;
  return E1000_READ_REG(Hw(adapter), reg::VFTA, vlanId / 32 % kTableRegisters) & Bit(vlanId % 32);
}

u32 _NalI8254xGetAdapterMsiXInterruptMask(NAL_ADAPTER_HANDLE adapter) {
  if (adapter->MacType >= NAL_MAC_82576) return 0x01FFFFFF;
  if (adapter->MacType == NAL_MAC_82575) return 0xC0000F0F;
  return adapter->MacType == NAL_MAC_82574 ? 0x0000001F : 0;
}
