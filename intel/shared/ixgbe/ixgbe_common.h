// The MAC operations that the 82598, 82599 and X540 share, and the steps that their own are made of.
#pragma once

#include <span>

#include "intel/shared/ixgbe/ixgbe_type.h"

// Fills the MAC and EEPROM tables with what is the same on all three controllers.
s32 ixgbe_init_ops_generic(ixgbe_hw* hw);

// Resets the controller and, when that succeeded, starts it.
s32 ixgbe_init_hw_generic(ixgbe_hw* hw);
s32 ixgbe_start_hw_generic(ixgbe_hw* hw);
// Disables the receiver, every queue and every interrupt. Never fails.
s32 ixgbe_stop_adapter_generic(ixgbe_hw* hw);
// Disables the receive queues and waits up to 80 ms for the controller's DMA to drain.
s32 ixgbe_disable_pcie_master(ixgbe_hw* hw);
s32 ixgbe_clear_hw_cntrs_generic(ixgbe_hw* hw);
s32 ixgbe_enable_rx_dma_generic(ixgbe_hw* hw, u32 rxctrl);
// With `wait`, gives the link nine seconds to come up.
s32 ixgbe_check_mac_link_generic(ixgbe_hw* hw, u32* speed, bool* link_up, bool wait);
// Advertises fc.requested_mode. Touches no register while the water marks are not set.
s32 ixgbe_setup_fc(ixgbe_hw* hw, u32 packet_buffer);
void ixgbe_set_lan_id_multi_port_pcie(ixgbe_hw* hw);
u32 ixgbe_get_pcie_msix_count_generic(ixgbe_hw* hw);

namespace ixgbe {

// Stops DMA and pulses the reset bit. Both steps always run; the later failure is reported.
s32 ResetMac(ixgbe_hw* hw);

// The reset of the 82599 and X540: ResetMac, announced to the virtual functions and given time.
s32 ResetMacAndSettle(ixgbe_hw* hw);

// Empties the VLAN table and the counters and switches no-snoop off, as every start does.
void PrepareStart(ixgbe_hw* hw);

// Asks for the PCI Express completion time-out that these controllers need.
void SetCompletionTimeoutInConfigSpace(ixgbe_hw* hw);

// The MSI-X table size from the message control word at `offset`, when the owner asked for that.
u32 MsixCount(ixgbe_hw* hw, u32 offset, u32 usual_count);

// Reads LINKS, with `wait` until the link is up. A link that is down ends flow control.
u32 ReadLinkStatus(ixgbe_hw* hw, bool wait);

// AUTOC as the EEPROM set it up: the loopback modes and link set-up change the register.
u32 OriginalAutoc(ixgbe_hw* hw);

// Writes AUTOC with the restart bit and lets the link settle. With `await_autoneg` it first waits
// up to 4.5 s for backplane autonegotiation, and answers whether that completed.
bool RestartLink(ixgbe_hw* hw, u32 autoc_value, bool await_autoneg);

struct DeviceMedia {
  u16 device_id;
  Media media;
};

// Copper behind a 10GBASE-T PHY, else what the table says of the device.
Media MediaOf(const ixgbe_hw* hw, std::span<const DeviceMedia> table);

// Access to the 8-bit analog registers behind the register `window`.
u8 ReadAnalog(ixgbe_hw* hw, u32 window, u32 analog_register);
void WriteAnalog(ixgbe_hw* hw, u32 window, u32 analog_register, u8 value);
void ModifyAnalog(ixgbe_hw* hw, u32 analog_register, u8 clear, u8 set);

}  // namespace ixgbe
