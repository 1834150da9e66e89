// The LAN controllers in the chipset (ICH8, ICH9, ICH10, PCH): set-up, software flag, link and reset.
#include "intel/shared/e1000/ich8lan.h"

#include "intel/shared/e1000/api.h"
#include "intel/shared/e1000/device_ids.h"
#include "intel/shared/e1000/families.h"
#include "intel/shared/e1000/link.h"
#include "intel/shared/e1000/mac.h"
#include "intel/shared/e1000/nvm.h"
#include "intel/shared/e1000/phy_hv.h"
#include "intel/shared/e1000/phy_igp.h"
#include "intel/shared/e1000/phy_m88.h"
#include "intel/shared/e1000/steps.h"

using namespace e1000;

namespace {

bool IsIch10OrLater(const e1000_hw* hw) { return hw->mac.type >= e1000_ich10lan; }
bool HasHvPhy(const e1000_hw* hw) { return IsOneOf(hw->phy.type, {e1000_phy_82577, e1000_phy_82578}); }

// The software flag.

bool WaitForFreeFlag(e1000_hw* hw) {
  return PollUntilClear(hw, reg::EXTCNF_CTRL, extcnf_ctrl::kSoftwareFlag, 100, 1_ms);
}

bool RequestFlag(e1000_hw* hw, u32 milliseconds) {
  SetBits(hw, reg::EXTCNF_CTRL, extcnf_ctrl::kSoftwareFlag);
  return PollUntilSet(hw, reg::EXTCNF_CTRL, extcnf_ctrl::kSoftwareFlag, milliseconds, 1_ms);
}

// The PHY.

s32 e1000_check_reset_block_ich8lan(e1000_hw* hw) {
  return AnySet(hw, reg::FWSM, fwsm::kPhyResetAllowed) ? E1000_SUCCESS : E1000_BLK_PHY_RESET;
}

s32 e1000_get_cfg_done_ich8lan(e1000_hw* hw) {
  if (IsPch(hw)) {
    if (AnySet(hw, reg::STATUS, status::kPhyResetAsserted)) {
      ClearBits(hw, reg::STATUS, status::kPhyResetAsserted);
    } else {
      E1000_DEBUG("%s: PHY Reset Asserted not set - needs delay\n");
    }
  }
  E1000_TRY(e1000_get_cfg_done_generic(hw));

  if (IsIch10OrLater(hw)) {
    u32 bank = 0;
    if (e1000_valid_nvm_bank_detect_ich8lan(hw, &bank) != E1000_SUCCESS)
      return E1000_EXPLAIN(E1000_ERR_CONFIG, "%s: EEPROM not present\n");
  } else if (!AnySet(hw, reg::EECD, eecd::kPresent) && hw->phy.type == e1000_phy_igp_3) {
    return e1000_phy_init_script_igp3(hw);
  }
  return E1000_SUCCESS;
}

void SetChipsetPhyDefaults(e1000_hw* hw) {
  SetCopperPhyDefaults(hw, e1000_phy_unknown, 100);
  UseIgpPhy(hw);
  e1000_phy_operations& ops = hw->phy.ops;
  ops.acquire_phy = e1000_acquire_swflag_ich8lan;
  ops.release_phy = e1000_release_swflag_ich8lan;
  ops.check_reset_block = e1000_check_reset_block_ich8lan;
  ops.get_cfg_done = e1000_get_cfg_done_ich8lan;
  ops.phy_hw_reset = e1000_phy_hw_reset_ich8lan;
  ops.force_speed_duplex = e1000_phy_force_speed_duplex_ife;
}

void UseBmAccess(e1000_hw* hw) {
  hw->phy.ops.read_phy_reg = e1000_read_phy_reg_bm;
  hw->phy.ops.write_phy_reg = e1000_write_phy_reg_bm;
}

s32 IdentifyIchPhy(e1000_hw* hw) {
  if (e1000_determine_phy_address(hw) != E1000_SUCCESS) {
    UseBmAccess(hw);
    E1000_TRY(
        E1000_EXPLAIN(e1000_determine_phy_address(hw), "%s: Cannot determine PHY addr. Erroring out\n"));
  }
  hw->phy.id = 0;
  for (u32 tries = 0; tries < 100 && e1000_get_phy_type_from_id(hw->phy.id) == e1000_phy_unknown; ++tries) {
    Wait(1_ms);
    E1000_TRY(e1000_get_phy_id(hw));
  }
  return E1000_SUCCESS;
}

s32 e1000_init_phy_params_ich8lan(e1000_hw* hw) {
  e1000_phy_info& phy = hw->phy;
  SetChipsetPhyDefaults(hw);
  phy.ops.set_d0_lplu_state = e1000_set_d0_lplu_state_ich8lan;
  phy.ops.set_d3_lplu_state = e1000_set_d3_lplu_state_ich8lan;
  E1000_TRY(IdentifyIchPhy(hw));

  const e1000_phy_type type = e1000_get_phy_type_from_id(phy.id);
  switch (type) {
    case e1000_phy_ife:
      phy.autoneg_mask = ability::kBelowGigabit;
      break;
    case e1000_phy_bm:
      UseBmAccess(hw);
      phy.ops.phy_commit = e1000_phy_sw_reset_generic;
      break;
    case e1000_phy_igp_3:
      phy.ops.read_phy_reg_locked = e1000_read_phy_reg_igp_locked;
      phy.ops.write_phy_reg_locked = e1000_write_phy_reg_igp_locked;
      break;
    default:
      return E1000_ERR_PHY;
  }
  phy.type = type;
  return E1000_SUCCESS;
}

s32 e1000_init_phy_params_pchlan(e1000_hw* hw) {
  e1000_phy_info& phy = hw->phy;
  SetChipsetPhyDefaults(hw);
  phy.ops.read_phy_reg = e1000_read_phy_reg_hv;
  phy.ops.write_phy_reg = e1000_write_phy_reg_hv;
  phy.ops.read_phy_reg_locked = e1000_read_phy_reg_hv_locked;
  phy.ops.write_phy_reg_locked = e1000_write_phy_reg_hv_locked;
  phy.ops.set_d0_lplu_state = phy.ops.set_d3_lplu_state = e1000_set_lplu_state_pchlan;

  phy.id = 0;
  e1000_get_phy_id(hw);  // The PHY may not be awake yet; callers ask again while its type is unknown.
  phy.type = e1000_get_phy_type_from_id(phy.id);
  if (phy.type == e1000_phy_82577) {
    phy.ops.force_speed_duplex = e1000_phy_force_speed_duplex_82577;
    phy.ops.get_cable_length = e1000_get_cable_length_82577;
    phy.ops.phy_commit = e1000_phy_sw_reset_generic;
  }
  return E1000_SUCCESS;
}

// The link.

s32 e1000_setup_link_ich8lan(e1000_hw* hw) {
  if (hw->phy.ops.check_reset_block(hw) != E1000_SUCCESS) return E1000_SUCCESS;
  // These have no flow-control default in their NVM.
  if (hw->fc.requested_mode == e1000_fc_from_nvm) hw->fc.requested_mode = e1000_fc_full;
  E1000_TRY(SetUpPhysicalLink(hw));
  E1000_WRITE_REG(hw, reg::FCTTV, hw->fc.pause_time);
  if (HasHvPhy(hw)) E1000_TRY(e1000_write_phy_reg(hw, hv::PAUSE_TIME, hw->fc.pause_time));
  return e1000_set_fc_watermarks_generic(hw);
}

s32 SetUpPhy(e1000_hw* hw) {
  switch (hw->phy.type) {
    case e1000_phy_igp_3:
      return e1000_copper_link_setup_igp(hw);
    case e1000_phy_ife:
      return ChooseCrossover(hw, ife::MDIX_CONTROL, ife::kAutomaticMdiX, ife::kForceMdiX);
    case e1000_phy_bm:
    case e1000_phy_82578:
      return e1000_copper_link_setup_m88(hw);
    case e1000_phy_82577:
      return e1000_copper_link_setup_82577(hw);
    default:
      return E1000_SUCCESS;
  }
}

s32 e1000_setup_copper_link_ich8lan(e1000_hw* hw) {
  FollowPhyLink(hw);
  E1000_TRY(RelaxKumeranTiming(hw, {e1000_read_kmrn_reg_generic, e1000_write_kmrn_reg_generic}));
  E1000_TRY(SetUpPhy(hw));
  return e1000_setup_copper_link_generic(hw);
}

s32 e1000_check_for_copper_link_ich8lan(e1000_hw* hw) {
  if (!hw->mac.get_link_status) return E1000_SUCCESS;
  bool link = false;
  E1000_TRY(e1000_phy_has_link_generic(hw, 1, 0, &link));
  E1000_TRY(e1000_k1_gig_workaround_hv(hw, link));
  if (!link) return E1000_SUCCESS;

  hw->mac.get_link_status = false;
  E1000_TRY(e1000_link_stall_workaround_hv(hw));
  E1000_TRY(AcceptCopperLink(hw));
  return ConfigureMacForLink(hw);
}

s32 e1000_get_link_up_info_ich8lan(e1000_hw* hw, u16* speed, u16* duplex) {
  E1000_TRY(e1000_get_speed_and_duplex_copper_generic(hw, speed, duplex));
  return *speed == 1000 ? e1000_kmrn_lock_loss_workaround_ich8lan(hw) : E1000_SUCCESS;
}

// Reset and initialisation.

// Resets the PHY with the MAC where that is allowed, so that the link between them restarts cleanly.
void ResetMacAndPhy(e1000_hw* hw) {
  u32 control = E1000_READ_REG(hw, reg::CTRL) | ctrl::kReset;
  if (hw->phy.ops.check_reset_block(hw) == E1000_SUCCESS && !hw->phy.reset_disable) {
    if (IsPch(hw)) ClearBits(hw, reg::STATUS, status::kPhyResetAsserted);
    control |= ctrl::kPhyReset;
  }
  {
    // The reset goes ahead without the flag too.
    const Claim flag(hw, e1000_acquire_swflag_ich8lan, e1000_release_swflag_ich8lan);
    E1000_DEBUG("%s: Issuing a global reset to ich8lan\n");
    E1000_WRITE_REG(hw, reg::CTRL, control);
    Wait(20_ms);
  }

  // Both waits fail on a board without an NVM, which works all the same.
  if (control & ctrl::kPhyReset) hw->phy.ops.get_cfg_done(hw);
  if (IsIch10OrLater(hw)) {
    e1000_lan_init_done_ich8lan(hw);
  } else {
    E1000_EXPLAIN(e1000_get_auto_rd_done_generic(hw), "%s: Auto Read Done did not complete\n");
  }
}

s32 e1000_reset_hw_ich8lan(e1000_hw* hw) {
  constexpr u32 kIch8ReceiveKilobytes = 8;
  constexpr u32 kIch8BufferKilobytes = 16;
  constexpr u32 kPchCrcOffset = 0x65656565;
  StopBusMaster(hw);
  StopTraffic(hw);
  if (IsIch8(hw)) {
    E1000_WRITE_REG(hw, reg::PBA, kIch8ReceiveKilobytes);
    E1000_WRITE_REG(hw, reg::PBS, kIch8BufferKilobytes);
  }
  if (IsPch(hw)) {
    u16 word = 0;
    E1000_TRY(e1000_read_nvm(hw, nvm::K1_CONFIG, 1, &word));
    hw->dev_spec.ich8lan.k1_enable_default = word & nvm::kK1Enable;
  }

  ResetMacAndPhy(hw);
  E1000_TRY(ConfigureChipsetPhy(hw));
  if (IsPch(hw)) E1000_WRITE_REG(hw, reg::CRC_OFFSET, kPchCrcOffset);
  DiscardInterrupts(hw);
  if (!hw->mac.fpga_platform) SetBits(hw, reg::KABGTXD, Bit(16) | Bit(18));
  E1000_TRY(e1000_hv_phy_workarounds_ich8lan(hw));
  return hw->device_id == device::kIch10WithPchPhy ? e1000_hv_phy_tuning_workaround_ich8lan(hw)
                                                   : E1000_SUCCESS;
}

void e1000_clear_hw_cntrs_ich8lan(e1000_hw* hw) {
  constexpr u32 kPhyCounterPage = 778;
  constexpr u32 kPhyCounters[] = {16, 17, 18, 19, 20, 21, 23, 24, 25, 26, 27, 28, 29, 30};
  ClearCounters(hw, {kErrorCounters, kManagementCounters, kInterruptCounters});
  if (!HasHvPhy(hw)) return;
  for (u32 counter : kPhyCounters) {
    u16 unused = 0;
    e1000_read_phy_reg(hw, Paged(kPhyCounterPage, counter), &unused);  // At worst a count stays.
  }
}

// Settings that the controllers need and do not have after a reset.
void InitializeHardwareBits(e1000_hw* hw) {
  SetBits(hw, reg::CTRL_EXT, Bit(22) | (IsPch(hw) ? ctrl_ext::kPhyPowerDownEnable : 0));
  SetRequiredTxdctlBits(hw);
  SetBits(hw, reg::TARC0, Bit(23) | Bit(24) | Bit(26) | Bit(27) | (IsIch8(hw) ? Bit(28) | Bit(29) : 0));
  ChangeTarc1(hw, 0, Bit(24) | Bit(26) | Bit(30));
  if (IsIch8(hw)) ClearBits(hw, reg::STATUS, Bit(31));
}

s32 e1000_init_hw_ich8lan(e1000_hw* hw) {
  constexpr u32 kLongestPrefetch = 31;
  if (!hw->mac.disable_hw_init_bits) InitializeHardwareBits(hw);
  if (!hw->mac.fpga_platform) InitIdentificationLed(hw);
  InitAddressFilters(hw, hw->mac.rar_entry_count);
  if (hw->phy.type == e1000_phy_82578) {
    ClearPhyWakeup(hw);
    E1000_TRY(e1000_phy_hw_reset_ich8lan(hw));
  }
  const s32 result = e1000_setup_link(hw);

  for (u32 queue : {reg::TXDCTL0, reg::TXDCTL1}) {
    ChangeBits(hw, queue, txdctl::kPrefetchThresholdMask | txdctl::kWriteBackThresholdMask,
               txdctl::kFullWriteBack | kLongestPrefetch);
  }
  e1000_set_pcie_no_snoop_generic(hw, IsIch8(hw) ? gcr::kNoSnoopMask : ~gcr::kNoSnoopMask);
  SetBits(hw, reg::CTRL_EXT, ctrl_ext::kRelaxedOrderingDisable);
  e1000_clear_hw_cntrs_ich8lan(hw);
  return result;
}

s32 e1000_get_bus_info_ich8lan(e1000_hw* hw) {
  const s32 result = e1000_get_bus_info_pcie_generic(hw);
  if (hw->bus.width == BusWidth::kUnknown) hw->bus.width = BusWidth::kOneLane;
  return result;
}

bool e1000_check_mng_mode_ich8lan(e1000_hw* hw) {
  return (E1000_READ_REG(hw, reg::FWSM) & fwsm::kModeMask) == fwsm::kModeChipsetManaged;
}

// The PCH's LEDs hang on the PHY, which has a format of its own.
s32 e1000_id_led_init_pchlan(e1000_hw* hw) {
  return DeriveLedModes(hw, {.field_bits = 5, .on = 0x02, .off = 0x0A});
}

s32 e1000_init_mac_params_ich8lan(e1000_hw* hw) {
  constexpr u16 kPchRevisionMask = 0x000F;
  e1000_mac_info& mac = hw->mac;
  hw->phy.media_type = e1000_media_copper;
  mac.mta_reg_count = 32;
  mac.rar_entry_count = IsIch8(hw) ? 6 : 7;
  mac.arc_subsystem_valid = mac.asf_firmware_present = true;
  mac.fpga_platform = IsOneOf(hw->device_id, {device::kIch10FpgaA, device::kIch10FpgaB});

  mac.ops.get_bus_info = e1000_get_bus_info_ich8lan;
  mac.ops.set_lan_id = e1000_set_lan_id_single_port;
  mac.ops.reset_hw = e1000_reset_hw_ich8lan;
  mac.ops.init_hw = e1000_init_hw_ich8lan;
  mac.ops.setup_link = e1000_setup_link_ich8lan;
  mac.ops.setup_physical_link = e1000_setup_copper_link_ich8lan;
  mac.ops.check_for_link = e1000_check_for_copper_link_ich8lan;
  mac.ops.check_mng_mode = e1000_check_mng_mode_ich8lan;
  mac.ops.get_speed_and_duplex = e1000_get_link_up_info_ich8lan;
  mac.ops.clear_hw_cntrs = e1000_clear_hw_cntrs_ich8lan;
  mac.ops.update_mc_addr_list = e1000_update_mc_addr_list_generic;
  mac.ops.mta_set = e1000_mta_set_generic;
  mac.ops.id_led_init = IsPch(hw) ? e1000_id_led_init_pchlan : e1000_id_led_init_generic;

  if (IsPch(hw)) {
    u16 word = 0;
    e1000_read_pci_cfg(hw, pci::DEVICE_ID, &word);
    hw->revision_id = word & kPchRevisionMask;
  }
  if (IsIch8(hw)) e1000_set_kmrn_lock_loss_workaround_ich8lan(hw, true);
  return E1000_SUCCESS;
}

}  // namespace

