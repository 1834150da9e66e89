// PHYs on the MDIO bus: finding them, clause-45 register access, reset and copper autonegotiation.
#pragma once

#include "intel/shared/ixgbe/ixgbe_type.h"

// Fills the PHY table with the generic operations, and forgets the SFP+ module's type.
s32 ixgbe_init_phy_ops_generic(ixgbe_hw* hw);

// Takes the first address that answers, or gives kErrNoPhy. Does nothing once the type is known.
s32 ixgbe_identify_phy_generic(ixgbe_hw* hw);
// Leaves phy.addr at `addr`.
bool ixgbe_validate_phy_addr(ixgbe_hw* hw, u32 addr);
s32 ixgbe_get_phy_id(ixgbe_hw* hw);
ixgbe::PhyType ixgbe_get_phy_type_from_id(u32 id);
// Waits up to three seconds for the PHY to come back.
s32 ixgbe_reset_phy_generic(ixgbe_hw* hw);

// Each access holds the port's PHY resource: kErrSemaphore without it, kErrPhy on a time-out.
s32 ixgbe_read_phy_reg_generic(ixgbe_hw* hw, u32 reg, u32 mmd_device, u16* data);
s32 ixgbe_write_phy_reg_generic(ixgbe_hw* hw, u32 reg, u32 mmd_device, u16 data);

s32 ixgbe_get_copper_link_capabilities_generic(ixgbe_hw* hw, u32* speed, bool* autoneg);
// Both advertise phy.autoneg_advertised and restart autonegotiation; kErrLinkSetup if it does not end.
s32 ixgbe_setup_phy_link_generic(ixgbe_hw* hw);
s32 ixgbe_setup_phy_link_tnx(ixgbe_hw* hw);
// Succeeds whether or not a link partner answers.
s32 ixgbe_setup_phy_link_speed_generic(ixgbe_hw* hw, u32 speed, bool autoneg, bool wait);

namespace ixgbe {

// A register of the PHY at phy.addr; nothing when it cannot be read.
std::optional<u16> ReadPhy(ixgbe_hw* hw, u32 mmd_device, u32 reg);

// Writes nothing when the register cannot be read.
void ModifyPhy(ixgbe_hw* hw, u32 mmd_device, u32 reg, u16 clear, u16 set);

// False also when the PHY cannot be read.
bool PhyResetIsOver(ixgbe_hw* hw);

}  // namespace ixgbe
