// What the files of the 82543 family (82543, 82544) share.
#pragma once

#include "intel/shared/e1000/hw.h"

// The 82543 has no MDIO engine, so these clock the bus through pins in CTRL, which nothing else may
// change meanwhile. A register above 31 is E1000_ERR_PARAM; a PHY that does not answer is not noticed.
s32 e1000_read_phy_reg_82543(e1000_hw* hw, u32 offset, u16* data);
s32 e1000_write_phy_reg_82543(e1000_hw* hw, u32 offset, u16 data);

// The 82543 alone: with TBI compatibility on, a gigabit link stores bad packets (SBP), because a
// partner's carrier extension can make good ones look bad.
void e1000_set_tbi_compatibility_82543(e1000_hw* hw, bool state);
bool e1000_tbi_compatibility_enabled_82543(e1000_hw* hw);
bool e1000_tbi_sbp_enabled_82543(e1000_hw* hw);
