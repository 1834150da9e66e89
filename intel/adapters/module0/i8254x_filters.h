// What a gigabit adapter's filters hold, and how many it has of each kind.
#pragma once

#include "intel/src/nal.h"

u32 _NalI8254xGetNumberOfRarEntries(NAL_ADAPTER_HANDLE adapter);
// `pool` is the entry's pool field, or from the 82576 on the number of its highest pool. 1 for an
// entry that the adapter lacks.
NAL_STATUS _NalI8254xGetRarEntry(NAL_ADAPTER_HANDLE adapter, u32 index, u8* address, u64* pool, bool* valid);
// Whether a valid entry holds `address` for the pool of `queue`.
bool _NalI8254xCheckMacAdrForQueue(NAL_ADAPTER_HANDLE adapter, const u8* address, u32 queue);
NAL_STATUS _NalI8254xGetNoOfVmdqPoolsSupported(NAL_ADAPTER_HANDLE adapter, u32* pools, u32* queuesPerPool,
                                               bool* onePerPool);
u32 _NalI8254xGetFilterCount(NAL_ADAPTER_HANDLE adapter, u32 kind);
// Always true on the chipset controllers, which have no VLAN filter.
bool _NalI8254xIsVlanIdEnabled(NAL_ADAPTER_HANDLE adapter, u32 vlanId);
u32 _NalI8254xGetAdapterMsiXInterruptMask(NAL_ADAPTER_HANDLE adapter);
