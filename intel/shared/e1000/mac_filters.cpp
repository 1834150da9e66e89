// The receive filters: station addresses, and the VLAN and multicast tables.
#include "intel/shared/e1000/api.h"
#include "intel/shared/e1000/mac.h"
#include "intel/shared/e1000/nvm.h"
#include "intel/shared/e1000/steps.h"

using namespace e1000;

// Programs the receive address registers and clears the VLAN and multicast tables.
// InitAddressFilters runs the whole sequence: VLAN table, station address in entry 0, the other
// entries emptied, then the multicast table. It needs mac.addr, mac.mta_reg_count and the rar_set
// and clear_vfta slots set beforehand. An alternate address from the NVM also goes to entry 0, so
// it lasts only if it is written after that sequence.
s32 e1000_rar_set_generic(e1000_hw* hw, const u8* addr, u32 index) {
  constexpr u32 kEntriesAtRa = 16;
  // Address 00:11:22:33:44:55 gives low 0x33221100 and high 0x5544. The fourth byte is widened to
  // u32 first because, as an int, a value of 0x80 or more would be shifted into the sign bit.
  const u32 low = addr[0] | addr[1] << 8 | addr[2] << 16 | u32{addr[3]} << 24;
  u32 high = addr[4] | addr[5] << 8;
  // An all-zero address stays without the valid bit, which is how e1000_init_rx_addrs_generic
  // empties an entry.
  if (low != 0 || high != 0) high |= rah::kAddressValid;

  const u32 base = index < kEntriesAtRa ? reg::RA : reg::RA2;
  // Each entry takes two registers, and the second bank counts from 0 again: index 17 uses
  // elements 2 and 3 of RA2.
  const u32 element = 2 * (index < kEntriesAtRa ? index : index - kEntriesAtRa);
  E1000_WRITE_REG_ARRAY(hw, base, element, low);
  // Flushing between the halves gets the low one to the device before the high one, which carries
  // the valid bit.
  E1000_WRITE_FLUSH(hw);
  E1000_WRITE_REG_ARRAY(hw, base, element + 1, high);
  E1000_WRITE_FLUSH(hw);
  return E1000_SUCCESS;
}

void e1000_init_rx_addrs_generic(e1000_hw* hw, u16 rar_count) {
  constexpr u8 kNoAddress[kMacAddressBytes] = {};
  E1000_DEBUG("%s: Programming MAC Address into RAR[0]\n");
  hw->mac.ops.rar_set(hw, hw->mac.addr, 0);
  for (u32 index = 1; index < rar_count; ++index) hw->mac.ops.rar_set(hw, kNoAddress, index);
}

s32 e1000_check_alt_mac_addr_generic(e1000_hw* hw) {
  constexpr u16 kAddressWords = kMacAddressBytes / 2;
  constexpr u8 kMulticastBit = 0x01;
  u16 pointer = nvm::kErased;
  E1000_TRY(E1000_EXPLAIN(ReadNvmWord(hw, nvm::ALTERNATE_ADDRESS_POINTER, &pointer), "%s: NVM Read Error\n"));
  if (pointer == nvm::kErased) return E1000_SUCCESS;

  // Each function has three words of its own, so function 1 starts at pointer + 3.
  pointer += kAddressWords * hw->bus.func;
  u8 address[kMacAddressBytes];
  for (u16 i = 0; i < kAddressWords; ++i) {
    u16 word = 0;
    E1000_TRY(E1000_EXPLAIN(ReadNvmWord(hw, pointer + i, &word), "%s: NVM Read Error\n"));
    address[2 * i] = word;
    address[2 * i + 1] = word >> 8;
  }
  // A multicast address cannot be a station address, so it is skipped, and the call still succeeds
  // with entry 0 unchanged.
  if (address[0] & kMulticastBit) {
    E1000_DEBUG("%s: Ignoring Alternate Mac Address with MC bit set\n");
  } else {
    hw->mac.ops.rar_set(hw, address, 0);
  }
  return E1000_SUCCESS;
}

void e1000::ClearTable(e1000_hw* hw, u32 base, u32 entries) {
  for (u32 index = 0; index < entries; ++index) {
    E1000_WRITE_REG_ARRAY(hw, base, index, 0);
    E1000_WRITE_FLUSH(hw);
  }
}

void e1000_clear_vfta_generic(e1000_hw* hw) { ClearTable(hw, reg::VFTA, kVlanTableEntries); }

void e1000_update_mc_addr_list_generic(e1000_hw* hw) { e1000_null_mac_generic(hw); }
void e1000_mta_set_generic(e1000_hw* hw) { e1000_null_mac_generic(hw); }
void e1000_write_vfta_generic(e1000_hw* hw) { e1000_null_mac_generic(hw); }

void e1000::InitAddressFilters(e1000_hw* hw, u16 rar_count) {
  E1000_DEBUG("%s: Initializing the IEEE VLAN\n");
  hw->mac.ops.clear_vfta(hw);
  e1000_init_rx_addrs_generic(hw, rar_count);
  E1000_DEBUG("%s: Zeroing the MTA\n");
  ClearTable(hw, reg::MTA, hw->mac.mta_reg_count);
}
