// The station address and the receive filters: receive addresses, their pools, and the multicast,
// unicast and VLAN tables. Addresses are six bytes.
#pragma once

#include "intel/shared/ixgbe/ixgbe_type.h"

// Reads receive address 0.
s32 ixgbe_get_mac_addr_generic(ixgbe_hw* hw, u8* addr);
// Refuses multicast addresses and the all-zero one.
s32 ixgbe_validate_mac_addr(const u8* addr);
// An index beyond mac.num_rar_entries is traced and ignored, here and in ixgbe_set_vmdq_generic.
s32 ixgbe_set_rar_generic(ixgbe_hw* hw, u32 index, const u8* addr, u32 vmdq, u32 enable);
s32 ixgbe_set_vmdq_generic(ixgbe_hw* hw, u32 rar, u32 vmdq);
// Leaves only entry 0 valid: with mac.addr if that is a valid address, else with what it held.
s32 ixgbe_init_rx_addrs_generic(ixgbe_hw* hw);
s32 ixgbe_init_uta_tables_generic(ixgbe_hw* hw);
s32 ixgbe_clear_vfta_generic(ixgbe_hw* hw);

// Both always succeed: an EEPROM that has no SAN address, or cannot be read, gives all ones.
s32 ixgbe_get_san_mac_addr_offset(ixgbe_hw* hw, u16* offset);
s32 ixgbe_get_san_mac_addr_generic(ixgbe_hw* hw, u8* addr);

namespace ixgbe {

inline constexpr u32 kLaterRarEntries = 128;  // 82599 and X540

// Reads receive address `index` and returns its high register, which also holds the flags.
u32 ReadReceiveAddress(ixgbe_hw* hw, u32 index, u8* addr);

// Reads mac.san_addr and, when it is valid, sets the last receive address aside for it.
void ReserveSanAddress(ixgbe_hw* hw);

}  // namespace ixgbe
