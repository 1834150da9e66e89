// M88 PHYs. The BM and 82578 PHYs share their set-up, though not their register access.
#pragma once

#include "intel/shared/e1000/phy.h"

// No pages. Take the PHY for the access.
s32 e1000_read_phy_reg_m88(e1000_hw* hw, u32 offset, u16* data);
s32 e1000_write_phy_reg_m88(e1000_hw* hw, u32 offset, u16 data);

// Crossover, polarity and downshift, before the link is started.
s32 e1000_copper_link_setup_m88(e1000_hw* hw);
s32 e1000_phy_force_speed_duplex_m88(e1000_hw* hw);
// E1000_CABLE_LENGTH_UNKNOWN leaves the last estimate standing.
s32 e1000_get_cable_length_m88(e1000_hw* hw);
// Nothing in this system reads the polarity, so this does nothing and succeeds.
s32 e1000_check_polarity_m88(e1000_hw* hw);

namespace e1000 {

// Installs the operations above, and the software reset that commits an M88's settings.
void UseM88Phy(e1000_hw* hw);

// Writes phy.disable_polarity_correction, `crossover` and `also_set` to m88::SPECIFIC_CONTROL.
s32 SetM88Wiring(e1000_hw* hw, Crossover crossover, u16 also_set);

}  // namespace e1000
