// The register through which software drives the pins of a serial flash.
#pragma once

#include "sim/hardware/flash.h"
#include "sim/hardware/register_file.h"

namespace sim {

// Defines the register at `offset`: clock, chip select, data in, data out, request and grant, from
// bit 0 up. The chip is deselected while software has not asked for the pins.
void WireFlashPins(RegisterFile& registers, u32 offset, SerialFlash& chip);

}  // namespace sim
