// The offload mode, and the parameters that the adapter keeps for each offload.
#include "intel/src/naloffload.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "intel/src/nal.h"
#include "intel/src/nalslot.h"

namespace {

constexpr u32 kDefaultSegmentSize = 560;

// For frames that an adapter sends to itself: they protect nothing.
constexpr u32 kTestKeyWord = 0x5A3C96E1;
constexpr u32 kTestSpi = 0x100;

// Makes the adapter's own table if there is none yet, and fills it from `source` unless that is null.
template <typename Entry>
bool CopyTable(std::unique_ptr<Entry[]>& table, const Entry* source, u32 count) {
  if (table == nullptr) table = NalNewArray<Entry>(count);
  if (table == nullptr) return false;
  if (source != nullptr && source != table.get()) std::copy_n(source, count, table.get());
  return true;
}

// Makes tuples from neighbouring numbers that are not multiples of 2, 3 or 5.
void DeriveTuples(NAL_ADAPTER_HANDLE adapter, std::span<const NAL_TUPLE_FILTER> filters) {
  constexpr u32 kResidues[] = {1, 7, 11, 13, 17, 19, 23, 29};
  constexpr u32 kCandidates = 2000;
  const std::span<NAL_TUPLE_FILTER> derived = adapter->TupleParameters.Derived;

  for (u32 i = 0, made = 0; i < kCandidates && made < derived.size(); ++i) {
    const auto first = static_cast<u16>(30 * (i + 1) + kResidues[i % 8]);
    const auto second = static_cast<u16>(30 * (i + 1) + kResidues[(i + 1) % 8]);
    const auto collides = [&](const NAL_TUPLE_FILTER& filter) {
      return filter.FirstAddress == first || filter.FirstPort == first || filter.SecondAddress == second ||
             filter.SecondPort == second;
    };
    if (std::ranges::any_of(filters, collides)) continue;
    const auto queue = static_cast<u8>(adapter->MacType >= NAL_MAC_82580 ? 0 : made % 3);
    derived[made++] = {first, second, first, second, queue};
  }
}

template <typename T>
NAL_STATUS Store(NAL_ADAPTER_HANDLE adapter, T NAL_ADAPTER_STRUCTURE::*field, const T* value) {
  if (!_NalIsHandleValidFunc(adapter) || value == nullptr) return NAL_INVALID_PARAMETER;
  adapter->*field = *value;
  return NAL_SUCCESS;
}

}  // namespace

u32 NalGetOffloadCapabilities(NAL_ADAPTER_HANDLE adapter) {
  return _NalIsHandleValidFunc(adapter) ? adapter->OffloadCapabilities : 0;
}

u32 NalGetOffloadMode(NAL_ADAPTER_HANDLE adapter) {
  return _NalIsHandleValidFunc(adapter) ? adapter->OffloadMode : 0;
}

bool NalIsOffloadCapable(NAL_ADAPTER_HANDLE adapter, u32 mask) {
  return _NalIsHandleValidFunc(adapter) && (adapter->OffloadCapabilities & mask) == mask;
}

NAL_STATUS NalSetOffloadMode(NAL_ADAPTER_HANDLE adapter, u32 mode) {
  if (!_NalIsHandleValidFunc(adapter)) return NAL_INVALID_PARAMETER;
  if (mode == adapter->OffloadMode || (mode == 0 && adapter->OffloadCapabilities == 0)) return NAL_SUCCESS;
  if (!NalIsOffloadCapable(adapter, mode)) return NAL_INVALID_PARAMETER;
  const NAL_STATUS status = nalslot::Call(&nalslot::Slots::SetOffloadMode, adapter, mode);
  adapter->OffloadMode = status == NAL_SUCCESS ? mode : 0;
  return status;
}

NAL_STATUS NalSetTsoParams(NAL_ADAPTER_HANDLE adapter, const u32* maximumSegmentSize) {
  return Store(adapter, &NAL_ADAPTER_STRUCTURE::TsoMaximumSegmentSize, maximumSegmentSize);
}

