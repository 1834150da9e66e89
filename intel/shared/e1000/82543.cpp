// The 82543 and 82544: copper with an external M88 PHY, or fibre. The 82543's MAC does not follow its
// PHY's speed by itself.
#include "intel/shared/e1000/82543.h"

#include "intel/shared/e1000/api.h"
#include "intel/shared/e1000/device_ids.h"
#include "intel/shared/e1000/families.h"
#include "intel/shared/e1000/link.h"
#include "intel/shared/e1000/mac.h"
#include "intel/shared/e1000/nvm.h"
#include "intel/shared/e1000/phy_m88.h"
#include "intel/shared/e1000/steps.h"

using namespace e1000;

namespace {

// Bits of dev_spec._82543.tbi_compatibility.
constexpr u32 kTbiWanted = 1 << 0;
constexpr u32 kTbiStoresBadPackets = 1 << 1;

// These optics pull the signal-detect pin low when there is light.
constexpr bool kLevelWithSignal = false;

bool Is82543(const e1000_hw* hw) { return hw->mac.type == e1000_82543; }

bool IsForcedTo10(const e1000_hw* hw) {
  return !hw->mac.autoneg && (hw->mac.forced_speed_duplex & ability::kAny10);
}

// TBI compatibility.

bool HasTbiCompatibility(const e1000_hw* hw) {
  if (!Is82543(hw)) E1000_DEBUG("%s: TBI compatibility workaround for 82543 only.\n");
  return Is82543(hw);
}

void e1000_set_tbi_sbp_82543(e1000_hw* hw, bool state) {
  u32& flags = hw->dev_spec._82543.tbi_compatibility;
  flags = WithBits(flags, kTbiStoresBadPackets, state && e1000_tbi_compatibility_enabled_82543(hw));
}

s32 FollowSpeedWithTbi(e1000_hw* hw) {
  u16 speed = 0;
  u16 duplex = 0;
  E1000_TRY(E1000_EXPLAIN(e1000_get_speed_and_duplex(hw, &speed, &duplex),
                          "%s: Error getting link speed and duplex\n"));
  const bool gigabit = speed == 1000;
  if (gigabit == e1000_tbi_sbp_enabled_82543(hw)) return E1000_SUCCESS;
  e1000_set_tbi_sbp_82543(hw, gigabit);
  ChangeBits(hw, reg::RCTL, rctl::kStoreBadPackets, gigabit ? rctl::kStoreBadPackets : 0);
  return E1000_SUCCESS;
}

// The PHY.

s32 e1000_phy_hw_reset_82543(e1000_hw* hw) {
  const u32 in_reset =
      (E1000_READ_REG(hw, reg::CTRL_EXT) | ctrl_ext::kSoftwarePin4IsOutput) & ~ctrl_ext::kSoftwarePin4;
  E1000_WRITE_REG(hw, reg::CTRL_EXT, in_reset);
  E1000_WRITE_FLUSH(hw);
  Wait(10_ms);
  E1000_WRITE_REG(hw, reg::CTRL_EXT, in_reset | ctrl_ext::kSoftwarePin4);
  E1000_WRITE_FLUSH(hw);
  Wait(150_us);
  return hw->phy.ops.get_cfg_done(hw);
}

// A link forced to 10 Mb/s can come up with its polarity reversed. This drops the link and brings it
// back in steps.
s32 e1000_polarity_reversal_workaround_82543(e1000_hw* hw) {
  constexpr u16 kPage = 0x19;
  constexpr PhyWrite kDropLink[] = {
      {m88::PAGE_SELECT, kPage}, {m88::PAGE_DATA, 0xFFFF}, {m88::PAGE_SELECT, 0}};
  constexpr u16 kRestoreSteps[] = {0xFFF0, 0xFF00, 0x0000};
  if (!hw->phy.ops.write_phy_reg) return E1000_SUCCESS;
  E1000_TRY(WritePhyScript(hw, kDropLink));
  for (u32 tries = 0; tries < 20; ++tries) {
    u16 state = 0;
    E1000_TRY(ReadPhyTwice(hw, mii::STATUS, &state));
    if ((state & ~mii::kLinkUp) == 0) break;
    Wait(100_ms);
  }
  Wait(1000_ms);

  E1000_TRY(e1000_write_phy_reg(hw, m88::PAGE_SELECT, kPage));
  for (u16 step : kRestoreSteps) {
    Wait(50_ms);
    E1000_TRY(e1000_write_phy_reg(hw, m88::PAGE_DATA, step));
  }
  E1000_TRY(e1000_write_phy_reg(hw, m88::PAGE_SELECT, 0));
  bool link = false;
  return WaitTwoSecondsForLink(hw, &link);
}

s32 e1000_phy_force_speed_duplex_82543(e1000_hw* hw) {
  E1000_TRY(e1000_phy_force_speed_duplex_m88(hw));
  return IsForcedTo10(hw) ? e1000_polarity_reversal_workaround_82543(hw) : E1000_SUCCESS;
}

// The link.

s32 e1000_config_mac_to_phy_82543(e1000_hw* hw) {
  if (!hw->phy.ops.read_phy_reg) return E1000_SUCCESS;
  u32 control = E1000_READ_REG(hw, reg::CTRL) | ctrl::kForceSpeed | ctrl::kForceDuplex;
  u16 state = 0;
  E1000_TRY(e1000_read_phy_reg(hw, m88::SPECIFIC_STATUS, &state));
  control &= ~ctrl::kInvertLossOfSignal;
  control = WithBits(control, ctrl::kFullDuplex, state & m88::kFullDuplex);
  control = WithBits(control, ctrl::kSpeed1000, (state & m88::kSpeedMask) == m88::kSpeed1000);
  control = WithBits(control, ctrl::kSpeed100, (state & m88::kSpeedMask) == m88::kSpeed100);
  e1000_config_collision_dist_generic(hw);
  E1000_WRITE_REG(hw, reg::CTRL, control);
  return E1000_SUCCESS;
}

s32 MatchMacToLink(e1000_hw* hw) {
  if (Is82543(hw))
    E1000_TRY(
        E1000_EXPLAIN(e1000_config_mac_to_phy_82543(hw), "%s: Error configuring MAC to PHY settings\n"));
  return ConfigureMacForLink(hw);
}

s32 e1000_setup_link_82543(e1000_hw* hw) {
  // The 82543 does not load the directions of its software pins by itself.
  if (Is82543(hw)) {
    u16 word = 0;
    if (ReadNvmWord(hw, nvm::INIT_CONTROL_2, &word) != E1000_SUCCESS)
      return E1000_EXPLAIN(E1000_ERR_NVM, "%s: NVM Read Error\n");
    E1000_WRITE_REG(hw, reg::CTRL_EXT,
                    InField(Field(word, nvm::kPinDirectionsMask), ctrl_ext::kPinDirectionsMask));
  }
  return e1000_setup_link_generic(hw);
}

s32 e1000_setup_copper_link_82543(e1000_hw* hw) {
  if (Is82543(hw)) {
    SetBits(hw, reg::CTRL, ctrl::kSetLinkUp | ctrl::kForceSpeed | ctrl::kForceDuplex);
    E1000_TRY(e1000_phy_hw_reset(hw));
    hw->phy.reset_disable = false;
  } else {
    FollowPhyLink(hw);
  }
  E1000_TRY(e1000_copper_link_setup_m88(hw));
  return StartCopperLink(hw, MatchMacToLink);
}

// The workaround drops the link on purpose, which must not look like another link change.
void RepeatPolarityWorkaroundQuietly(e1000_hw* hw) {
  constexpr u32 kUsualCauses = 0x9D;
  E1000_WRITE_REG(hw, reg::IMC, kAllCauses);
  e1000_polarity_reversal_workaround_82543(hw);  // The check's result is a failure already.
  E1000_WRITE_REG(hw, reg::ICS, E1000_READ_REG(hw, reg::ICR) & ~cause::kLinkChange);
  E1000_WRITE_REG(hw, reg::IMS, kUsualCauses);
}

s32 e1000_check_for_copper_link_82543(e1000_hw* hw) {
  if (!hw->mac.get_link_status) return E1000_SUCCESS;
  bool link = false;
  E1000_TRY(e1000_phy_has_link_generic(hw, 1, 0, &link));
  if (!link) return E1000_SUCCESS;

  const s32 accepted = AcceptCopperLink(hw);
  if (IsForcedTo10(hw)) RepeatPolarityWorkaroundQuietly(hw);
  E1000_TRY(accepted);
  E1000_TRY(MatchMacToLink(hw));
  return e1000_tbi_compatibility_enabled_82543(hw) ? FollowSpeedWithTbi(hw) : E1000_SUCCESS;
}

s32 e1000_setup_fiber_link_82543(e1000_hw* hw) { return SetUpFiberLink(hw, kLevelWithSignal); }
s32 e1000_check_for_fiber_link_82543(e1000_hw* hw) { return CheckFiberLink(hw, kLevelWithSignal); }

// Reset and initialisation.

s32 e1000_reset_hw_82543(e1000_hw* hw) {
  StopTraffic(hw);
  e1000_set_tbi_sbp_82543(hw, false);
  const u32 reset = E1000_READ_REG(hw, reg::CTRL) | ctrl::kReset;
  E1000_DEBUG("%s: Issuing a global reset to 82543/82544 MAC\n");
  if (Is82543(hw)) {
    E1000_WRITE_REG(hw, reg::CTRL, reset);
  } else {
    _NalE1000WriteMacRegPortIo(hw->back, reg::CTRL, reset);
  }
  hw->nvm.ops.reload_nvm(hw);
  Wait(2_ms);
  DiscardInterrupts(hw);
  return E1000_SUCCESS;
}

void e1000_clear_hw_cntrs_82543(e1000_hw* hw) { ClearCounters(hw, {kFrameSizeCounters, kErrorCounters}); }

s32 e1000_init_hw_82543(e1000_hw* hw) {
  E1000_WRITE_REG(hw, reg::VET, 0);
  InitAddressFilters(hw, hw->mac.rar_entry_count);
  if (Is82543(hw) && hw->dev_spec._82543.dma_fairness) SetBits(hw, reg::CTRL, ctrl::kDmaFairness);
  e1000_pcix_mmrbc_workaround_generic(hw);
  const s32 result = e1000_setup_link(hw);
  e1000_clear_hw_cntrs_82543(hw);
  return result;
}

s32 e1000_init_mac_params_82543(e1000_hw* hw) {
  const bool fiber = IsOneOf(hw->device_id, {device::k82543Fiber, device::k82544Fiber});
  SetMacDefaults(hw, fiber ? e1000_media_fiber : e1000_media_copper);
  e1000_mac_operations& ops = hw->mac.ops;
  ops.get_bus_info = e1000_get_bus_info_pci_generic;
  ops.set_lan_id = e1000_set_lan_id_multi_port_pci;
  ops.reset_hw = e1000_reset_hw_82543;
  ops.init_hw = e1000_init_hw_82543;
  ops.setup_link = e1000_setup_link_82543;
  ops.setup_physical_link = fiber ? e1000_setup_fiber_link_82543 : e1000_setup_copper_link_82543;
  ops.check_for_link = fiber ? e1000_check_for_fiber_link_82543 : e1000_check_for_copper_link_82543;
  ops.clear_hw_cntrs = e1000_clear_hw_cntrs_82543;
  if (fiber || !Is82543(hw)) e1000_set_tbi_compatibility_82543(hw, false);
  return E1000_SUCCESS;
}

s32 e1000_init_nvm_params_82543(e1000_hw* hw) {
  UseMicrowireEeprom(hw, false);
  UseGenericNvmContents(hw);
  // There is no grant to give back, but a part left selected after a write ignores the next command.
  hw->nvm.ops.release_nvm = e1000_stop_nvm;
  return E1000_SUCCESS;
}

s32 e1000_init_phy_params_82543(e1000_hw* hw) {
  e1000_phy_info& phy = hw->phy;
  if (!IsCopper(hw)) {
    phy.type = e1000_phy_none;
    return E1000_SUCCESS;
  }

  SetCopperPhyDefaults(hw, e1000_phy_m88, 10'000);
  UseM88Phy(hw);
  phy.ops.force_speed_duplex = e1000_phy_force_speed_duplex_82543;
  if (Is82543(hw)) {
    phy.ops.read_phy_reg = e1000_read_phy_reg_82543;
    phy.ops.write_phy_reg = e1000_write_phy_reg_82543;
    phy.ops.phy_hw_reset = e1000_phy_hw_reset_82543;
  }

  if (!(Is82543(hw) && hw->dev_spec._82543.init_phy_disabled)) {
    E1000_TRY(E1000_EXPLAIN(e1000_phy_hw_reset(hw), "%s: Resetting PHY during init failed.\n"));
    Wait(20_ms);
  }
  return ExpectPhy(hw, Is82543(hw) ? phy_id::kM88Of82543 : phy_id::kM88Of82544);
}

}  // namespace

void e1000_set_tbi_compatibility_82543(e1000_hw* hw, bool state) {
  u32& flags = hw->dev_spec._82543.tbi_compatibility;
  if (HasTbiCompatibility(hw)) flags = WithBits(flags, kTbiWanted, state);
}

bool e1000_tbi_compatibility_enabled_82543(e1000_hw* hw) {
  return HasTbiCompatibility(hw) && (hw->dev_spec._82543.tbi_compatibility & kTbiWanted);
}

bool e1000_tbi_sbp_enabled_82543(e1000_hw* hw) {
  return HasTbiCompatibility(hw) && (hw->dev_spec._82543.tbi_compatibility & kTbiStoresBadPackets);
}

void e1000_init_function_pointers_82543(e1000_hw* hw) {
  hw->mac.ops.init_mac_params = e1000_init_mac_params_82543;
  hw->nvm.ops.init_nvm_params = e1000_init_nvm_params_82543;
  hw->phy.ops.init_phy_params = e1000_init_phy_params_82543;
}
