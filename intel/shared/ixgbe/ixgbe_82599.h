// The 82599. Its operations are reached through the tables that ixgbe_init_ops_82599 fills.
#pragma once

#include "intel/shared/ixgbe/ixgbe_type.h"

s32 ixgbe_init_ops_82599(ixgbe_hw* hw);

// Chooses the link set-up for what is known of the port: multispeed fibre, SmartSpeed or plain.
void ixgbe_init_mac_link_ops_82599(ixgbe_hw* hw);
s32 ixgbe_get_link_capabilities_82599(ixgbe_hw* hw, u32* speed, bool* autoneg);
s32 ixgbe_setup_copper_link_82599(ixgbe_hw* hw, u32 speed, bool autoneg, bool wait);

namespace ixgbe {

// The operations and limits that the X540 has in common with the 82599.
void InitOpsOf82599Generation(ixgbe_hw* hw);

}  // namespace ixgbe
