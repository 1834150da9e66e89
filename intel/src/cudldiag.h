// The tests of the packet buffer and the EEPROM, for families to put into their tables.
#pragma once

#include "intel/src/cudlnode.h"

// Stops the adapter and runs the five patterns over the whole packet buffer; 0 or FifoTestFailed,
// which a failed access also gives.
NAL_STATUS _CudlGenericTestFifo(_ADAPTER_LIST* node, u32* cancel);
NAL_STATUS _CudlFifoPatternTest(_ADAPTER_LIST* node, u32 dwords, u32* cancel);

// Stops the adapter and checks the checksum stored at `checksumIndex` (EepromTestFailed, also for a
// failed access) and then the size word (EepromUnconfigured).
NAL_STATUS _CudlGenericTestEeprom(_ADAPTER_LIST* node, u16 checksumIndex);
