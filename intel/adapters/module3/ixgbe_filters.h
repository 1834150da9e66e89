// What the receive filters hold: addresses with their pools, and VLAN ids.
#pragma once

#include "intel/src/nal.h"

// `pools` is the pool's number on the 82598 and a bit for each pool on the others. Gives 1 in every
// case; an index that the adapter lacks fills in nothing.
NAL_STATUS _NalIxgbeGetRarEntry(NAL_ADAPTER_HANDLE adapter, u32 index, u8* address, u64* pools, bool* valid);
u32 _NalIxgbeGetNumberOfRarEntries(NAL_ADAPTER_HANDLE adapter);
NAL_STATUS _NalIxgbeGetNoOfVmdqPoolsSupported(NAL_ADAPTER_HANDLE adapter, u32* pools, u32* queuesPerPool,
                                              bool* byQueueNumber);
bool _NalIxgbeCheckMacAdrForQueue(NAL_ADAPTER_HANDLE adapter, const u8* address, u32 queue);
bool _NalIxgbeIsVlanIdEnabled(NAL_ADAPTER_HANDLE adapter, u32 vlanId);
u32 _NalIxgbeGetFilterCount(NAL_ADAPTER_HANDLE adapter, u32 kind);
