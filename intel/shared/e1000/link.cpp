// The MAC's side of the link.
#include "intel/shared/e1000/link.h"

#include <utility>

#include "intel/shared/e1000/api.h"
#include "intel/shared/e1000/nvm.h"
#include "intel/shared/e1000/phy.h"
#include "intel/shared/e1000/steps.h"

using namespace e1000;

namespace {

// Pause frames go to 01:80:C2:00:00:01.
constexpr u32 kPauseAddressLow = 0x00C28001;
constexpr u32 kPauseAddressHigh = 0x0100;
constexpr u32 kPauseEtherType = 0x8808;

e1000_fc_mode ResolvePause(e1000_fc_mode requested, u16 local, u16 partner) {
  constexpr u16 kBoth = mii::kPause | mii::kAsymmetricPause;
  if (local & partner & mii::kPause) return requested == e1000_fc_full ? e1000_fc_full : e1000_fc_rx_pause;
  local &= kBoth;
  partner &= kBoth;
  if (local == mii::kAsymmetricPause && partner == kBoth) return e1000_fc_tx_pause;
  if (local == kBoth && partner == mii::kAsymmetricPause) return e1000_fc_rx_pause;
  return e1000_fc_none;
}

s32 ForceFlowControl(e1000_hw* hw) {
  return E1000_EXPLAIN(e1000_force_mac_fc_generic(hw), "%s: Error forcing flow control settings\n");
}

bool HasSignal(e1000_hw* hw, bool level_with_signal) {
  return AnySet(hw, reg::CTRL, ctrl::kSoftwarePin1) == level_with_signal;
}

enum class Partner {
  kSilent,   // No link, and it does not negotiate.
  kAwoken,   // It negotiates, though the link is forced.
  kSettled,  // Nothing to do.
};

Partner ObservePartner(e1000_hw* hw) {
  const bool forced = AnySet(hw, reg::CTRL, ctrl::kSetLinkUp);
  const bool link = AnySet(hw, reg::STATUS, status::kLinkUp);
  const bool negotiates = AnySet(hw, reg::RXCW, rxcw::kConfigSets);
  if (!link && !negotiates) return Partner::kSilent;
  return forced && negotiates ? Partner::kAwoken : Partner::kSettled;
}

s32 FollowPartner(e1000_hw* hw, Partner partner) {
  if (partner == Partner::kAwoken) {
    E1000_DEBUG("%s: RXing /C/, enable AutoNeg and stop forcing link.\n");
    RestartFiberNegotiation(hw);
    hw->mac.serdes_has_link = true;
  }
  if (partner != Partner::kSilent) return E1000_SUCCESS;

  // The first silence may only mean that the cable has just been plugged in.
  if (!std::exchange(hw->mac.autoneg_failed, true)) return E1000_SUCCESS;
  E1000_DEBUG("%s: NOT RXing /C/, disable AutoNeg and force link.\n");
  return E1000_EXPLAIN(ForceFiberLink(hw), "%s: Error configuring flow control\n");
}

// RXCW's bits latch, so it is read again after a pause.
u32 FreshReceiveState(e1000_hw* hw) {
  Wait(10_us);
  return E1000_READ_REG(hw, reg::RXCW) & (rxcw::kSynchronised | rxcw::kInvalidSymbol);
}

}  // namespace

// Set-up.

s32 e1000_setup_link_generic(e1000_hw* hw) {
  if (hw->phy.ops.check_reset_block && hw->phy.ops.check_reset_block(hw) != E1000_SUCCESS)
    return E1000_SUCCESS;
  if (hw->fc.requested_mode == e1000_fc_from_nvm) E1000_TRY(e1000_set_default_fc_generic(hw));
  return SetUpLinkWithPauseFrames(hw);
}

s32 e1000::SetUpPhysicalLink(e1000_hw* hw) {
  hw->fc.current_mode = hw->fc.requested_mode;
  E1000_DEBUG("%s: After fix-ups FlowControl is now = %x\n", hw->fc.current_mode);
  return hw->mac.ops.setup_physical_link(hw);
}

s32 e1000::SetUpLinkWithPauseFrames(e1000_hw* hw) {
  E1000_TRY(SetUpPhysicalLink(hw));
  E1000_DEBUG("%s: Initializing Flow Control address, type and timer regs\n");
  E1000_WRITE_REG(hw, reg::FCT, kPauseEtherType);
  E1000_WRITE_REG(hw, reg::FCAH, kPauseAddressHigh);
  E1000_WRITE_REG(hw, reg::FCAL, kPauseAddressLow);
  E1000_WRITE_REG(hw, reg::FCTTV, hw->fc.pause_time);
  return e1000_set_fc_watermarks_generic(hw);
}

