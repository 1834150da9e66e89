// The packet buffer of a gigabit controller: how it is split, the largest frame that follows from
// that, and direct access to its memory.
#pragma once

#include "intel/src/nal.h"

namespace i8254x {
enum class FifoSplit { kDefault, kSmallestReceive, kLargestReceive };
}  // namespace i8254x

// Leaves the split alone on validation boards and from the 82576 on. Updates MaxPacketSize.
void _NalI8254xPartitionFifo(NAL_ADAPTER_HANDLE adapter, i8254x::FifoSplit split);

// Sets MaxPacketSize, and returns the limit that DMA memory alone would set.
u32 _NalI8254xCalculateMaxPacketSize(NAL_ADAPTER_HANDLE adapter);

// Sizes are in bytes. An index counts dwords; one beyond the size gives 1, and no access.

u32 NalI8254xGetFifoSize(NAL_ADAPTER_HANDLE adapter);
NAL_STATUS _NalI8254xReadFifo32(NAL_ADAPTER_HANDLE adapter, u32 index, u32* value);
NAL_STATUS _NalI8254xWriteFifo32(NAL_ADAPTER_HANDLE adapter, u32 index, u32 value);

// 82576.
u32 _NalAdoramGetFifoSize(NAL_ADAPTER_HANDLE adapter);
NAL_STATUS _NalAdoramReadFifo32(NAL_ADAPTER_HANDLE adapter, u32 index, u32* value);
NAL_STATUS _NalAdoramWriteFifo32(NAL_ADAPTER_HANDLE adapter, u32 index, u32 value);

// This port's part of the memory that the 82580's ports share.
u32 _Nal82580GetFifoSize(NAL_ADAPTER_HANDLE adapter);
NAL_STATUS _Nal82580ReadFifo32(NAL_ADAPTER_HANDLE adapter, u32 index, u32* value);
NAL_STATUS _Nal82580WriteFifo32(NAL_ADAPTER_HANDLE adapter, u32 index, u32 value);
