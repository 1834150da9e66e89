// What the 82599 does its own way, apart from the link: PHY and SFP+ set-up, reset and start.
#include "intel/shared/ixgbe/ixgbe_82599.h"

#include "intel/shared/ixgbe/ixgbe_common.h"
#include "intel/shared/ixgbe/ixgbe_eeprom.h"
#include "intel/shared/ixgbe/ixgbe_filters.h"
#include "intel/shared/ixgbe/ixgbe_mbx.h"
#include "intel/shared/ixgbe/ixgbe_osdep.h"
#include "intel/shared/ixgbe/ixgbe_phy.h"
#include "intel/shared/ixgbe/ixgbe_semaphore.h"
#include "intel/shared/ixgbe/ixgbe_sfp.h"

using namespace ixgbe;

namespace {

// Fills the operation tables and limits of an 82599 and supplies the operations that differ from
// the generic ones. The init function installs the pointers. Reset then stops the adapter,
// identifies the PHY or module, loads module settings and resets the MAC, and start clears tables
// and rate limits. The functions work together through the ixgbe_hw: identification leaves its
// findings in hw->phy, and the link set-up is chosen again from them. The first reset stores the
// original link registers, which later resets restore.
constexpr u16 kPrototypeDeviceId = 0xF0C4;

constexpr DeviceMedia kMedia[] = {
    {0x10FB, Media::kFibre},     {0x1507, Media::kFibre},     {kPrototypeDeviceId, Media::kFibre},
    {0x10FA, Media::kCopper},    {0x10F9, Media::kCx4},       {0x10D8, Media::kBackplane},
    {0x10F7, Media::kBackplane}, {0x10F8, Media::kBackplane}, {0x10FC, Media::kBackplane},
    {0x1514, Media::kBackplane}, {0x1517, Media::kBackplane},
};

// MediaOf lets a copper PHY type outweigh this table, so the answer can change once the PHY has
// been identified.
Media ixgbe_get_media_type_82599(ixgbe_hw* hw) { return MediaOf(hw, kMedia); }

// Looks for a PHY first and for an SFP+ module only if that fails. An unsupported module is an
// error whatever the search returned; finding nothing at all is not.
s32 ixgbe_identify_phy_82599(ixgbe_hw* hw) {
  s32 result = ixgbe_identify_phy_generic(hw);
  if (result != kSuccess) result = ixgbe_identify_sfp_module_generic(hw);
  if (hw->phy.type == PhyType::kSfpUnsupported) return kErrSfpNotSupported;
  if (hw->phy.type != PhyType::kUnknown) return result;
  // With kNone in place of kUnknown, ixgbe_identify_phy takes the question as settled and does not
  // search again.
  hw->phy.type = PhyType::kNone;
  return kSuccess;
}

s32 ixgbe_init_phy_ops_82599(ixgbe_hw* hw) {
  const s32 result = hw->phy.ops.identify(hw);
  ixgbe_init_mac_link_ops_82599(hw);
  // ixgbe_reset_hw_82599 tests this pointer before the call, so a port with a known module skips
  // the PHY reset.
  if (hw->phy.sfp_type != SfpType::kUnknown) hw->phy.ops.reset = nullptr;
  if (ixgbe_get_media_type(hw) == Media::kCopper) {
    // Has to follow ixgbe_init_mac_link_ops_82599, which writes setup_link too and would replace
    // the copper version.
    hw->mac.ops.setup_link = ixgbe_setup_copper_link_82599;
    hw->mac.ops.get_link_capabilities = ixgbe_get_copper_link_capabilities_generic;
  }
  return result;
}

// Feeds the analog block the words from `offset` up to a blank one, and restarts the link on them.
s32 LoadModuleSettings(ixgbe_hw* hw, u32 offset) {
  const ResourceLock lock(hw, resource::kMacRegisters);
  if (!lock.granted()) return kErrSemaphore;
  // The loop ends when a read fails, not on a zero word: the optional tells whether there is a
  // value, so 0 is written like any other setting.
  while (const std::optional<u16> setting = ReadEepromWord(hw, offset++)) {
    if (*setting == word::kBlank) {
      SetBits(hw, reg::AUTOC, autoc::kRestart);
      return kSuccess;
    }
    Write(hw, reg::kAnalogWindow82599, *setting);
    Flush(hw);
  }
  return kErrEeprom;
}

s32 ixgbe_setup_sfp_modules_82599(ixgbe_hw* hw) {
  // Without a known module there is nothing to load, and the link operations stay as they are.
  if (hw->phy.sfp_type == SfpType::kUnknown) return kSuccess;
  ixgbe_init_mac_link_ops_82599(hw);
  hw->phy.ops.reset = nullptr;

  u16 list_offset = 0;
  u16 data_offset = 0;
  if (const s32 error = ixgbe_get_sfp_init_sequence_offsets(hw, &list_offset, &data_offset)) {
    // A module without an entry in the EEPROM's list runs on the settings already there, so that
    // is no failure.
    return error == kErrNoSfpInitList ? kSuccess : error;
  }
  // The settings begin one word after the offset found: for a data_offset of 0x100 the first word
  // read is 0x101.
  if (const s32 error = LoadModuleSettings(hw, data_offset + 1)) return error;
  // LoadModuleSettings has given the lock back by now, so the wait does not keep others from it.
  NalDelayMilliseconds(hw->eeprom.semaphore_delay);
  return kSuccess;
}

// The first reset saves the link configuration; every later one puts it back.
void KeepOriginalLinkSettings(ixgbe_hw* hw) {
  constexpr u32 kKeptAutoc2Bits = 0xFFFF0000;
  auto& mac = hw->mac;
  const u32 current = Read(hw, reg::AUTOC);
  const u32 current2 = Read(hw, reg::AUTOC2);
  if (!mac.orig_link_settings_stored) {
    mac.orig_autoc = current;
    mac.orig_autoc2 = current2;
    mac.orig_link_settings_stored = true;
    return;
  }
  if (current != mac.orig_autoc) Write(hw, reg::AUTOC, mac.orig_autoc | autoc::kRestart);
  // Only the upper half comes from the saved value. With 0x00021234 in the register and 0x0003ABCD
  // saved, 0x00031234 is written.
  const u32 wanted2 = (current2 & ~kKeptAutoc2Bits) | (mac.orig_autoc2 & kKeptAutoc2Bits);
  if (wanted2 != current2) Write(hw, reg::AUTOC2, wanted2);
}

s32 ixgbe_reset_hw_82599(ixgbe_hw* hw) {
  // A PHY or module that is missing or fails does not keep the MAC from being reset.
  hw->mac.ops.stop_adapter(hw);
  hw->phy.ops.init(hw);
  // The flag is cleared whatever setup_sfp answers, so the next reset does not load the settings
  // again unless the flag has been set anew.
  if (hw->phy.sfp_setup_needed) {
    hw->mac.ops.setup_sfp(hw);
    hw->phy.sfp_setup_needed = false;
  }
  if (!hw->phy.reset_disable && hw->phy.ops.reset) hw->phy.ops.reset(hw);

  const s32 result = ResetMacAndSettle(hw);
  // Has to follow the MAC reset, since it compares the registers as the reset left them with the
  // saved ones.
  KeepOriginalLinkSettings(hw);
  hw->mac.ops.get_mac_addr(hw, hw->mac.perm_addr);
  hw->mac.num_rar_entries = kLaterRarEntries;
  hw->mac.ops.init_rx_addrs(hw);
  ReserveSanAddress(hw);
  return result;
}

void ClearRateLimits(ixgbe_hw* hw) {
  for (u32 q = 0; q < hw->mac.max_tx_queues; ++q) {
    // The limit register acts on the selected queue, so the selection must come first in each
    // round.
    Write(hw, reg::kTxQueueSelect, q);
    Write(hw, reg::kTxRateLimit, 0);
  }
  Flush(hw);
}

// Does not go through ixgbe_start_hw_generic as the later revisions do, so flow control is not set
// up here.
s32 ixgbe_start_hw_rev_0_82599(ixgbe_hw* hw) {
  constexpr u32 kClearedOnRevision0 = 0x2F08;  // not documented
  hw->phy.media_type = ixgbe_get_media_type(hw);
  hw->phy.ops.identify(hw);  // The MAC starts without a PHY too.
  hw->mac.ops.init_rx_addrs(hw);
  PrepareStart(hw);
  Write(hw, kClearedOnRevision0, 0);
  Flush(hw);
  ClearRateLimits(hw);
  SetCompletionTimeoutInConfigSpace(hw);
  hw->adapter_stopped = false;
  return kSuccess;
}

s32 ixgbe_start_hw_rev_1_82599(ixgbe_hw* hw) {
  const s32 result = ixgbe_start_hw_generic(hw);
  ClearRateLimits(hw);
  // Arms the laser pulse that the multispeed fibre search gives once, in PulseLaserIfDue.
  hw->mac.autotry_restart = true;
  return result;
}

s32 ixgbe_read_analog_reg8_82599(ixgbe_hw* hw, u32 analog_register, u8* value) {
  *value = ReadAnalog(hw, reg::kAnalogWindow82599, analog_register);
  return kSuccess;
}

s32 ixgbe_write_analog_reg8_82599(ixgbe_hw* hw, u32 analog_register, u8 value) {
  WriteAnalog(hw, reg::kAnalogWindow82599, analog_register, value);
  return kSuccess;
}

// The receiver may be switched only while the security block lets no traffic through.
s32 ixgbe_enable_rx_dma_82599(ixgbe_hw* hw, u32 rxctrl) {
  constexpr u32 kPathDisable = Bit(1);
  constexpr u32 kPathReady = Bit(0);
  // Stop the path, wait for it to drain (about 300 microseconds at most), write the control
  // register, reopen the path. A time-out is only traced, and the receiver is switched all the
  // same.
  SetBits(hw, reg::kRxSecurityControl, kPathDisable);
  if (!NalPoll(30, Microseconds{10}, [&] { return AnySet(hw, reg::kRxSecurityStatus, kPathReady); })) {
    IXGBE_TRACE("%s: Rx unit being enabled before security path fully disabled.  Continuing with init.\n");
  }
  Write(hw, reg::kRxControl, rxctrl);
  ClearBits(hw, reg::kRxSecurityControl, kPathDisable);
  Flush(hw);
  return kSuccess;
}

// A word that cannot be read is given as 0, and the call still succeeds.
s32 ixgbe_get_device_caps_82599(ixgbe_hw* hw, u16* caps) {
  *caps = ReadEepromWord(hw, word::kDeviceCapabilities).value_or(0);
  return kSuccess;
}

}  // namespace

