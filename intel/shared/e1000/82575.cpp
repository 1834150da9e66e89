// The 82575, 82576 and 82580: link, NVM, reset and initialisation. The medium is not in the device ID
// but in the controller's link mode.
#include "intel/shared/e1000/82575.h"

#include "intel/shared/e1000/api.h"
#include "intel/shared/e1000/device_ids.h"
#include "intel/shared/e1000/families.h"
#include "intel/shared/e1000/link.h"
#include "intel/shared/e1000/mac.h"
#include "intel/shared/e1000/mailbox.h"
#include "intel/shared/e1000/manageability.h"
#include "intel/shared/e1000/nvm.h"
#include "intel/shared/e1000/phy_hv.h"
#include "intel/shared/e1000/phy_igp.h"
#include "intel/shared/e1000/phy_m88.h"
#include "intel/shared/e1000/semaphores.h"
#include "intel/shared/e1000/steps.h"

using namespace e1000;

namespace {

// The SerDes and its physical coding sublayer (PCS) also carry an SGMII link.
bool UsesSerdes(const e1000_hw* hw) {
  return hw->phy.media_type == e1000_media_serdes || e1000_sgmii_active_82575(hw);
}

// The NVM.

s32 e1000_acquire_nvm_82575(e1000_hw* hw) {
  E1000_TRY(e1000_acquire_swfw_sync_82575(hw, sw_fw_sync::kNvm));
  return TakePinsOrReleaseNvm(hw);
}

void e1000_release_nvm_82575(e1000_hw* hw) {
  e1000_release_nvm_generic(hw);
  e1000_release_swfw_sync_82575(hw, sw_fw_sync::kNvm);
}

s32 e1000_valid_led_default_82575(e1000_hw* hw, u16* data) {
  constexpr u16 kSerdesLedSettings = 0x1118;
  return ReadLedSettings(hw, data,
                         hw->phy.media_type == e1000_media_serdes ? kSerdesLedSettings : kDefaultLedSettings);
}

s32 e1000_init_nvm_params_82575(e1000_hw* hw) {
  UseSpiEepromBehindEerd(hw, E1000_READ_REG(hw, reg::EECD));
  UseGenericNvmContents(hw);
  hw->nvm.ops.acquire_nvm = e1000_acquire_nvm_82575;
  hw->nvm.ops.release_nvm = e1000_release_nvm_82575;
  hw->nvm.ops.valid_led_default = e1000_valid_led_default_82575;
  return E1000_SUCCESS;
}

// The link.

// Without link, speed and duplex are 0.
s32 e1000_get_pcs_speed_and_duplex_82575(e1000_hw* hw, u16* speed, u16* duplex) {
  const u32 state = E1000_READ_REG(hw, reg::PCS_LSTAT);
  hw->mac.serdes_has_link = (state & pcs_lstat::kLinkUp) && (state & pcs_lstat::kSynchronised);
  *speed = *duplex = 0;
  if (!hw->mac.serdes_has_link) return E1000_SUCCESS;
  *speed = state & pcs_lstat::kSpeed1000 ? 1000 : state & pcs_lstat::kSpeed100 ? 100 : 10;
  *duplex = state & pcs_lstat::kFullDuplex ? kFullDuplex : kHalfDuplex;
  return E1000_SUCCESS;
}

s32 e1000_get_link_up_info_82575(e1000_hw* hw, u16* speed, u16* duplex) {
  if (IsCopper(hw)) return e1000_get_speed_and_duplex_copper_generic(hw, speed, duplex);
  return e1000_get_pcs_speed_and_duplex_82575(hw, speed, duplex);
}

s32 e1000_check_for_link_82575(e1000_hw* hw) {
  if (IsCopper(hw)) return e1000_check_for_copper_link_generic(hw);
  u16 speed = 0;
  u16 duplex = 0;
  E1000_TRY(e1000_get_pcs_speed_and_duplex_82575(hw, &speed, &duplex));
  hw->mac.get_link_status = !hw->mac.serdes_has_link;
  return E1000_SUCCESS;
}

u32 WithPcsLinkMode(const e1000_hw* hw, u32 pcs) {
  constexpr u32 kForced = pcs_lctl::kForcedLinkUp | pcs_lctl::kForceSpeed | pcs_lctl::kForceLink;
  pcs = (pcs & ~(kForced | pcs_lctl::kAutoneg)) | pcs_lctl::kForceFlowControl;
  if (hw->mac.autoneg || e1000_sgmii_active_82575(hw)) {
    pcs |= pcs_lctl::kAutoneg | pcs_lctl::kRestartAutoneg | pcs_lctl::kSpeed1000 | pcs_lctl::kFullDuplex;
    E1000_DEBUG("%s: Configuring Autoneg:PCS_LCTL=0x%08X\n", pcs);
    return pcs;
  }
  pcs |= kForced;
  if (hw->mac.forced_speed_duplex & ability::kAnyFull) pcs |= pcs_lctl::kFullDuplex;
  if (hw->mac.forced_speed_duplex & ability::kAny100) pcs |= pcs_lctl::kSpeed100;
  E1000_DEBUG("%s: Configuring Forced Link:PCS_LCTL=0x%08X\n", pcs);
  return pcs;
}

s32 e1000_setup_serdes_link_82575(e1000_hw* hw) {
  if (!UsesSerdes(hw)) return E1000_SUCCESS;
  const bool sgmii = e1000_sgmii_active_82575(hw);
  E1000_WRITE_REG(hw, reg::SCTL, sctl::kLoopbackOff);
  ClearBits(hw, reg::CTRL_EXT, ctrl_ext::kSoftwarePin3);

  u32 control = E1000_READ_REG(hw, reg::CTRL) | ctrl::kSetLinkUp;
  if (hw->mac.type != e1000_82580) {
    control |= ctrl::kSoftwarePin0 | ctrl::kSoftwarePin1;
    SetBits(hw, reg::CONNSW, Bit(2));
  }
  u32 pcs = E1000_READ_REG(hw, reg::PCS_LCTL);
  if (sgmii) {
    pcs &= ~pcs_lctl::kAutonegTimeout;
    Wait(300_ms);  // The PHY has just been powered.
  } else {
    control |= ctrl::kSpeed1000 | ctrl::kForceSpeed | ctrl::kForceDuplex | ctrl::kFullDuplex;
  }
  E1000_WRITE_REG(hw, reg::CTRL, control);
  E1000_WRITE_REG(hw, reg::PCS_LCTL, WithPcsLinkMode(hw, pcs));
  if (!sgmii) e1000_force_mac_fc_generic(hw);  // The link works without flow control.
  return E1000_SUCCESS;
}

s32 SetUpPhy(e1000_hw* hw) {
  switch (hw->phy.type) {
    case e1000_phy_m88:
      return e1000_copper_link_setup_m88(hw);
    case e1000_phy_igp_3:
      return e1000_copper_link_setup_igp(hw);
    case e1000_phy_82580:
      return e1000_copper_link_setup_82577(hw);
    default:
      return E1000_ERR_PHY;
  }
}

s32 e1000_setup_copper_link_82575(e1000_hw* hw) {
  FollowPhyLink(hw);
  E1000_TRY(e1000_setup_serdes_link_82575(hw));
  if (e1000_sgmii_active_82575(hw) && !hw->phy.reset_disable) {
    E1000_TRY(E1000_EXPLAIN(e1000_phy_hw_reset(hw), "%s: Error resetting the PHY.\n"));
  }
  E1000_TRY(SetUpPhy(hw));
  return e1000_setup_copper_link_generic(hw);
}

// Whether this port's control word in the NVM asks for the link to stay up.
bool NvmKeepsLinkUp(e1000_hw* hw) {
  constexpr u16 kPort0Word = 0x24;
  constexpr u16 kPort1Word = 0x14;
  constexpr u16 k82580SectionWords = 0x40;  // Its later ports have a section each, from word 0x80.
  constexpr u16 kKeepLinkUp = 1 << 10;
  const u16 port = hw->bus.func;
  u16 offset = kPort0Word;
  if (port != 0 && hw->mac.type == e1000_82580) {
    offset += k82580SectionWords * (port + 1);
  } else if (port == 1) {
    offset = kPort1Word;
  } else if (port != 0) {
    return false;
  }
  u16 word = 0;
  return ReadNvmWord(hw, offset, &word) == E1000_SUCCESS && (word & kKeepLinkUp);
}

void e1000_shutdown_serdes_link_82575(e1000_hw* hw) {
  if (!UsesSerdes(hw) || NvmKeepsLinkUp(hw) || e1000_enable_mng_pass_thru(hw)) return;
  ClearBits(hw, reg::PCS_CFG0, pcs_cfg0::kEnable);
  SetBits(hw, reg::CTRL_EXT, ctrl_ext::kSoftwarePin3);
  E1000_WRITE_FLUSH(hw);
  Wait(1_ms);
}

// Reset and initialisation.

s32 e1000_set_pcie_completion_timeout(e1000_hw* hw) {
  u32 control = E1000_READ_REG(hw, reg::GCR);
  if (!(control & (gcr::kCompletionTimeoutMask | gcr::kCapabilityVersion2)))
    control |= InField(1, gcr::kCompletionTimeoutMask);
  E1000_WRITE_REG(hw, reg::GCR, control & ~gcr::kCompletionTimeoutResend);
  return E1000_SUCCESS;
}

// The settings that an 82575 takes from the NVM, for a board without one.
s32 e1000_reset_init_script_82575(e1000_hw* hw) {
  struct IndirectWrite {
    u32 window;
    u32 offset;
    u8 value;
  };
  constexpr IndirectWrite kScript[] = {
      {reg::SCTL, 0x00, 0x0C}, {reg::SCTL, 0x01, 0x78}, {reg::SCTL, 0x1B, 0x23}, {reg::SCTL, 0x23, 0x15},
      {0x5B48, 0x14, 0x00},    {0x5B48, 0x10, 0x00},    {0x5B44, 0x00, 0xEC},    {0x5B44, 0x61, 0xDF},
      {0x5B44, 0x34, 0x05},    {0x5B44, 0x2F, 0x81},    {0x5B4C, 0x02, 0x47},    {0x5B4C, 0x14, 0x00},
      {0x5B4C, 0x10, 0x00},
  };
  if (hw->mac.type != e1000_82575) return E1000_SUCCESS;
  E1000_DEBUG("%s: Running reset init script for 82575\n");
  // Each setting is worth having without the others.
  for (const IndirectWrite& write : kScript)
    e1000_write_8bit_ctrl_reg_generic(hw, write.window, write.offset, write.value);
  return E1000_SUCCESS;
}

void ResetMac(e1000_hw* hw, u32 control) {
  E1000_DEBUG("%s: Issuing a global reset to MAC\n");
  E1000_WRITE_REG(hw, reg::CTRL, control | ctrl::kReset);
  // A board without an NVM never finishes reading it, and works all the same.
  E1000_EXPLAIN(e1000_get_auto_rd_done_generic(hw), "%s: Auto Read Done did not complete\n");
  if (!AnySet(hw, reg::EECD, eecd::kPresent)) e1000_reset_init_script_82575(hw);
}

s32 e1000_reset_hw_82575(e1000_hw* hw) {
  StopBusMaster(hw);
  E1000_EXPLAIN(e1000_set_pcie_completion_timeout(hw), "%s: PCI-E Set completion timeout has failed.\n");
  StopTraffic(hw);
  ResetMac(hw, E1000_READ_REG(hw, reg::CTRL));
  DiscardInterrupts(hw);
  return e1000_check_alt_mac_addr_generic(hw);
}

s32 e1000_reset_hw_82580(e1000_hw* hw) {
  hw->dev_spec._82575.global_device_reset = false;
  const u32 control = E1000_READ_REG(hw, reg::CTRL);
  StopBusMaster(hw);
  StopTraffic(hw);
  ResetMac(hw, control);
  E1000_WRITE_REG(hw, reg::STATUS, Bit(20));
  DiscardInterrupts(hw);
  return e1000_check_alt_mac_addr_generic(hw);
}

void e1000_clear_hw_cntrs_82575(e1000_hw* hw) {
  // Some share their offset with a counter of the earlier controllers.
  constexpr u32 kOwnCounters[] = {0x402C, 0x403C, 0x40FC, 0x4104, 0x4108, 0x410C, 0x4110, 0x411C,
                                  0x4118, 0x4124, 0x4128, 0x412C, 0x4130, 0x4134, 0x4138};
  constexpr u32 kSerdesCounter = 0x4228;
  ClearCounters(hw, {kFrameSizeCounters, kErrorCounters, kManagementCounters, kInterruptCounters,
                     kInterruptCauseCounters, kOwnCounters});
  if (UsesSerdes(hw)) E1000_READ_REG(hw, kSerdesCounter);
}

s32 e1000_init_hw_82575(e1000_hw* hw) {
  InitIdentificationLed(hw);
  InitAddressFilters(hw, hw->mac.rar_entry_count);
  E1000_DEBUG("%s: Zeroing the UTA\n");
  ClearTable(hw, reg::UTA, hw->mac.uta_reg_count);
  const s32 result = e1000_setup_link(hw);
  e1000_clear_hw_cntrs_82575(hw);
  return result;
}

s32 e1000_init_mac_params_82575(e1000_hw* hw) {
  const u32 extended = E1000_READ_REG(hw, reg::CTRL_EXT);
  const u32 link_mode = extended & ctrl_ext::kLinkModeMask;
  const bool internal_phy = link_mode == ctrl_ext::kLinkModeInternalPhy;
  const bool sgmii = link_mode == ctrl_ext::kLinkModeSgmii;
  E1000_WRITE_REG(hw, reg::CTRL_EXT, WithBits(extended, ctrl_ext::kI2cEnable, !internal_phy));
  hw->dev_spec._82575.sgmii_active = sgmii;
  SetMacDefaults(hw, internal_phy || sgmii ? e1000_media_copper : e1000_media_serdes);
  DetectFirmware(hw);

  e1000_mac_info& mac = hw->mac;
  mac.uta_reg_count = mac.type == e1000_82575 ? 0 : 128;
  mac.rar_entry_count = mac.type == e1000_82575 ? 16 : 24;
  mac.fpga_platform = IsOneOf(hw->device_id, {device::k82575Fpga, device::k82576Fpga, device::k82580Fpga});
  mac.ops.get_bus_info = e1000_get_bus_info_pcie_generic;
  mac.ops.reset_hw = mac.type == e1000_82580 ? e1000_reset_hw_82580 : e1000_reset_hw_82575;
  mac.ops.init_hw = e1000_init_hw_82575;
  mac.ops.setup_physical_link = IsCopper(hw) ? e1000_setup_copper_link_82575 : e1000_setup_serdes_link_82575;
  mac.ops.shutdown_fiber_serdes_link = e1000_shutdown_serdes_link_82575;
  mac.ops.check_for_link = e1000_check_for_link_82575;
  mac.ops.id_led_init = e1000_id_led_init_generic;
  mac.ops.clear_hw_cntrs = e1000_clear_hw_cntrs_82575;
  mac.ops.get_speed_and_duplex = e1000_get_link_up_info_82575;
  mac.ops.set_lan_id(hw);
  return E1000_SUCCESS;
}

}  // namespace

s32 e1000_acquire_swfw_sync_82575(e1000_hw* hw, u16 mask) { return AcquireResources(hw, mask, 200); }
void e1000_release_swfw_sync_82575(e1000_hw* hw, u16 mask) { ReleaseResources(hw, mask); }

void e1000_init_function_pointers_82575(e1000_hw* hw) {
  hw->mac.ops.init_mac_params = e1000_init_mac_params_82575;
  hw->nvm.ops.init_nvm_params = e1000_init_nvm_params_82575;
  hw->phy.ops.init_phy_params = e1000_init_phy_params_82575;
  hw->mbx.ops.init_mbx_params = e1000_init_mbx_params_pf;
}
