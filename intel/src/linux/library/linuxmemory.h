// The choice between direct mode and the driver, which lasts from a start of the layer to its stop.
#pragma once

#include "intel/src/naltypes.h"

// 1 when MAP_USER_MODE asks for direct mode, and 1 when direct mode is in force (asked for, and
// /dev/mem open). Both hold from a start of the layer to the next start or stop.
extern u8 Global_TryMapUserSpace;
extern u8 Global_CanMapUserSpace;

// Forgets every mapping and DMA block. Direct mode is in force if wanted and /dev/mem opens.
void _NalStartMemoryServices(bool directModeWanted);

// Closes /dev/mem and leaves direct mode.
void _NalStopMemoryServices();
