// The 82598. Its operations are reached through the tables that ixgbe_init_ops_82598 fills.
#pragma once

#include "intel/shared/ixgbe/ixgbe_type.h"

s32 ixgbe_init_ops_82598(ixgbe_hw* hw);

namespace ixgbe {

// Powers the transmit lanes up again if a MAC loopback left them down.
void PowerUpTransmitLanes82598(ixgbe_hw* hw);

}  // namespace ixgbe
