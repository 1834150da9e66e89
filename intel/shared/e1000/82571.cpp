// The 82571 family (82571, 82572, 82573, 82574, 82583): PHY, link, reset and initialisation.
#include "intel/shared/e1000/82571.h"

#include "intel/shared/e1000/api.h"
#include "intel/shared/e1000/device_ids.h"
#include "intel/shared/e1000/families.h"
#include "intel/shared/e1000/link.h"
#include "intel/shared/e1000/mac.h"
#include "intel/shared/e1000/manageability.h"
#include "intel/shared/e1000/nvm.h"
#include "intel/shared/e1000/phy_hv.h"
#include "intel/shared/e1000/phy_igp.h"
#include "intel/shared/e1000/phy_m88.h"
#include "intel/shared/e1000/steps.h"

using namespace e1000;

namespace {

bool Is82574OrLater(const e1000_hw* hw) { return hw->mac.type >= e1000_82574; }

e1000_media_type MediumOf(u16 device_id) {
  if (IsOneOf(device_id, {0x105F, 0x107E, 0x10A1, 0x10A5, 0x10C1})) return e1000_media_fiber;
  if (IsOneOf(device_id, {0x1060, 0x107F, 0x10D9, 0x10DA})) return e1000_media_serdes;
  return e1000_media_copper;
}

// The PHY.

s32 e1000_get_phy_id_82571(e1000_hw* hw) {
  if (!Is82573OrLater(hw)) {
    hw->phy.id = phy_id::kIgp;  // Integrated, so there is no need to ask.
    return E1000_SUCCESS;
  }
  if (!Is82574OrLater(hw)) return e1000_get_phy_id(hw);
  // The revision tells this BM PHY from the chipsets', so it stays in the identifier.
  E1000_TRY(ReadPhyId(hw));
  hw->phy.id |= hw->phy.revision;
  return E1000_SUCCESS;
}

bool HasExpectedPhy(const e1000_hw* hw) {
  if (Is82574OrLater(hw)) return IsOneOf(hw->phy.id, {phy_id::kBmOf82574, phy_id::kM88OfFpga});
  return hw->phy.id == (Is82573OrLater(hw) ? phy_id::kM88Of82573 : phy_id::kIgp);
}

s32 e1000_get_cfg_done_82571(e1000_hw* hw) { return WaitForFirmwareConfiguration(hw, 0); }

s32 e1000_set_d0_lplu_state_82571(e1000_hw* hw, bool active) {
  return SwitchLplu(hw, igp::POWER_MANAGEMENT, igp::kD0Lplu, active);
}

s32 e1000_init_phy_params_82571(e1000_hw* hw) {
  e1000_phy_info& phy = hw->phy;
  if (phy.media_type != e1000_media_copper) {
    phy.type = e1000_phy_none;
    return E1000_SUCCESS;
  }

  SetCopperPhyDefaults(hw, Is82573OrLater(hw) ? e1000_phy_m88 : e1000_phy_igp_2, 100);
  phy.ops.acquire_phy = e1000_get_hw_semaphore_82571;
  phy.ops.release_phy = e1000_put_hw_semaphore_82571;
  phy.ops.check_reset_block = e1000_check_reset_block_generic;
  phy.ops.set_d0_lplu_state = e1000_set_d0_lplu_state_82571;
  phy.ops.set_d3_lplu_state = e1000_set_d3_lplu_state_generic;
  if (Is82573OrLater(hw)) {
    UseM88Phy(hw);
  } else {
    UseIgpPhy(hw);
    phy.ops.get_cfg_done = e1000_get_cfg_done_82571;
  }
  if (Is82574OrLater(hw) && !hw->mac.fpga_platform) {
    phy.type = e1000_phy_bm;
    phy.ops.read_phy_reg = e1000_read_phy_reg_bm2;
    phy.ops.write_phy_reg = e1000_write_phy_reg_bm2;
  }

  const s32 result = e1000_get_phy_id_82571(hw);
  if (HasExpectedPhy(hw)) return result;
  E1000_DEBUG("%s: PHY ID unknown: type = 0x%08x\n", phy.id);
  return E1000_ERR_PHY;
}

// The link.

s32 e1000_setup_link_82571(e1000_hw* hw) {
  // These have no flow-control default in their NVM.
  if (Is82573OrLater(hw) && hw->fc.requested_mode == e1000_fc_from_nvm) hw->fc.requested_mode = e1000_fc_full;
  return e1000_setup_link_generic(hw);
}

s32 e1000_setup_copper_link_82571(e1000_hw* hw) {
  FollowPhyLink(hw);
  if (!IsOneOf(hw->phy.type, {e1000_phy_igp_2, e1000_phy_m88, e1000_phy_bm})) return E1000_ERR_PHY;
  E1000_TRY(hw->phy.type == e1000_phy_igp_2 ? e1000_copper_link_setup_igp(hw)
                                            : e1000_copper_link_setup_m88(hw));
  return e1000_setup_copper_link_generic(hw);
}

s32 e1000_setup_fiber_serdes_link_82571(e1000_hw* hw) {
  if (!Is82573OrLater(hw)) E1000_WRITE_REG(hw, reg::SCTL, sctl::kLoopbackOff);
  return e1000_setup_fiber_serdes_link_generic(hw);
}

// Reset and initialisation.

bool e1000_check_mng_mode_82574(e1000_hw* hw) {
  u16 word = 0;
  return ReadNvmWord(hw, nvm::INIT_CONTROL_2, &word) == E1000_SUCCESS && (word & nvm::kManagementModeMask);
}

// Keeps the one VLAN that the management firmware uses.
void e1000_clear_vfta_82571(e1000_hw* hw) {
  if (!Is82573OrLater(hw)) return;
  const u32 vlan = hw->mng_cookie.vlan_id;
  for (u32 index = 0; index < kVlanTableEntries; ++index) {
    const bool kept = vlan != 0 && index == vlan / 32 % kVlanTableEntries;
    E1000_WRITE_REG_ARRAY(hw, reg::VFTA, index, kept ? Bit(vlan % 32) : 0);
    E1000_WRITE_FLUSH(hw);
  }
}

void e1000_clear_hw_cntrs_82571(e1000_hw* hw) {
  ClearCounters(hw, {kFrameSizeCounters, kErrorCounters, kManagementCounters, kInterruptCounters,
                     kInterruptCauseCounters});
}

// So that the reset does not cut into a PHY access of the firmware. It goes ahead without, too.
void AskForMdioOwnership(e1000_hw* hw) {
  NalPoll(10, 2_ms, [hw] {
    SetBits(hw, reg::EXTCNF_CTRL, extcnf_ctrl::kSoftwareFlag);
    return AnySet(hw, reg::EXTCNF_CTRL, extcnf_ctrl::kSoftwareFlag);
  });
}

s32 e1000_reset_hw_82571(e1000_hw* hw) {
  StopBusMaster(hw);
  StopTraffic(hw);
  if (Is82573OrLater(hw)) AskForMdioOwnership(hw);
  E1000_DEBUG("%s: Issuing a global reset to MAC\n");
  SetBits(hw, reg::CTRL, ctrl::kReset);

  if (hw->nvm.type == e1000_nvm_mac_flash) e1000_reload_nvm_generic(hw);
  E1000_TRY(e1000_get_auto_rd_done_generic(hw));
  if (Is82573OrLater(hw)) Wait(25_ms);
  DiscardInterrupts(hw);

  E1000_TRY(e1000_check_alt_mac_addr_generic(hw));
  e1000_set_laa_state_82571(hw, true);
  if (hw->phy.media_type == e1000_media_serdes) hw->mac.serdes_link_state = SerdesState::kDown;
  return E1000_SUCCESS;
}

// Settings that the controllers need and do not have after a reset.
void e1000_initialize_hw_bits_82571(e1000_hw* hw) {
  constexpr u32 kTarc0Unwanted = Bit(27) | Bit(28) | Bit(29) | Bit(30);
  SetRequiredTxdctlBits(hw);
  if (Is82573OrLater(hw)) {
    ClearBits(hw, reg::TARC0, kTarc0Unwanted);
    ClearBits(hw, reg::CTRL, Bit(29));
    ChangeBits(hw, reg::CTRL_EXT, Bit(23), Bit(22));
  } else {
    ChangeBits(hw, reg::TARC0, kTarc0Unwanted, Bit(23) | Bit(24) | Bit(25) | Bit(26));
    ChangeTarc1(hw, Bit(29) | Bit(30), Bit(22) | Bit(24) | Bit(25) | Bit(26));
    if (hw->mac.type == e1000_82571) SetBits(hw, reg::PBA_ECC, pba_ecc::kCorrectionEnable);
    ClearBits(hw, reg::CTRL_EXT, ctrl_ext::kDmaClockGating);
  }
  if (Is82574OrLater(hw)) {
    SetBits(hw, reg::GCR, Bit(22));
    SetBits(hw, reg::GCR2, Bit(0));
  }
}

s32 e1000_init_hw_82571(e1000_hw* hw) {
  if (!hw->mac.disable_hw_init_bits) e1000_initialize_hw_bits_82571(hw);
  InitIdentificationLed(hw);
  InitAddressFilters(hw, hw->mac.rar_entry_count - (e1000_get_laa_state_82571(hw) ? 1 : 0));
  const s32 result = e1000_setup_link(hw);

  WriteBackEveryDescriptor(hw, reg::TXDCTL0, txdctl::kRequiredBit);
  if (Is82573OrLater(hw)) {
    e1000_enable_tx_pkt_filtering_generic(hw);
    SetBits(hw, reg::GCR, Bit(27));
  } else {
    WriteBackEveryDescriptor(hw, reg::TXDCTL1, txdctl::kRequiredBit);
  }
  e1000_clear_hw_cntrs_82571(hw);
  return result;
}

// A boot agent may have left the ports' semaphore set. Of two ports, only the first to come here
// clears it, since by the second's turn the first may rightly hold it.
void FreeStalePortSemaphore(e1000_hw* hw) {
  if (!Is82573OrLater(hw)) {
    if (AnySet(hw, reg::SWSM2, swsm2::kPortLock)) return;
    SetBits(hw, reg::SWSM2, swsm2::kPortLock);
  }
  const u32 semaphores = E1000_READ_REG(hw, reg::SWSM);
  if (semaphores & swsm::kPortSemaphore) E1000_DEBUG("%s: Please update your 82571 Bootagent\n");
  E1000_WRITE_REG(hw, reg::SWSM, semaphores & ~swsm::kPortSemaphore);
}

s32 e1000_init_mac_params_82571(e1000_hw* hw) {
  const e1000_media_type medium = MediumOf(hw->device_id);
  SetMacDefaults(hw, medium);
  DetectFirmware(hw);
  hw->mac.fpga_platform = hw->device_id == device::k82574Fpga;

  e1000_mac_operations& ops = hw->mac.ops;
  ops.get_bus_info = e1000_get_bus_info_pcie_generic;
  if (Is82573OrLater(hw)) ops.set_lan_id = e1000_set_lan_id_single_port;
  ops.reset_hw = e1000_reset_hw_82571;
  ops.init_hw = e1000_init_hw_82571;
  ops.setup_link = e1000_setup_link_82571;
  ops.setup_physical_link =
      medium == e1000_media_copper ? e1000_setup_copper_link_82571 : e1000_setup_fiber_serdes_link_82571;
  if (medium == e1000_media_serdes) ops.check_for_link = e1000_check_for_serdes_link_82571;
  ops.check_mng_mode = Is82574OrLater(hw) ? e1000_check_mng_mode_82574 : e1000_check_mng_mode_generic;
  ops.clear_vfta = e1000_clear_vfta_82571;
  ops.id_led_init = e1000_id_led_init_generic;
  ops.clear_hw_cntrs = e1000_clear_hw_cntrs_82571;

  FreeStalePortSemaphore(hw);
  hw->dev_spec._82571.smb_counter = 0;
  return E1000_SUCCESS;
}

}  // namespace

bool e1000_get_laa_state_82571(e1000_hw* hw) {
  return hw->mac.type == e1000_82571 && hw->dev_spec._82571.laa_is_present;
}

void e1000_set_laa_state_82571(e1000_hw* hw, bool state) {
  if (hw->mac.type != e1000_82571) return;
  hw->dev_spec._82571.laa_is_present = state;
  if (state) e1000_rar_set_generic(hw, hw->mac.addr, hw->mac.rar_entry_count - 1);
}

void e1000_init_function_pointers_82571(e1000_hw* hw) {
  hw->mac.ops.init_mac_params = e1000_init_mac_params_82571;
  hw->nvm.ops.init_nvm_params = e1000_init_nvm_params_82571;
  hw->phy.ops.init_phy_params = e1000_init_phy_params_82571;
}
