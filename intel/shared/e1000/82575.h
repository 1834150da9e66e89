// What the files of the 82575 family (82575, 82576, 82580) share.
#pragma once

#include "intel/shared/e1000/hw.h"

// Whether the PHY is an external one behind the SerDes, managed over I2C.
inline bool e1000_sgmii_active_82575(const e1000_hw* hw) { return hw->dev_spec._82575.sgmii_active; }

// Takes the resources of `mask` (e1000::sw_fw_sync bits) from the firmware. Gives up after about a
// second; on success the caller must release them.
s32 e1000_acquire_swfw_sync_82575(e1000_hw* hw, u16 mask);
void e1000_release_swfw_sync_82575(e1000_hw* hw, u16 mask);

// Finds the PHY, if the medium is copper, and installs its operations. An unknown one is E1000_ERR_PHY.
s32 e1000_init_phy_params_82575(e1000_hw* hw);
