// What the X540 does its own way: a link that the PHY runs, and EEPROM words kept in flash.
#include "intel/shared/ixgbe/ixgbe_x540.h"

#include "intel/shared/ixgbe/ixgbe_82599.h"
#include "intel/shared/ixgbe/ixgbe_common.h"
#include "intel/shared/ixgbe/ixgbe_eeprom.h"
#include "intel/shared/ixgbe/ixgbe_filters.h"
#include "intel/shared/ixgbe/ixgbe_osdep.h"
#include "intel/shared/ixgbe/ixgbe_phy.h"
#include "intel/shared/ixgbe/ixgbe_semaphore.h"

using namespace ixgbe;

namespace {

constexpr u16 kPrototypeDeviceId = 0xF0C2;

Media ixgbe_get_media_type_X540(ixgbe_hw* /*hw*/) { return Media::kCopper; }

s32 ixgbe_get_link_capabilities_X540(ixgbe_hw* hw, u32* speed, bool* autoneg) {
  if (hw->mac.reduced_device) {
    *speed = kSpeed1G;
    *autoneg = false;
  } else {
    ixgbe_get_copper_link_capabilities_generic(hw, speed, autoneg);  // A failure leaves no speeds.
  }
  return kSuccess;
}

s32 ixgbe_setup_mac_link_X540(ixgbe_hw* hw, u32 speed, bool autoneg, bool wait) {
  return hw->phy.ops.setup_link_speed(hw, speed, autoneg, wait);
}

s32 ixgbe_reset_hw_X540(ixgbe_hw* hw) {
  hw->mac.ops.stop_adapter(hw);
  // A PHY that fails does not keep the MAC from being reset.
  if (!hw->phy.reset_disable && hw->phy.ops.reset) hw->phy.ops.reset(hw);
  const s32 result = ResetMacAndSettle(hw);
  hw->mac.num_rar_entries = kLaterRarEntries;
  hw->mac.ops.init_rx_addrs(hw);
  hw->mac.ops.get_mac_addr(hw, hw->mac.perm_addr);
  ReserveSanAddress(hw);
  return result;
}

s32 ixgbe_init_eeprom_params_X540(ixgbe_hw* hw) {
  auto& eeprom = hw->eeprom;
  if (eeprom.type != EepromType::kUndetermined) return kSuccess;
  eeprom.semaphore_delay = 10;
  eeprom.type = EepromType::kFlash;
  eeprom.word_size = 2048;
  IXGBE_TRACE("%s: Eeprom params: type = %d, size = %d\n", static_cast<int>(eeprom.type), eeprom.word_size);
  return kSuccess;
}

s32 ixgbe_read_eerd_X540(ixgbe_hw* hw, u16 offset, u16* data) {
  const ResourceLock lock(hw, resource::kEeprom);
  return lock.granted() ? ixgbe_read_eerd_generic(hw, offset, data) : kErrSemaphore;
}

s32 ixgbe_write_eewr_X540(ixgbe_hw* hw, u16 offset, u16 data) {
  if (!HasEepromWord(hw, offset)) return kErrEeprom;
  const ResourceLock lock(hw, resource::kEeprom);
  if (!lock.granted()) return kErrSemaphore;
  s32 result = ixgbe_poll_eerd_eewr_done(hw, kWriteRegister);
  if (result == kSuccess) {
    Write(hw, reg::EEWR, u32{data} << eerw::kDataShift | u32{offset} << eerw::kOffsetShift | eerw::kStart);
    result = ixgbe_poll_eerd_eewr_done(hw, kWriteRegister);
  }
  if (result != kSuccess) IXGBE_TRACE("%s: Eeprom write EEWR timed out\n");
  return result;
}

s32 ixgbe_poll_flash_update_done_X540(ixgbe_hw* hw) {
  if (NalPoll(20'000, Microseconds{5}, [&] { return AnySet(hw, reg::EEC, eec::kFlashUpdateDone); }))
    return kSuccess;
  IXGBE_TRACE("%s: Flash update time out\n");
  return kErrEeprom;
}

// Makes the words written so far permanent.
s32 ixgbe_update_flash_X540(ixgbe_hw* hw) {
  if (const s32 error = ixgbe_poll_flash_update_done_X540(hw)) return error;
  SetBits(hw, reg::EEC, eec::kFlashUpdate);
  if (const s32 error = ixgbe_poll_flash_update_done_X540(hw)) return error;
  IXGBE_TRACE("%s: Flash update complete\n");
  return kSuccess;
}

s32 ixgbe_update_eeprom_checksum_X540(ixgbe_hw* hw) {
  if (const s32 error = ixgbe_update_eeprom_checksum_generic(hw)) return error;
  return ixgbe_update_flash_X540(hw);
}

}  // namespace

s32 ixgbe_init_ops_X540(ixgbe_hw* hw) {
  InitOpsOf82599Generation(hw);
  hw->phy.ops.init = ixgbe_init_phy_ops_generic;

  ixgbe_eeprom_operations& eeprom = hw->eeprom.ops;
  eeprom.init_params = ixgbe_init_eeprom_params_X540;
  eeprom.read = ixgbe_read_eerd_X540;
  eeprom.write = ixgbe_write_eewr_X540;
  eeprom.update_checksum = ixgbe_update_eeprom_checksum_X540;
  eeprom.calc_checksum = ixgbe_calc_eeprom_checksum_X540;

  auto& mac = hw->mac;
  mac.reduced_device = hw->device_id == kPrototypeDeviceId;
  mac.ops.reset_hw = ixgbe_reset_hw_X540;
  mac.ops.get_media_type = ixgbe_get_media_type_X540;
  mac.ops.acquire_swfw_sync = ixgbe_acquire_swfw_sync_X540;
  mac.ops.release_swfw_sync = ixgbe_release_swfw_sync_X540;
  mac.ops.setup_link = mac.reduced_device ? nullptr : ixgbe_setup_mac_link_X540;
  mac.ops.get_link_capabilities = ixgbe_get_link_capabilities_X540;
  return kSuccess;
}