NAL_STATUS NalSetTimesyncParams(NAL_ADAPTER_HANDLE adapter, const NAL_TIMESYNC_PARAMETERS* parameters) {
  return Store(adapter, &NAL_ADAPTER_STRUCTURE::TimesyncParameters, parameters);
}

NAL_STATUS NalSetIpSecParams(NAL_ADAPTER_HANDLE adapter, const NAL_IPSEC_PARAMETERS* parameters) {
  if (!_NalIsHandleValidFunc(adapter) || parameters == nullptr) return NAL_INVALID_PARAMETER;
  const u32 count = NalGetIpSecMaxSecurityAssociations(adapter);
  if (!CopyTable(adapter->IpSecAssociations, parameters->Associations, count)) return NAL_INVALID_PARAMETER;
  adapter->IpSecParameters = *parameters;
  adapter->IpSecParameters.Associations = adapter->IpSecAssociations.get();
  return NAL_SUCCESS;
}

NAL_STATUS NalSetTupleParams(NAL_ADAPTER_HANDLE adapter, const NAL_TUPLE_PARAMETERS* parameters,
                             bool enable) {
  if (!_NalIsHandleValidFunc(adapter) || parameters == nullptr) return NAL_INVALID_PARAMETER;
  const u32 count = NalGetFilterCount(adapter, NAL_FILTER_TUPLE);
  const NAL_TUPLE_FILTER* filters = parameters->Filters;
  if (enable && !CopyTable(adapter->TupleFilters, filters, count)) return NAL_INVALID_PARAMETER;
  adapter->TupleParameters = *parameters;
  adapter->TupleParameters.Filters = adapter->TupleFilters.get();
  if (!enable) return NAL_SUCCESS;
  if (filters == nullptr) return NAL_INVALID_PARAMETER;
  DeriveTuples(adapter, {filters, count});
  return NAL_SUCCESS;
}

NAL_STATUS _NalSetupTsoDefaults(NAL_ADAPTER_HANDLE adapter) {
  return NalSetTsoParams(adapter, &kDefaultSegmentSize);
}

NAL_STATUS _NalSetupIpSecDefaults(NAL_ADAPTER_HANDLE adapter) {
  const u32 count = NalGetIpSecMaxSecurityAssociations(adapter);
  const auto associations = NalNewArray<NAL_IPSEC_ASSOCIATION>(count);
  if (count == 0 || associations == nullptr) return NAL_SUCCESS;
  associations[0] = {.Spi = kTestSpi, .Words = {NAL_ALL_ONES, 1, 0}};
  std::ranges::fill(associations[0].Key, kTestKeyWord);
  const NAL_IPSEC_PARAMETERS parameters{.Associations = associations.get(), .Word = 1, .Flags = {1, 1, 0, 0}};
  return NalSetIpSecParams(adapter, &parameters);
}

NAL_STATUS _NalSetupTupleDefaults(NAL_ADAPTER_HANDLE adapter) {
  const u32 count = NalGetFilterCount(adapter, NAL_FILTER_TUPLE);
  const auto filters = NalNewArray<NAL_TUPLE_FILTER>(count);
  if (count == 0 || filters == nullptr) return NAL_SUCCESS;
  filters[0] = {
      .FirstAddress = 20, .SecondAddress = 21, .FirstPort = 20, .SecondPort = 21, .Flags = {1, 0, 1, 1, 1}};
  const NAL_TUPLE_PARAMETERS parameters{.Filters = filters.get(), .FiltersInUse = 1};
  return NalSetTupleParams(adapter, &parameters, true);
}

NAL_STATUS _NalSetupMacSecDefaults(NAL_ADAPTER_HANDLE adapter, const u8* macAddress) {
  NAL_MACSEC_PARAMETERS parameters{.Words = {1, 1, 1, 1, 0, 0xFFFFFF, 2, 2}, .Flags = {1, 0, 1}};
  std::memcpy(&parameters.StationAddressLow, macAddress, 4);
  std::memcpy(&parameters.StationAddressHigh, macAddress + 4, 2);
  for (auto& key : parameters.Keys) std::ranges::fill(key, kTestKeyWord);
  return Store(adapter, &NAL_ADAPTER_STRUCTURE::MacSecParameters, &parameters);
}
