// The entry to the family code. Each call goes through an operation table of the ixgbe_hw, and
// answers kErrNotImplemented when the controller has no such operation.
#pragma once

#include "intel/shared/ixgbe/ixgbe_type.h"

// Sets mac.type from the PCI identity. An unknown device gives kErrDeviceNotSupported and keeps it.
s32 ixgbe_set_mac_type(ixgbe_hw* hw);

// Classifies the controller and fills its operation tables and limits.
s32 ixgbe_init_shared_code(ixgbe_hw* hw);

s32 ixgbe_init_hw(ixgbe_hw* hw);
s32 ixgbe_reset_hw(ixgbe_hw* hw);
s32 ixgbe_start_hw(ixgbe_hw* hw);
s32 ixgbe_stop_adapter(ixgbe_hw* hw);
s32 ixgbe_clear_hw_cntrs(ixgbe_hw* hw);
s32 ixgbe_get_mac_addr(ixgbe_hw* hw, u8* addr);
s32 ixgbe_get_device_caps(ixgbe_hw* hw, u16* caps);
s32 ixgbe_init_uta_tables(ixgbe_hw* hw);
s32 ixgbe_enable_rx_dma(ixgbe_hw* hw, u32 rxctrl);
s32 ixgbe_read_analog_reg8(ixgbe_hw* hw, u32 reg, u8* value);
s32 ixgbe_write_analog_reg8(ixgbe_hw* hw, u32 reg, u8 value);

// With `wait`, these block for up to several seconds until the link is there.
s32 ixgbe_check_link(ixgbe_hw* hw, u32* speed, bool* link_up, bool wait);
s32 ixgbe_setup_link(ixgbe_hw* hw, u32 speed, bool autoneg, bool wait);

s32 ixgbe_get_link_capabilities(ixgbe_hw* hw, u32* speed, bool* autoneg);

// Unknown for a controller that cannot tell.
ixgbe::Media ixgbe_get_media_type(ixgbe_hw* hw);

// `mask` is an ixgbe::resource. Prefer ixgbe::ResourceLock, which cannot forget the release.
s32 ixgbe_acquire_swfw_semaphore(ixgbe_hw* hw, u16 mask);
void ixgbe_release_swfw_semaphore(ixgbe_hw* hw, u16 mask);

s32 ixgbe_init_eeprom_params(ixgbe_hw* hw);
s32 ixgbe_read_eeprom(ixgbe_hw* hw, u16 offset, u16* data);
s32 ixgbe_write_eeprom(ixgbe_hw* hw, u16 offset, u16 data);
// `checksum` may be null; it receives the computed value, also when the stored one differs.
s32 ixgbe_validate_eeprom_checksum(ixgbe_hw* hw, u16* checksum);
s32 ixgbe_update_eeprom_checksum(ixgbe_hw* hw);

// Does nothing once the PHY's type is known.
s32 ixgbe_identify_phy(ixgbe_hw* hw);
// Both identify the PHY first when that has not been done.
s32 ixgbe_read_phy_reg(ixgbe_hw* hw, u32 reg, u32 mmd_device, u16* data);
s32 ixgbe_write_phy_reg(ixgbe_hw* hw, u32 reg, u32 mmd_device, u16 data);

u32 ixgbe_get_num_of_tx_queues(ixgbe_hw* hw);
u32 ixgbe_get_num_of_rx_queues(ixgbe_hw* hw);
u32 ixgbe_get_num_rx_addrs(ixgbe_hw* hw);
