// The one test of the 10/100 family that has no slot in a node's table.
#pragma once

#include "intel/src/cudlnode.h"

// One run through a loopback plug. `settings` name the mode and the speed, and are changed; for null,
// the adapter's own serve. Leaves the adapter started and negotiating.
NAL_STATUS _CudlI8255xTestExternalLoopback(_ADAPTER_LIST* node, CUDL_TXRX_PARAMETERS* params,
                                           NAL_LINK_SETTINGS* settings, u16 dataLength, const u8* data,
                                           u32* cancel);
