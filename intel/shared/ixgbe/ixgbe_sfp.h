// SFP+ modules: what is in the cage, and the initialisation data that the EEPROM keeps for it.
#pragma once

#include "intel/shared/ixgbe/ixgbe_type.h"

// Sets phy.sfp_type and phy.multispeed_fiber and, unless an NL PHY stands in front of the cage,
// phy.type and phy.id. Fails with kErrSfpNotPresent or kErrSfpNotSupported.
s32 ixgbe_identify_sfp_module_generic(ixgbe_hw* hw);

// Finds the module's data block, and the word that points to it. kErrNoSfpInitList when the EEPROM
// has no list, kErrSfpNotSupported when the module is not on it, kErrPhy when it cannot be read.
s32 ixgbe_get_sfp_init_sequence_offsets(ixgbe_hw* hw, u16* list_offset, u16* data_offset);

// Resets the NL PHY and runs the module's script on it. A script that is malformed, cannot be read
// or does not end within the EEPROM gives kErrPhy.
s32 ixgbe_reset_phy_nl(ixgbe_hw* hw);
