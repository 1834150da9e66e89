// The choice between direct mode and the driver, which lasts from a start of the layer to its stop.
#pragma once

// Forgets every mapping and DMA block. Direct mode is in force if wanted and /dev/mem opens.
void _NalStartMemoryServices(bool directModeWanted);

// Closes /dev/mem and leaves direct mode.
void _NalStopMemoryServices();
