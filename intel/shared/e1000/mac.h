// MAC operations that the families share, the link's apart: bus, address filters, LEDs, counters, and
// the common steps of a reset and an initialisation.
#pragma once

#include <initializer_list>
#include <span>

#include "intel/shared/e1000/hw.h"

// Fills the MAC table with the defaults, most of which do nothing.
void e1000_init_mac_ops_generic(e1000_hw* hw);

// Fill `bus`, its function number through the set_lan_id slot.
s32 e1000_get_bus_info_pci_generic(e1000_hw* hw);
s32 e1000_get_bus_info_pcie_generic(e1000_hw* hw);
void e1000_set_lan_id_multi_port_pcie(e1000_hw* hw);
void e1000_set_lan_id_multi_port_pci(e1000_hw* hw);
void e1000_set_lan_id_single_port(e1000_hw* hw);

// These three do nothing on another kind of bus.
// Waits up to 80 ms for the controller's outstanding requests.
s32 e1000_disable_pcie_master_generic(e1000_hw* hw);
void e1000_set_pcie_no_snoop_generic(e1000_hw* hw, u32 no_snoop);
// Lowers the maximum read size to what the controller can do.
void e1000_pcix_mmrbc_workaround_generic(e1000_hw* hw);

// An address of all zeros makes the entry invalid. Never fails.
s32 e1000_rar_set_generic(e1000_hw* hw, const u8* addr, u32 index);
// Puts mac.addr in entry 0 and clears the others below `rar_count`.
void e1000_init_rx_addrs_generic(e1000_hw* hw, u16 rar_count);
// Puts the NVM's alternate address for this port, if it has a usable one, in entry 0.
s32 e1000_check_alt_mac_addr_generic(e1000_hw* hw);
void e1000_clear_vfta_generic(e1000_hw* hw);
// Multicast and VLAN filters are not programmed here: these leave the tables as they stand.
void e1000_update_mc_addr_list_generic(e1000_hw* hw);
void e1000_mta_set_generic(e1000_hw* hw);
void e1000_write_vfta_generic(e1000_hw* hw);

// Waits up to 10 ms for the controller to load its NVM after a reset; else E1000_ERR_RESET.
s32 e1000_get_auto_rd_done_generic(e1000_hw* hw);

// Writes byte `offset` of the indirect register set behind MAC register `window`.
s32 e1000_write_8bit_ctrl_reg_generic(e1000_hw* hw, u32 window, u32 offset, u8 data);

// The NVM's LED settings, or a default where it has none. A failed read leaves 0xFFFF.
s32 e1000_valid_led_default_generic(e1000_hw* hw, u16* data);
// Fills mac.ledctl_default, mac.ledctl_mode1 and mac.ledctl_mode2.
s32 e1000_id_led_init_generic(e1000_hw* hw);

// Clears the counters that every controller has.
void e1000_clear_hw_cntrs_base_generic(e1000_hw* hw);

namespace e1000 {

// The medium, the filter sizes, and the generic link and VLAN operations for that medium. A family
// then replaces what it does differently.
void SetMacDefaults(e1000_hw* hw, e1000_media_type medium);

// Before a reset: masks the interrupts, stops both units and lets pending transfers finish.
void StopTraffic(e1000_hw* hw);
// Before that, on PCI Express. The reset goes ahead even if requests stay pending.
void StopBusMaster(e1000_hw* hw);
// After a reset: masks the interrupts and drops the pending ones.
void DiscardInterrupts(e1000_hw* hw);

// The id_led_init slot, whose failure does not stop an initialisation.
void InitIdentificationLed(e1000_hw* hw);
// Clears the VLAN and multicast tables and sets up `rar_count` receive addresses.
void InitAddressFilters(e1000_hw* hw, u16 rar_count);
// Writes 0 to each entry of a register array.
void ClearTable(e1000_hw* hw, u32 base, u32 entries);
inline constexpr u32 kVlanTableEntries = 128;
// Makes a transmit queue write every descriptor back, and sets `also_set` in its TXDCTL.
void WriteBackEveryDescriptor(e1000_hw* hw, u32 txdctl_offset, u32 also_set = 0);
// PCI Express controllers with two transmit queues: sets the bit that both TXDCTLs require.
void SetRequiredTxdctlBits(e1000_hw* hw);
// Changes TARC1, whose bit 28 must be the opposite of TCTL's multiple-request bit.
void ChangeTarc1(e1000_hw* hw, u32 clear, u32 set);

// Reads the NVM's LED settings; `fallback` replaces a blank or unreadable word.
s32 ReadLedSettings(e1000_hw* hw, u16* data, u16 fallback);
inline constexpr u16 kDefaultLedSettings = 0x8911;

// How a controller's LED register says "on" and "off" in each of its four fields.
struct LedFormat {
  u32 field_bits;
  u32 on;
  u32 off;
};
s32 DeriveLedModes(e1000_hw* hw, LedFormat format);

// The counters that later controllers added, by register offset.
inline constexpr u32 kFrameSizeCounters[] = {0x405C, 0x4060, 0x4064, 0x4068, 0x406C, 0x4070,
                                             0x40D8, 0x40DC, 0x40E0, 0x40E4, 0x40E8, 0x40EC};
inline constexpr u32 kErrorCounters[] = {0x4004, 0x400C, 0x4034, 0x403C, 0x40F8, 0x40FC};
inline constexpr u32 kManagementCounters[] = {0x40B4, 0x40B8, 0x40BC};
inline constexpr u32 kInterruptCounters[] = {0x4100, 0x4124};
inline constexpr u32 kInterruptCauseCounters[] = {0x4104, 0x4108, 0x410C, 0x4110, 0x4118, 0x411C, 0x4120};

// Clears the counters that every controller has, and these.
void ClearCounters(e1000_hw* hw, std::initializer_list<std::span<const u32>> groups);

}  // namespace e1000
