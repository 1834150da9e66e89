// What an adapter's driver says about its link. Neither function throws.
#pragma once

#include "network/networkdevice.h"

// True only when the driver reports a link. An interface that is down is brought up first, given a
// second, and left up.
bool IsActiveLink(const NetworkDevice* device);

// The low 16 bits of the speed in Mb/s; 0 when it cannot be learned.
unsigned short GetNetworkSpeed(const NetworkDevice* device);
