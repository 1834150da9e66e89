// Receive addresses and filter tables.
#include "intel/shared/ixgbe/ixgbe_filters.h"

#include <algorithm>
#include <cstring>

#include "intel/shared/ixgbe/ixgbe_api.h"
#include "intel/shared/ixgbe/ixgbe_eeprom.h"
#include "intel/shared/ixgbe/ixgbe_osdep.h"

using namespace ixgbe;

namespace {

bool IsRarIndex(const ixgbe_hw* hw, u32 index) {
  if (index < hw->mac.num_rar_entries) return true;
  IXGBE_TRACE("%s: RAR index %d is out of range.\n", index);
  return false;
}

}  // namespace

s32 ixgbe_get_mac_addr_generic(ixgbe_hw* hw, u8* addr) {
  ReadReceiveAddress(hw, 0, addr);
  return kSuccess;
}

s32 ixgbe_validate_mac_addr(const u8* addr) {
  if (addr[0] & 1) {
    IXGBE_TRACE("%s: MAC address is multicast\n");
    return kErrInvalidMacAddress;
  }
  if (std::count(addr, addr + kMacAddressSize, 0) == kMacAddressSize) {
    IXGBE_TRACE("%s: MAC address is all zeros\n");
    return kErrInvalidMacAddress;
  }
  return kSuccess;
}

s32 ixgbe_set_rar_generic(ixgbe_hw* hw, u32 index, const u8* addr, u32 vmdq, u32 enable) {
  if (!IsRarIndex(hw, index)) return kSuccess;
  hw->mac.ops.set_vmdq(hw, index, vmdq);
  u32 words[2] = {};
  std::memcpy(words, addr, kMacAddressSize);
  Write(hw, reg::AddressLow(index), words[0]);
  Modify(hw, reg::AddressHigh(index), 0xFFFF | address_high::kValid,
         words[1] | (enable ? address_high::kValid : 0));
  return kSuccess;
}

s32 ixgbe_set_vmdq_generic(ixgbe_hw* hw, u32 rar, u32 vmdq) {
  if (IsRarIndex(hw, rar)) SetBits(hw, reg::AddressPools(rar) + (vmdq < 32 ? 0 : 4), Bit(vmdq % 32));
  return kSuccess;
}

s32 ixgbe_init_rx_addrs_generic(ixgbe_hw* hw) {
  u8* addr = hw->mac.addr;
  if (ixgbe_validate_mac_addr(addr) != kSuccess) {
    hw->mac.ops.get_mac_addr(hw, addr);
    IXGBE_TRACE("%s:  Keeping Current RAR0 Addr =%.2X %.2X %.2X ", addr[0], addr[1], addr[2]);
  } else {
    IXGBE_TRACE("%s: Overriding MAC Address in RAR[0]\n");
    IXGBE_TRACE("%s:  New MAC Addr =%.2X %.2X %.2X ", addr[0], addr[1], addr[2]);
    hw->mac.ops.set_rar(hw, 0, addr, 0, address_high::kValid);
  }
  IXGBE_TRACE("%s: %.2X %.2X %.2X\n", addr[3], addr[4], addr[5]);
  hw->addr_ctrl = {.rar_used_count = 1};

  IXGBE_TRACE("%s: Clearing RAR[1-%d]\n", hw->mac.num_rar_entries - 1);
  for (u32 i = 1; i < hw->mac.num_rar_entries; ++i) ZeroTable(hw, reg::AddressLow(i), 2);

  Write(hw, reg::kMulticastControl, hw->mac.mc_filter_type);
  IXGBE_TRACE("%s:  Clearing MTA\n");
  ZeroTable(hw, reg::MTA, hw->mac.mcft_size);
  ixgbe_init_uta_tables(hw);  // The 82598 has none.
  return kSuccess;
}

s32 ixgbe_init_uta_tables_generic(ixgbe_hw* hw) {
  constexpr u32 kUtaWords = 128;
  IXGBE_TRACE("%s:  Clearing UTA\n");
  ZeroTable(hw, reg::UTA, kUtaWords);
  return kSuccess;
}

s32 ixgbe_clear_vfta_generic(ixgbe_hw* hw) {
  constexpr u32 kVlvfEntries = 64;
  ZeroTable(hw, reg::VFTA, hw->mac.vft_size);
  for (u32 i = 0; i < kVlvfEntries; ++i) {
    Write(hw, reg::VLVF(i), 0);
    ZeroTable(hw, reg::VlanPools(i), 2);
  }
  return kSuccess;
}

s32 ixgbe_get_san_mac_addr_offset(ixgbe_hw* hw, u16* offset) {
  *offset = ReadEepromWord(hw, word::kSanAddressPointer).value_or(word::kBlank);
  return kSuccess;
}

s32 ixgbe_get_san_mac_addr_generic(ixgbe_hw* hw, u8* addr) {
  constexpr u32 kWords = kMacAddressSize / 2;
  std::memset(addr, 0xFF, kMacAddressSize);
  u16 offset = 0;
  ixgbe_get_san_mac_addr_offset(hw, &offset);
  if (IsAbsent(offset)) return kSuccess;

  hw->mac.ops.set_lan_id(hw);
  const u32 first = offset + (hw->bus.func != 0 ? kWords : 0);
  u16 words[kWords];
  for (u32 i = 0; i < kWords; ++i) {
    const std::optional<u16> value = ReadEepromWord(hw, first + i);
    if (!value) return kSuccess;
    words[i] = *value;
  }
  std::memcpy(addr, words, kMacAddressSize);
  return kSuccess;
}

u32 ixgbe::ReadReceiveAddress(ixgbe_hw* hw, u32 index, u8* addr) {
  const u32 words[2] = {Read(hw, reg::AddressLow(index)), Read(hw, reg::AddressHigh(index))};
  std::memcpy(addr, words, kMacAddressSize);
  return words[1];
}

void ixgbe::ReserveSanAddress(ixgbe_hw* hw) {
  hw->mac.ops.get_san_mac_addr(hw, hw->mac.san_addr);
  if (ixgbe_validate_mac_addr(hw->mac.san_addr) != kSuccess) return;
  hw->mac.ops.set_rar(hw, hw->mac.num_rar_entries - 1, hw->mac.san_addr, 0, address_high::kValid);
  --hw->mac.num_rar_entries;
}
