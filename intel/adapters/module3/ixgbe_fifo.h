// The packet-buffer memory: dword access to it, and dividing it into buffers.
#pragma once

#include "intel/src/nal.h"

// The receive memory comes first and the transmit memory follows it; 1 for an index beyond both.
u32 _NalIxgbeGetFifoSize(NAL_ADAPTER_HANDLE adapter);
NAL_STATUS _NalIxgbe82598ReadFifo32(NAL_ADAPTER_HANDLE adapter, u32 index, u32* value);
NAL_STATUS _NalIxgbe82599ReadFifo32(NAL_ADAPTER_HANDLE adapter, u32 index, u32* value);
NAL_STATUS _NalIxgbe82598WriteFifo32(NAL_ADAPTER_HANDLE adapter, u32 index, u32 value);
NAL_STATUS _NalIxgbe82599WriteFifo32(NAL_ADAPTER_HANDLE adapter, u32 index, u32 value);

// Each applies one of its layouts and keeps its number for the next start; 1 when it has no such
// layout. The 82599's serve every controller but the 82598.
NAL_STATUS _NalIxgbe82598SetNumberOfTxPB(NAL_ADAPTER_HANDLE adapter, u32 mode);
NAL_STATUS _NalIxgbe82598SetNumberOfRxPB(NAL_ADAPTER_HANDLE adapter, u32 mode);
NAL_STATUS _NalIxgbe82599SetNumberOfTxPB(NAL_ADAPTER_HANDLE adapter, u32 mode);
NAL_STATUS _NalIxgbe82599SetNumberOfRxPB(NAL_ADAPTER_HANDLE adapter, u32 mode);