void e1000_config_collision_dist_generic(e1000_hw* hw) {
  constexpr u32 kByteTimes = 63;
  ChangeBits(hw, reg::TCTL, tctl::kCollisionDistanceMask, InField(kByteTimes, tctl::kCollisionDistanceMask));
  E1000_WRITE_FLUSH(hw);
}

// Flow control.

s32 e1000_set_default_fc_generic(e1000_hw* hw) {
  u16 word = 0;
  const s32 result = ReadNvmWord(hw, nvm::INIT_CONTROL_2, &word);
  const u16 pause = result == E1000_SUCCESS ? word & nvm::kPauseMask : nvm::kPauseMask;
  if (pause == 0) {
    hw->fc.requested_mode = e1000_fc_none;
  } else {
    hw->fc.requested_mode = pause == nvm::kAsymmetricPause ? e1000_fc_tx_pause : e1000_fc_full;
  }
  return result;
}

s32 e1000_set_fc_watermarks_generic(e1000_hw* hw) {
  const e1000_fc_info& fc = hw->fc;
  const bool sends_pause = fc.current_mode & e1000_fc_tx_pause;
  E1000_WRITE_REG(hw, reg::FCRTL, sends_pause ? fc.low_water | (fc.send_xon ? fcrtl::kSendXon : 0) : 0);
  E1000_WRITE_REG(hw, reg::FCRTH, sends_pause ? fc.high_water : 0);
  return E1000_SUCCESS;
}

s32 e1000::CheckFlowControlMode(const e1000_hw* hw) {
  if (hw->fc.current_mode <= e1000_fc_full) return E1000_SUCCESS;
  return E1000_EXPLAIN(E1000_ERR_CONFIG, "%s: Flow control param set incorrectly\n");
}

s32 e1000_commit_fc_settings_generic(e1000_hw* hw) {
  E1000_TRY(CheckFlowControlMode(hw));
  // Receive-only pause cannot be advertised; it is offered as full and narrowed afterwards.
  hw->mac.txcw = txcw::kAutoneg | txcw::kFullDuplex;
  if (hw->fc.current_mode != e1000_fc_none) hw->mac.txcw |= txcw::kAsymmetricPause;
  if (hw->fc.current_mode & e1000_fc_rx_pause) hw->mac.txcw |= txcw::kPause;
  E1000_WRITE_REG(hw, reg::TXCW, hw->mac.txcw);
  return E1000_SUCCESS;
}

s32 e1000_force_mac_fc_generic(e1000_hw* hw) {
  E1000_TRY(CheckFlowControlMode(hw));
  u32 control = E1000_READ_REG(hw, reg::CTRL);
  control = WithBits(control, ctrl::kReceiveFlowControl, hw->fc.current_mode & e1000_fc_rx_pause);
  control = WithBits(control, ctrl::kTransmitFlowControl, hw->fc.current_mode & e1000_fc_tx_pause);
  E1000_WRITE_REG(hw, reg::CTRL, control);
  return E1000_SUCCESS;
}

s32 e1000_config_fc_after_link_up_generic(e1000_hw* hw) {
  const bool copper = hw->phy.media_type == e1000_media_copper;
  const bool optical = IsOneOf(hw->phy.media_type, {e1000_media_fiber, e1000_media_serdes});
  if (hw->mac.autoneg_failed ? optical : copper) E1000_TRY(ForceFlowControl(hw));
  if (!copper || !hw->mac.autoneg) return E1000_SUCCESS;

  u16 state = 0;
  E1000_TRY(ReadPhyTwice(hw, mii::STATUS, &state));
  if (!(state & mii::kAutonegComplete)) {
    E1000_DEBUG("%s: Copper PHY and Auto Neg has not completed.\n");
    return E1000_SUCCESS;
  }

  u16 local = 0;
  u16 partner = 0;
  E1000_TRY(e1000_read_phy_reg(hw, mii::ADVERTISEMENT, &local));
  E1000_TRY(e1000_read_phy_reg(hw, mii::PARTNER_ABILITY, &partner));
  hw->fc.current_mode = ResolvePause(hw->fc.requested_mode, local, partner);

  u16 speed = 0;
  u16 duplex = 0;
  E1000_TRY(e1000_get_speed_and_duplex(hw, &speed, &duplex));
  if (duplex == kHalfDuplex) hw->fc.current_mode = e1000_fc_none;
  return ForceFlowControl(hw);
}

// Copper.

void e1000::FollowPhyLink(e1000_hw* hw) {
  ChangeBits(hw, reg::CTRL, ctrl::kForceSpeed | ctrl::kForceDuplex, ctrl::kSetLinkUp);
}

s32 e1000::AcceptCopperLink(e1000_hw* hw) {
  hw->mac.get_link_status = false;
  e1000_check_downshift_generic(hw);  // Only informs; the link stands without it.
  return hw->mac.autoneg ? E1000_SUCCESS : E1000_ERR_CONFIG;
}

