// What the slots of an ixgol controller's tables hold. Their contracts are in hw.h.
#pragma once

#include "intel/shared/ixgol/hw.h"
#include "intel/shared/ixgol/registers.h"

s32 ixgol_init_eeprom_params_generic(ixgol_hw* hw);
s32 ixgol_read_eeprom_generic(ixgol_hw* hw, u16 offset, u16* data);
s32 ixgol_write_eeprom_generic(ixgol_hw* hw, u16 offset, u16 data);
u16 ixgol_get_sw_section_start_generic(ixgol_hw* hw);
s32 ixgol_validate_sw_signature_generic(ixgol_hw* hw);
s32 ixgol_get_mac_addr_generic(ixgol_hw* hw, u8* address);

// Fills the PHY's slots.
s32 ixgol_init_phy_ops_generic(ixgol_hw* hw);
