// The entry points of the gigabit controller code: set-up, and one call through each operation slot.
//
// Results are those of hw.h. Where a slot is empty, a function marked "required" returns
// E1000_ERR_CONFIG; the others do nothing and succeed.
#pragma once

#include "intel/shared/e1000/hw.h"

// Sets mac.type from device_id, the only field read. An unknown device is E1000_ERR_MAC_INIT and
// leaves the type as it was.
s32 e1000_set_mac_type(e1000_hw* hw);

// Classifies the device and fills the operation tables with the defaults and the family's four
// parameter set-ups; with `init_device` also runs those, up to the first failure. Changes no table
// for an unknown device or unmapped registers.
s32 e1000_setup_init_funcs(e1000_hw* hw, bool init_device);

// The parameter set-ups, in the order in which they must run. All required.
s32 e1000_init_mac_params(e1000_hw* hw);
s32 e1000_init_nvm_params(e1000_hw* hw);
s32 e1000_init_phy_params(e1000_hw* hw);
s32 e1000_init_mbx_params(e1000_hw* hw);

s32 e1000_get_bus_info(e1000_hw* hw);
s32 e1000_check_for_link(e1000_hw* hw);  // Required.
s32 e1000_reset_hw(e1000_hw* hw);        // Required.
s32 e1000_init_hw(e1000_hw* hw);         // Required.
s32 e1000_setup_link(e1000_hw* hw);      // Required.
// Mb/s, and e1000::kHalfDuplex or e1000::kFullDuplex. Required.
s32 e1000_get_speed_and_duplex(e1000_hw* hw, u16* speed, u16* duplex);
void e1000_clear_hw_cntrs(e1000_hw* hw);
void e1000_shutdown_fiber_serdes_link(e1000_hw* hw);

// `offset` is page * 32 + register. Without a PHY, a read succeeds and leaves `data` alone.
s32 e1000_read_phy_reg(e1000_hw* hw, u32 offset, u16* data);
s32 e1000_write_phy_reg(e1000_hw* hw, u32 offset, u16 data);
s32 e1000_acquire_phy(e1000_hw* hw);
void e1000_release_phy(e1000_hw* hw);
s32 e1000_phy_hw_reset(e1000_hw* hw);
s32 e1000_phy_commit(e1000_hw* hw);

// The registers of the link between MAC and PHY. Both take the PHY for the access.
s32 e1000_read_kmrn_reg(e1000_hw* hw, u32 offset, u16* data);
s32 e1000_write_kmrn_reg(e1000_hw* hw, u32 offset, u16 data);

// Required. A flash NVM whose image is not yet marked as checksummed is marked and committed first.
s32 e1000_validate_nvm_checksum(e1000_hw* hw);
// Required. Also commits what was written to a flash NVM.
s32 e1000_update_nvm_checksum(e1000_hw* hw);
s32 e1000_read_nvm(e1000_hw* hw, u16 offset, u16 words, u16* data);  // Required.
// Some families force bits of certain words, and do so in `data`.
s32 e1000_write_nvm(e1000_hw* hw, u16 offset, u16 words, u16* data);

// Operations that do nothing, for slots that must not be empty.
s32 e1000_null_ops_generic(e1000_hw* hw);
void e1000_null_mac_generic(e1000_hw* hw);
void e1000_null_phy_generic(e1000_hw* hw);
