// The 80003ES2LAN: two ports, each with a GG82563 PHY behind a Kumeran link or with a SerDes. Every
// shared resource is claimed from the firmware for each access.
#include "intel/shared/e1000/api.h"
#include "intel/shared/e1000/device_ids.h"
#include "intel/shared/e1000/families.h"
#include "intel/shared/e1000/link.h"
#include "intel/shared/e1000/mac.h"
#include "intel/shared/e1000/manageability.h"
#include "intel/shared/e1000/nvm.h"
#include "intel/shared/e1000/phy_igp.h"
#include "intel/shared/e1000/phy_m88.h"
#include "intel/shared/e1000/semaphores.h"
#include "intel/shared/e1000/steps.h"

using namespace e1000;

namespace {

// The gap between back-to-back frames, in TIPG.
constexpr u32 kGapAtGigabit = 8;
constexpr u32 kGapBelowGigabit = 9;

// The shared resources.

s32 e1000_acquire_swfw_sync_80003es2lan(e1000_hw* hw, u16 mask) { return AcquireResources(hw, mask, 50); }
void e1000_release_swfw_sync_80003es2lan(e1000_hw* hw, u16 mask) { ReleaseResources(hw, mask); }

u16 OwnPhy(const e1000_hw* hw) { return hw->bus.func != 0 ? sw_fw_sync::kPhy1 : sw_fw_sync::kPhy0; }

s32 e1000_acquire_phy_80003es2lan(e1000_hw* hw) {
  return e1000_acquire_swfw_sync_80003es2lan(hw, OwnPhy(hw));
}
void e1000_release_phy_80003es2lan(e1000_hw* hw) { e1000_release_swfw_sync_80003es2lan(hw, OwnPhy(hw)); }

s32 e1000_acquire_mac_csr_80003es2lan(e1000_hw* hw) {
  return e1000_acquire_swfw_sync_80003es2lan(hw, sw_fw_sync::kMacCsr);
}

void e1000_release_mac_csr_80003es2lan(e1000_hw* hw) {
  e1000_release_swfw_sync_80003es2lan(hw, sw_fw_sync::kMacCsr);
}

s32 e1000_acquire_nvm_80003es2lan(e1000_hw* hw) {
  E1000_TRY(e1000_acquire_swfw_sync_80003es2lan(hw, sw_fw_sync::kNvm));
  return TakePinsOrReleaseNvm(hw);
}

void e1000_release_nvm_80003es2lan(e1000_hw* hw) {
  e1000_release_nvm_generic(hw);
  e1000_release_swfw_sync_80003es2lan(hw, sw_fw_sync::kNvm);
}

// Register access.

s32 e1000_read_kmrn_reg_80003es2lan(e1000_hw* hw, u32 offset, u16* data) {
  const Claim claim(hw, e1000_acquire_mac_csr_80003es2lan, e1000_release_mac_csr_80003es2lan);
  E1000_TRY(claim.result());
  return e1000_read_kmrn_reg_locked(hw, offset, data);
}

s32 e1000_write_kmrn_reg_80003es2lan(e1000_hw* hw, u32 offset, u16 data) {
  const Claim claim(hw, e1000_acquire_mac_csr_80003es2lan, e1000_release_mac_csr_80003es2lan);
  E1000_TRY(claim.result());
  return e1000_write_kmrn_reg_locked(hw, offset, data);
}

constexpr RegisterPath kKumeran = {e1000_read_kmrn_reg_80003es2lan, e1000_write_kmrn_reg_80003es2lan};

s32 AccessGg82563(e1000_hw* hw, u32 offset, u16* data, bool read) {
  const u16 page = (offset & 0xFFFF) >> kPhyPageShift;
  const u32 select = (offset & kPhyRegisterMask) < 30 ? gg82563::PAGE_SELECT : gg82563::PAGE_SELECT_HIGH;
  E1000_TRY(e1000_write_phy_reg_mdic(hw, select, page));
  if (!hw->dev_spec._80003es2lan.mdic_page_check) return AccessMdic(hw, offset, data, read);

  // MDIC can report ready before the PHY has taken the page.
  Wait(200_us);
  u16 selected = page;
  e1000_read_phy_reg_mdic(hw, select, &selected);  // A failure shows in the access itself.
  if (selected != page) return E1000_ERR_PHY;
  Wait(200_us);
  const s32 result = AccessMdic(hw, offset, data, read);
  Wait(200_us);
  return result;
}

s32 e1000_read_phy_reg_gg82563_80003es2lan(e1000_hw* hw, u32 offset, u16* data) {
  return WithPhy(hw, [&] { return AccessGg82563(hw, offset, data, true); });
}

s32 e1000_write_phy_reg_gg82563_80003es2lan(e1000_hw* hw, u32 offset, u16 data) {
  return WithPhy(hw, [&] { return AccessGg82563(hw, offset, &data, false); });
}

s32 e1000_write_nvm_80003es2lan(e1000_hw* hw, u16 offset, u16 words, u16* data) {
  ForceNvmBits(kAlwaysSetInNvm, offset, words, data);
  ForceNvmBits(kNeverSetInNvm, offset, words, data);
  return e1000_write_nvm_spi(hw, offset, words, data);
}

// The PHY.

s32 e1000_get_cfg_done_80003es2lan(e1000_hw* hw) {
  return WaitForFirmwareConfiguration(hw, hw->bus.func == 1 ? 1 : 0);
}

s32 e1000_phy_force_speed_duplex_80003es2lan(e1000_hw* hw) {
  if (!hw->phy.ops.read_phy_reg) return E1000_SUCCESS;
  E1000_TRY(DisableCrossover(hw, m88::SPECIFIC_CONTROL, m88::kCrossoverMask, "%s: GG82563 PSCR: %X\n"));
  E1000_TRY(ForcePhyControl(hw, mii::kReset));
  Wait(1_us);
  if (hw->phy.autoneg_wait_to_complete)
    E1000_DEBUG("%s: Waiting for forced speed/duplex link on GG82563 phy.\n");
  E1000_TRY(WaitForForcedLink(hw, e1000_phy_reset_dsp_generic));

  // The reset has undone both of these.
  const u16 clock = hw->mac.forced_speed_duplex & ability::kAny10 ? gg82563::kTransmitClockFor10
                                                                  : gg82563::kTransmitClockFor100;
  return ChangePhyBits(hw, gg82563::MAC_CONTROL, gg82563::kTransmitClockMask,
                       clock | gg82563::kCarrierOnTransmit);
}

s32 e1000_get_cable_length_80003es2lan(e1000_hw* hw) {
  struct Range {
    u16 shortest;
    u16 longest;
  };
  constexpr Range kMetres[] = {{0, 60}, {60, 115}, {115, 150}, {150, 180}, {150, 180}, {60, 255}};
  if (!hw->phy.ops.read_phy_reg) return E1000_SUCCESS;
  u16 value = 0;
  E1000_TRY(e1000_read_phy_reg(hw, gg82563::DSP_DISTANCE, &value));
  const u32 index = value & gg82563::kCableLengthMask;
  if (index >= std::size(kMetres)) return E1000_CABLE_LENGTH_UNKNOWN;
  SetCableLength(hw, kMetres[index].shortest, kMetres[index].longest);
  return E1000_SUCCESS;
}

// The link.

s32 SetUpWireSide(e1000_hw* hw) {
  // This PHY has no crossover mode for gigabit alone.
  const Crossover crossover =
      hw->phy.mdix == Crossover::kAutomaticAtGigabit ? Crossover::kAutomatic : hw->phy.mdix;
  E1000_TRY(ChangePhyBits(hw, gg82563::MAC_CONTROL, 0,
                          gg82563::kCarrierOnTransmit | gg82563::kTransmitClockFor1000));
  E1000_TRY(SetM88Wiring(hw, crossover, 0));
  return E1000_EXPLAIN(e1000_phy_commit(hw), "%s: Error Resetting the PHY\n");
}

s32 e1000_setup_copper_link_80003es2lan(e1000_hw* hw) {
  FollowPhyLink(hw);
  E1000_TRY(RelaxKumeranTiming(hw, kKumeran));
  E1000_TRY(ChangeBits(hw, kKumeran, kmrn::INBAND_CONTROL, 0, kmrn::kDisablePadding));
  if (!hw->phy.reset_disable) E1000_TRY(SetUpWireSide(hw));

  E1000_TRY(kKumeran.write(hw, kmrn::FIFO_CONTROL, kmrn::kBypassFifos));
  E1000_TRY(ChangeBits(hw, kKumeran, kmrn::OPERATING_MODE, 0, kmrn::kElectricalIdle));
  E1000_TRY(ChangePhyBits(hw, gg82563::SPECIFIC_CONTROL_2, gg82563::kReverseAutoneg, 0));
  ClearBits(hw, reg::CTRL_EXT, ctrl_ext::kLinkModeMask);

  u16 power = 0;
  E1000_TRY(e1000_read_phy_reg(hw, gg82563::POWER_MANAGEMENT, &power));
  // Active management firmware has made these two settings as it needs them.
  if (!hw->mac.ops.check_mng_mode(hw)) {
    E1000_TRY(e1000_write_phy_reg(hw, gg82563::POWER_MANAGEMENT, power | gg82563::kElectricalIdle));
    E1000_TRY(ChangePhyBits(hw, gg82563::KUMERAN_MODE, gg82563::kPassFalseCarrier, 0));
  }
  E1000_TRY(ChangePhyBits(hw, gg82563::INBAND_CONTROL, 0, gg82563::kDisablePadding));
  return e1000_setup_copper_link_generic(hw);
}

// Reads until two readings agree, five times at most.
s32 ReadSteadyPhyRegister(e1000_hw* hw, u32 offset, u16* value) {
  for (u32 round = 0; round < 5; ++round) {
    u16 again = 0;
    E1000_TRY(e1000_read_phy_reg(hw, offset, value));
    E1000_TRY(e1000_read_phy_reg(hw, offset, &again));
    if (again == *value) break;
  }
  return E1000_SUCCESS;
}

// Fits the Kumeran link to the speed and duplex that came up.
s32 e1000_cfg_on_link_up_80003es2lan(e1000_hw* hw) {
  if (!IsCopper(hw)) return E1000_SUCCESS;
  u16 speed = 0;
  u16 duplex = 0;
  E1000_TRY(e1000_get_speed_and_duplex_copper_generic(hw, &speed, &duplex));
  const bool gigabit = speed == 1000;
  E1000_TRY(kKumeran.write(hw, kmrn::HALF_DUPLEX_CONTROL,
                           gigabit ? kmrn::kHalfDuplexAtGigabit : kmrn::kHalfDuplexBelowGigabit));
  ChangeBits(hw, reg::TIPG, tipg::kBackToBackMask, gigabit ? kGapAtGigabit : kGapBelowGigabit);

  u16 mode = 0;
  E1000_TRY(ReadSteadyPhyRegister(hw, gg82563::KUMERAN_MODE, &mode));
  mode = WithBits(mode, gg82563::kPassFalseCarrier, !gigabit && duplex == kHalfDuplex);
  return e1000_write_phy_reg(hw, gg82563::KUMERAN_MODE, mode);
}

s32 e1000_get_link_up_info_80003es2lan(e1000_hw* hw, u16* speed, u16* duplex) {
  if (!IsCopper(hw)) return e1000_get_speed_and_duplex_fiber_serdes_generic(hw, speed, duplex);
  const s32 result = e1000_get_speed_and_duplex_copper_generic(hw, speed, duplex);
  hw->phy.ops.cfg_on_link_up(hw);  // The answer holds even if this fails.
  return result;
}

// Reset and initialisation.

void ResetMac(e1000_hw* hw) {
  const u32 reset = E1000_READ_REG(hw, reg::CTRL) | ctrl::kReset;
  // Held so as not to cut into a PHY access of the firmware; the reset goes ahead without it too.
  const Claim phy(hw, e1000_acquire_phy_80003es2lan, e1000_release_phy_80003es2lan);
  E1000_DEBUG("%s: Issuing a global reset to MAC\n");
  E1000_WRITE_REG(hw, reg::CTRL, reset);
}

s32 e1000_reset_hw_80003es2lan(e1000_hw* hw) {
  StopBusMaster(hw);
  StopTraffic(hw);
  ResetMac(hw);
  E1000_TRY(e1000_get_auto_rd_done_generic(hw));
  DiscardInterrupts(hw);
  return e1000_check_alt_mac_addr_generic(hw);
}

void e1000_clear_hw_cntrs_80003es2lan(e1000_hw* hw) {
  ClearCounters(hw, {kFrameSizeCounters, kErrorCounters, kManagementCounters, kInterruptCounters,
                     kInterruptCauseCounters});
}

// Settings that the controller needs and does not have after a reset.
void InitializeHardwareBits(e1000_hw* hw) {
  SetRequiredTxdctlBits(hw);
  ClearBits(hw, reg::TARC0, Bit(27) | Bit(28) | Bit(29) | Bit(30) | (IsCopper(hw) ? 0 : Bit(20)));
  ChangeTarc1(hw, 0, 0);
}

s32 e1000_init_hw_80003es2lan(e1000_hw* hw) {
  constexpr u32 kCarryExtension = 0x00010000;
  if (!hw->mac.disable_hw_init_bits) InitializeHardwareBits(hw);
  InitIdentificationLed(hw);
  InitAddressFilters(hw, hw->mac.rar_entry_count);
  e1000_setup_link(hw);  // The caller finds out from the link's state.

  WriteBackEveryDescriptor(hw, reg::TXDCTL0, txdctl::kRequiredBit);
  WriteBackEveryDescriptor(hw, reg::TXDCTL1, txdctl::kRequiredBit);
  SetBits(hw, reg::TCTL, tctl::kRetransmitOnLateCollision);
  ChangeBits(hw, reg::TCTL_EXT, tctl_ext::kCarryExtendMask, kCarryExtension);
  ChangeBits(hw, reg::TIPG, tipg::kBackToBackMask, kGapAtGigabit);
  E1000_WRITE_REG_ARRAY(hw, reg::FFLT, 1, E1000_READ_REG(hw, reg::FFLT, 1) & ~Bit(20));

  u16 mode = 0;
  const s32 result = kKumeran.read(hw, kmrn::OPERATING_MODE, &mode);
  hw->dev_spec._80003es2lan.mdic_page_check = (mode & kmrn::kMdioModeMask) != kmrn::kInbandMdio;
  e1000_clear_hw_cntrs_80003es2lan(hw);
  return result;
}

s32 e1000_init_mac_params_80003es2lan(e1000_hw* hw) {
  SetMacDefaults(hw, hw->device_id == device::k80003es2lanSerdes ? e1000_media_serdes : e1000_media_copper);
  DetectFirmware(hw);
  e1000_mac_operations& ops = hw->mac.ops;
  ops.get_bus_info = e1000_get_bus_info_pcie_generic;
  ops.reset_hw = e1000_reset_hw_80003es2lan;
  ops.init_hw = e1000_init_hw_80003es2lan;
  if (IsCopper(hw)) ops.setup_physical_link = e1000_setup_copper_link_80003es2lan;
  ops.check_mng_mode = e1000_check_mng_mode_generic;
  ops.id_led_init = e1000_id_led_init_generic;
  ops.update_mc_addr_list = e1000_update_mc_addr_list_generic;
  ops.write_vfta = e1000_write_vfta_generic;
  ops.mta_set = e1000_mta_set_generic;
  ops.clear_hw_cntrs = e1000_clear_hw_cntrs_80003es2lan;
  ops.get_speed_and_duplex = e1000_get_link_up_info_80003es2lan;
  ops.set_lan_id(hw);
  return E1000_SUCCESS;
}

s32 e1000_init_nvm_params_80003es2lan(e1000_hw* hw) {
  UseSpiEepromBehindEerd(hw, E1000_READ_REG(hw, reg::EECD));
  UseGenericNvmContents(hw);
  hw->nvm.ops.acquire_nvm = e1000_acquire_nvm_80003es2lan;
  hw->nvm.ops.release_nvm = e1000_release_nvm_80003es2lan;
  hw->nvm.ops.write_nvm = e1000_write_nvm_80003es2lan;
  return E1000_SUCCESS;
}

s32 e1000_init_phy_params_80003es2lan(e1000_hw* hw) {
  if (!IsCopper(hw)) {
    hw->phy.type = e1000_phy_none;
    return E1000_SUCCESS;
  }

  SetCopperPhyDefaults(hw, e1000_phy_gg82563, 100);
  e1000_phy_operations& ops = hw->phy.ops;
  ops.acquire_phy = e1000_acquire_phy_80003es2lan;
  ops.release_phy = e1000_release_phy_80003es2lan;
  ops.read_phy_reg = e1000_read_phy_reg_gg82563_80003es2lan;
  ops.write_phy_reg = e1000_write_phy_reg_gg82563_80003es2lan;
  ops.check_reset_block = e1000_check_reset_block_generic;
  ops.phy_commit = e1000_phy_sw_reset_generic;
  ops.get_cfg_done = e1000_get_cfg_done_80003es2lan;
  ops.set_d3_lplu_state = e1000_set_d3_lplu_state_generic;
  ops.force_speed_duplex = e1000_phy_force_speed_duplex_80003es2lan;
  ops.get_cable_length = e1000_get_cable_length_80003es2lan;
  ops.cfg_on_link_up = e1000_cfg_on_link_up_80003es2lan;

  const s32 result = e1000_get_phy_id(hw);
  return hw->phy.id == phy_id::kGg82563 ? result : E1000_ERR_PHY;
}

}  // namespace

void e1000_init_function_pointers_80003es2lan(e1000_hw* hw) {
  hw->mac.ops.init_mac_params = e1000_init_mac_params_80003es2lan;
  hw->nvm.ops.init_nvm_params = e1000_init_nvm_params_80003es2lan;
  hw->phy.ops.init_phy_params = e1000_init_phy_params_80003es2lan;
}