s32 e1000::ConfigureMacForLink(e1000_hw* hw) {
  e1000_config_collision_dist_generic(hw);
  return E1000_EXPLAIN(e1000_config_fc_after_link_up_generic(hw), "%s: Error configuring flow control\n");
}

s32 e1000_check_for_copper_link_generic(e1000_hw* hw) {
  if (!hw->mac.get_link_status) return E1000_SUCCESS;
  bool link = false;
  E1000_TRY(e1000_phy_has_link_generic(hw, 1, 0, &link));
  if (!link) return E1000_SUCCESS;
  E1000_TRY(AcceptCopperLink(hw));
  return ConfigureMacForLink(hw);
}

s32 e1000_get_speed_and_duplex_copper_generic(e1000_hw* hw, u16* speed, u16* duplex) {
  const u32 state = E1000_READ_REG(hw, reg::STATUS);
  *speed = state & status::kSpeed1000 ? 1000 : state & status::kSpeed100 ? 100 : 10;
  *duplex = state & status::kFullDuplex ? kFullDuplex : kHalfDuplex;
  return E1000_SUCCESS;
}

// Fibre and SerDes.

s32 e1000::SetUpFiberLink(e1000_hw* hw, bool level_with_signal) {
  const u32 control = E1000_READ_REG(hw, reg::CTRL);
  e1000_config_collision_dist_generic(hw);
  E1000_TRY(e1000_commit_fc_settings_generic(hw));
  E1000_DEBUG("%s: Auto-negotiation enabled\n");
  E1000_WRITE_REG(hw, reg::CTRL, control & ~ctrl::kLinkReset);
  E1000_WRITE_FLUSH(hw);
  Wait(1_ms);

  if (hw->phy.media_type == e1000_media_serdes || HasSignal(hw, level_with_signal)) {
    return e1000_poll_fiber_serdes_link_generic(hw);
  }
  E1000_DEBUG("%s: No signal detected\n");
  return E1000_SUCCESS;
}

s32 e1000_setup_fiber_serdes_link_generic(e1000_hw* hw) { return SetUpFiberLink(hw, true); }

s32 e1000_poll_fiber_serdes_link_generic(e1000_hw* hw) {
  if (!(AwaitBit(hw, reg::STATUS, status::kLinkUp, 50, 10_ms) & status::kLinkUp)) {
    hw->mac.autoneg_failed = true;
    E1000_TRY(e1000_check_for_link(hw));
  }
  hw->mac.autoneg_failed = false;
  return E1000_SUCCESS;
}

s32 e1000::ForceFiberLink(e1000_hw* hw) {
  E1000_WRITE_REG(hw, reg::TXCW, hw->mac.txcw & ~txcw::kAutoneg);
  SetBits(hw, reg::CTRL, ctrl::kSetLinkUp | ctrl::kFullDuplex);
  return e1000_config_fc_after_link_up_generic(hw);
}

void e1000::RestartFiberNegotiation(e1000_hw* hw) {
  E1000_WRITE_REG(hw, reg::TXCW, hw->mac.txcw);
  ClearBits(hw, reg::CTRL, ctrl::kSetLinkUp);
}

s32 e1000::CheckFiberLink(e1000_hw* hw, bool level_with_signal) {
  const Partner partner = ObservePartner(hw);
  if (partner == Partner::kSilent && !HasSignal(hw, level_with_signal)) return E1000_SUCCESS;
  return FollowPartner(hw, partner);
}

s32 e1000_check_for_fiber_link_generic(e1000_hw* hw) { return CheckFiberLink(hw, true); }

s32 e1000_check_for_serdes_link_generic(e1000_hw* hw) {
  const Partner partner = ObservePartner(hw);
  E1000_TRY(FollowPartner(hw, partner));

  if (AnySet(hw, reg::TXCW, txcw::kAutoneg)) {
    hw->mac.serdes_has_link =
        AnySet(hw, reg::STATUS, status::kLinkUp) && FreshReceiveState(hw) == rxcw::kSynchronised;
  } else if (partner == Partner::kSettled) {
    // A forced link: invalid symbols alone leave the last verdict standing.
    const u32 state = FreshReceiveState(hw);
    if (!(state & rxcw::kSynchronised)) hw->mac.serdes_has_link = false;
    if (state == rxcw::kSynchronised) hw->mac.serdes_has_link = true;
  }
  return E1000_SUCCESS;
}

s32 e1000_get_speed_and_duplex_fiber_serdes_generic(e1000_hw*, u16* speed, u16* duplex) {
  *speed = 1000;
  *duplex = kFullDuplex;
  return E1000_SUCCESS;
}
