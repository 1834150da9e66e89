// Look-ups in the receive filters.
#include "intel/adapters/module3/ixgbe_filters.h"

#include "intel/adapters/module3/ixgbe_i.h"
#include "intel/shared/ixgbe/ixgbe_filters.h"

using namespace ixgbe;

namespace {

struct PoolLayout {
  u32 pools;
  u32 queues_per_pool;
  bool by_queue_number;  // neighbouring queues share a pool
};

PoolLayout PoolsOf(NAL_ADAPTER_HANDLE adapter) {
  if (Is82598(adapter)) return {16, 8, false};
  return IsPhysical82599OrX540(adapter) ? PoolLayout{64, 2, true} : PoolLayout{1, 1, true};
}

bool ServesQueue(NAL_ADAPTER_HANDLE adapter, u64 pools, u32 queue) {
  const u32 queues_per_pool = PoolsOf(adapter).queues_per_pool;
  if (Is82598(adapter)) return pools == queue || pools == queue % queues_per_pool;
  const u32 pool = queue / queues_per_pool;
  return pool < 64 && (pools >> pool & 1);
}

}  // namespace

NAL_STATUS _NalIxgbeGetRarEntry(NAL_ADAPTER_HANDLE adapter, u32 index, u8* address, u64* pools, bool* valid) {
  ixgbe_hw* hw = Hw(adapter);
  // The entry that is set aside for the SAN address can be read too.
  if (index >= (Is82598(adapter) ? hw->mac.num_rar_entries : kLaterRarEntries)) return NAL_INVALID_PARAMETER;
  const u32 high = ReadReceiveAddress(hw, index, address);
  if (valid != nullptr) *valid = high & address_high::kValid;
  if (pools != nullptr) {
    *pools = Is82598(adapter)
                 ? (high & address_high::kPoolMask82598) >> address_high::kPoolShift82598
                 : Read(hw, reg::AddressPools(index)) | u64{Read(hw, reg::AddressPools(index) + 4)} << 32;
  }
  return NAL_INVALID_PARAMETER;
}

u32 _NalIxgbeGetNumberOfRarEntries(NAL_ADAPTER_HANDLE adapter) { return ixgbe_get_num_rx_addrs(Hw(adapter)); }

NAL_STATUS _NalIxgbeGetNoOfVmdqPoolsSupported(NAL_ADAPTER_HANDLE adapter, u32* pools, u32* queuesPerPool,
                                              bool* byQueueNumber) {
  const PoolLayout layout = PoolsOf(adapter);
  if (pools != nullptr) *pools = layout.pools;
  if (queuesPerPool != nullptr) *queuesPerPool = layout.queues_per_pool;
  if (byQueueNumber != nullptr) *byQueueNumber = layout.by_queue_number;
  return NAL_SUCCESS;
}

bool _NalIxgbeCheckMacAdrForQueue(NAL_ADAPTER_HANDLE adapter, const u8* address, u32 queue) {
  for (u32 index = 0; index < _NalIxgbeGetNumberOfRarEntries(adapter); ++index) {
    u8 entry[kMacAddressSize] = {};
    u64 pools = 0;
    bool valid = false;
    _NalIxgbeGetRarEntry(adapter, index, entry, &pools, &valid);
    if (valid && ServesQueue(adapter, pools, queue) && std::equal(entry, std::end(entry), address))
      return true;
  }
  return false;
}

bool _NalIxgbeIsVlanIdEnabled(NAL_ADAPTER_HANDLE adapter, u32 vlanId) {
  constexpr u32 kVlanIds = 4096;
  return vlanId < kVlanIds && AnySet(Hw(adapter), reg::VFTA + 4 * (vlanId / 32), Bit(vlanId % 32));
}

u32 _NalIxgbeGetFilterCount(NAL_ADAPTER_HANDLE adapter, u32 kind) {
  constexpr u32 kFiltersByKind[] = {8, 128, 8191};
  return Is82598(adapter) || kind >= std::size(kFiltersByKind) ? 0 : kFiltersByKind[kind];
}