// The generic tables go in first, because the assignments below and those of the caller replace
// some of their entries.
void ixgbe::InitOpsOf82599Generation(ixgbe_hw* hw) {
  ixgbe_init_phy_ops_generic(hw);
  ixgbe_init_ops_generic(hw);
  hw->mbx.ops.init_params = ixgbe_init_mbx_params_pf;

  auto& mac = hw->mac;
  mac.ops.get_san_mac_addr = ixgbe_get_san_mac_addr_generic;
  mac.ops.check_link = ixgbe_check_mac_link_generic;
  mac.ops.set_vmdq = ixgbe_set_vmdq_generic;
  mac.ops.clear_vfta = ixgbe_clear_vfta_generic;
  mac.ops.init_uta_tables = ixgbe_init_uta_tables_generic;

  mac.mcft_size = 128;
  mac.vft_size = 128;
  mac.num_rar_entries = kLaterRarEntries;
  mac.max_tx_queues = 128;
  mac.max_rx_queues = 128;
  mac.max_msix_vectors = ixgbe_get_pcie_msix_count_generic(hw);
}

s32 ixgbe_init_ops_82599(ixgbe_hw* hw) {
  InitOpsOf82599Generation(hw);
  hw->phy.ops.identify = ixgbe_identify_phy_82599;
  hw->phy.ops.init = ixgbe_init_phy_ops_82599;

  auto& mac = hw->mac;
  mac.ops.reset_hw = ixgbe_reset_hw_82599;
  mac.ops.start_hw = hw->revision_id == 0 ? ixgbe_start_hw_rev_0_82599 : ixgbe_start_hw_rev_1_82599;
  mac.ops.get_media_type = ixgbe_get_media_type_82599;
  mac.ops.get_device_caps = ixgbe_get_device_caps_82599;
  mac.ops.read_analog_reg8 = ixgbe_read_analog_reg8_82599;
  mac.ops.write_analog_reg8 = ixgbe_write_analog_reg8_82599;
  mac.ops.setup_sfp = ixgbe_setup_sfp_modules_82599;
  mac.ops.enable_rx_dma = ixgbe_enable_rx_dma_82599;
  mac.ops.get_link_capabilities = ixgbe_get_link_capabilities_82599;
  // A first choice, made before the PHY is known; ixgbe_init_phy_ops_82599 repeats it. It asks for
  // the media type through the table, so get_media_type must be installed by now.
  ixgbe_init_mac_link_ops_82599(hw);

  // Replaces limits set by InitOpsOf82599Generation and so must come after it. Loops over the
  // queues, such as ClearRateLimits, then cover 4 queues instead of 128.
  if (hw->device_id == kPrototypeDeviceId) {
    mac.reduced_device = true;
    mac.mcft_size = 16;
    mac.num_rar_entries = 16;
    mac.max_tx_queues = 4;
    mac.max_rx_queues = 4;
    mac.max_msix_vectors = 1;
  }
  return kSuccess;
}
