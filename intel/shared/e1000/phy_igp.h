// IGP PHYs, and the 10/100 IFE PHY, which is reached in the same way.
#pragma once

#include "intel/shared/e1000/phy.h"

// Select the page first for an offset above 15.
s32 e1000_read_phy_reg_igp(e1000_hw* hw, u32 offset, u16* data);
s32 e1000_write_phy_reg_igp(e1000_hw* hw, u32 offset, u16 data);
s32 e1000_read_phy_reg_igp_locked(e1000_hw* hw, u32 offset, u16* data);
s32 e1000_write_phy_reg_igp_locked(e1000_hw* hw, u32 offset, u16 data);

// Resets the PHY and sets crossover and master/slave, before the link is started.
s32 e1000_copper_link_setup_igp(e1000_hw* hw);
s32 e1000_phy_force_speed_duplex_igp(e1000_hw* hw);
// Serves an IGP PHY too.
s32 e1000_phy_force_speed_duplex_ife(e1000_hw* hw);
// A channel whose gain is out of range is E1000_ERR_PHY.
s32 e1000_get_cable_length_igp_2(e1000_hw* hw);
// The settings that an IGP3 takes from the NVM, for a board without one. Never fails.
s32 e1000_phy_init_script_igp3(e1000_hw* hw);

// Low-power link-up (LPLU): the link is negotiated from the lowest speed upwards.
s32 e1000_set_d3_lplu_state_generic(e1000_hw* hw, bool active);

namespace e1000 {

// Installs the IGP register access, forced speed and cable length.
void UseIgpPhy(e1000_hw* hw);

// Whether what is advertised allows LPLU in D3.
bool AllowsD3Lplu(const e1000_hw* hw);
// SmartSpeed excludes LPLU: it goes off when that is active, and else follows phy.smart_speed.
s32 AdjustSmartSpeed(e1000_hw* hw, bool lplu_active);
// Switches an LPLU bit of the PHY, and SmartSpeed with it.
s32 SwitchLplu(e1000_hw* hw, u32 offset, u16 bit, bool active);
// The same for a D3 bit, which is switched on only where that is allowed.
s32 SwitchD3Lplu(e1000_hw* hw, u32 offset, u16 bit, bool active);

}  // namespace e1000