void e1000::TraceMutexAcquire() {
  NalMaskedDebugPrint(NAL_DBG_SHARED_CODE, "Shared code requesting mutex acquire, we ignore");
}

void e1000::TraceMutexRelease() {
  NalMaskedDebugPrint(NAL_DBG_SHARED_CODE, "Shared code requesting mutex release, we ignore");
}

s32 e1000_acquire_swflag_ich8lan(e1000_hw* hw) {
  TraceMutexAcquire();
  if (!WaitForFreeFlag(hw))
    return E1000_EXPLAIN(E1000_ERR_CONFIG, "%s: SW/FW/HW has locked the resource for too long.\n");
  if (RequestFlag(hw, 400)) return E1000_SUCCESS;
  e1000_release_swflag_ich8lan(hw);  // Withdraws the request.
  return E1000_EXPLAIN(E1000_ERR_CONFIG, "%s: Failed to acquire the semaphore.\n");
}

s32 e1000_acquire_swflag_ich8lan_qv(e1000_hw* hw) {
  E1000_READ_REG(hw, reg::EXTCNF_CTRL);  // The first reading does not count.
  if (!WaitForFreeFlag(hw)) {
    E1000_DEBUG(
        "%s: SW/FW/HW has locked the resource for too long, ignoring. Flag is set, leaving it set.\n");
  } else if (!RequestFlag(hw, 200)) {
    E1000_DEBUG("%s: Failed to acquire the semaphore. Ignoring anyway\n");
  }
  return E1000_SUCCESS;
}

void e1000_release_swflag_ich8lan(e1000_hw* hw) {
  ClearBits(hw, reg::EXTCNF_CTRL, extcnf_ctrl::kSoftwareFlag);
  TraceMutexRelease();
}

void e1000_lan_init_done_ich8lan(e1000_hw* hw) {
  if (PollUntilSet(hw, reg::STATUS, status::kLanInitDone, 1500, 100_us)) {
    Wait(100_us);
  } else {
    E1000_DEBUG("%s: LAN_INIT_DONE not set, increase timeout\n");
  }
  ClearBits(hw, reg::STATUS, status::kLanInitDone);
}

void e1000_init_function_pointers_ich8lan(e1000_hw* hw) {
  hw->mac.ops.init_mac_params = e1000_init_mac_params_ich8lan;
  hw->nvm.ops.init_nvm_params = e1000_init_nvm_params_ich8lan;
  hw->phy.ops.init_phy_params = IsPch(hw) ? e1000_init_phy_params_pchlan : e1000_init_phy_params_ich8lan;
}
