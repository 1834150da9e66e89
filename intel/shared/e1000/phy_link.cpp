// The PHY's side of a copper link: negotiation, forced speed, crossover and the wait for link.
#include "intel/shared/e1000/api.h"
#include "intel/shared/e1000/link.h"
#include "intel/shared/e1000/phy.h"
#include "intel/shared/e1000/steps.h"

using namespace e1000;

// A failing read ends the poll just as a link does, so `success` means something only when the
// result is E1000_SUCCESS. Running out of iterations is no error.
s32 e1000_phy_has_link_generic(e1000_hw* hw, u32 iterations, u32 usec_interval, bool* success) {
  // `success` is not written on this path, so the caller has to initialise it.
  if (!hw->phy.ops.read_phy_reg) return E1000_SUCCESS;
  // From 1000 microseconds on, the poll works in whole milliseconds and drops the rest: 2500
  // becomes 2 ms.
  const Microseconds interval{usec_interval};
  s32 result = E1000_SUCCESS;
  const auto link_or_failure = [&] {
    u16 state = 0;
    // The first read only clears the latch, and may meet a PHY that firmware still holds.
    if (e1000_read_phy_reg(hw, mii::STATUS, &state) != E1000_SUCCESS) Wait(interval);
    // The latch holds a past loss of link until it is read, so only this second read shows the
    // present state. Its result alone is returned.
    result = e1000_read_phy_reg(hw, mii::STATUS, &state);
    return result != E1000_SUCCESS || (state & mii::kLinkUp);
  };
  *success = usec_interval >= 1000 ? NalPoll(iterations, Milliseconds{usec_interval / 1000}, link_or_failure)
                                   : NalPoll(iterations, interval, link_or_failure);
  return result;
}

// Waits up to about 4.5 seconds, 45 times 100 ms. A negotiation that is still unfinished then also
// returns E1000_SUCCESS; errors come from reads alone.
s32 e1000_wait_autoneg_generic(e1000_hw* hw) {
  if (!hw->phy.ops.read_phy_reg) return E1000_SUCCESS;
  s32 result = E1000_SUCCESS;
  NalPoll(45, 100_ms, [&] {
    u16 state = 0;
    result = ReadPhyTwice(hw, mii::STATUS, &state);
    return result != E1000_SUCCESS || (state & mii::kAutonegComplete);
  });
  return result;
}

// Only writes the offer. The partner sees it once the negotiation is restarted, which
// e1000_copper_link_autoneg does next.
s32 e1000_phy_setup_autoneg(e1000_hw* hw) {
  // The narrowed set is stored back, so abilities outside the mask are gone from
  // phy.autoneg_advertised for later callers too.
  const u16 wanted = hw->phy.autoneg_advertised &= hw->phy.autoneg_mask;
  const bool gigabit_phy = hw->phy.autoneg_mask & ability::k1000Full;
  u16 offer = 0;
  u16 gigabit_offer = 0;
  E1000_TRY(e1000_read_phy_reg(hw, mii::ADVERTISEMENT, &offer));
  // A PHY whose mask lacks gigabit has its gigabit control register neither read nor written.
  if (gigabit_phy) E1000_TRY(e1000_read_phy_reg(hw, mii::GIGABIT_CONTROL, &gigabit_offer));

  offer = WithBits(offer, mii::kCan10Half, wanted & ability::k10Half);
  offer = WithBits(offer, mii::kCan10Full, wanted & ability::k10Full);
  offer = WithBits(offer, mii::kCan100Half, wanted & ability::k100Half);
  offer = WithBits(offer, mii::kCan100Full, wanted & ability::k100Full);
  if (wanted & ability::k1000Half) E1000_DEBUG("%s: Advertise 1000mb Half duplex request denied!\n");
  // Half duplex at gigabit is taken out even if the register had it set, in keeping with the
  // refusal above.
  gigabit_offer =
      WithBits<u16>(gigabit_offer & ~mii::kCan1000Half, mii::kCan1000Full, wanted & ability::k1000Full);

  // Receive-only pause cannot be advertised; it is offered as full and narrowed afterwards.
  E1000_TRY(CheckFlowControlMode(hw));
  offer = WithBits(offer, mii::kPause, hw->fc.current_mode & e1000_fc_rx_pause);
  // Transmit-only pause therefore offers the asymmetric bit alone, full and receive-only pause
  // offer both bits, and none offers neither.
  offer = WithBits(offer, mii::kAsymmetricPause, hw->fc.current_mode != e1000_fc_none);

  E1000_TRY(e1000_write_phy_reg(hw, mii::ADVERTISEMENT, offer));
  return gigabit_phy ? e1000_write_phy_reg(hw, mii::GIGABIT_CONTROL, gigabit_offer) : E1000_SUCCESS;
}

s32 e1000_copper_link_autoneg(e1000_hw* hw) {
  e1000_phy_info& phy = hw->phy;
  // Nothing may be left after masking, as when gigabit alone is asked of a 10/100 PHY. Everything
  // that the PHY can do is offered then.
  if (!(phy.autoneg_advertised & phy.autoneg_mask)) phy.autoneg_advertised = phy.autoneg_mask;
  E1000_TRY(E1000_EXPLAIN(e1000_phy_setup_autoneg(hw), "%s: Error Setting up Auto-Negotiation\n"));
  // Must follow the writing of the offer, since the restart is what sends it out.
  E1000_TRY(ChangePhyBits(hw, mii::CONTROL, 0, mii::kAutoneg | mii::kRestartAutoneg));
  if (phy.autoneg_wait_to_complete) {
    E1000_TRY(
        E1000_EXPLAIN(hw->mac.ops.wait_autoneg(hw), "%s: Error while waiting for autoneg to complete\n"));
  }
  hw->mac.get_link_status = true;
  return E1000_SUCCESS;
}

// `on_link` runs only with a link. Its absence is not an error, because a cable may be plugged in
// later.
s32 e1000::StartCopperLink(e1000_hw* hw, s32 (*on_link)(e1000_hw*)) {
  if (hw->mac.autoneg) {
    E1000_TRY(e1000_copper_link_autoneg(hw));
  } else {
    E1000_DEBUG("%s: Forcing Speed and Duplex\n");
    E1000_TRY(E1000_EXPLAIN(hw->phy.ops.force_speed_duplex(hw), "%s: Error Forcing Speed and Duplex\n"));
  }

  bool link = false;
  // Ten polls 10 microseconds apart catch little more than a link that is up already; the long
  // waits lie in the steps above.
  E1000_TRY(e1000_phy_has_link_generic(hw, 10, 10, &link));
  if (!link) {
    E1000_DEBUG("%s: Unable to establish link!!!\n");
    return E1000_SUCCESS;
  }
  E1000_DEBUG("%s: Valid link established!!!\n");
  return on_link(hw);
}

s32 e1000_setup_copper_link_generic(e1000_hw* hw) { return StartCopperLink(hw, ConfigureMacForLink); }

// Writes the MAC's side to the device but only prepares the PHY's side in `phy_ctrl`, which the
// caller has to write. For 100 Mb/s full duplex 0x1140 becomes 0x2100; a speed other than 100 is
// taken as 10.
void e1000_phy_force_speed_duplex_setup(e1000_hw* hw, u16* phy_ctrl) {
  const bool full_duplex = !(hw->mac.forced_speed_duplex & ability::kAnyHalf);
  const bool speed_100 = hw->mac.forced_speed_duplex & ability::kAny100;
  // Without negotiation the two ends cannot agree on pause frames.
  hw->fc.current_mode = e1000_fc_none;

  u32 control = E1000_READ_REG(hw, reg::CTRL) | ctrl::kForceSpeed | ctrl::kForceDuplex;
  control &= ~(ctrl::kSpeedMask | ctrl::kAutoSpeedDetect);
  control = WithBits(control, ctrl::kFullDuplex, full_duplex);
  control = WithBits(control, ctrl::kSpeed100, speed_100);

  *phy_ctrl &= ~(mii::kAutoneg | mii::kSpeed1000);
  *phy_ctrl = WithBits(*phy_ctrl, mii::kFullDuplex, full_duplex);
  *phy_ctrl = WithBits(*phy_ctrl, mii::kSpeed100, speed_100);

  e1000_config_collision_dist_generic(hw);
  E1000_WRITE_REG(hw, reg::CTRL, control);
}

// `also_set` goes out in the same write as the forced speed. The MAC is forced before that write,
// so a failure here leaves the MAC changed and the PHY not.
s32 e1000::ForcePhyControl(e1000_hw* hw, u16 also_set) {
  u16 control = 0;
  E1000_TRY(e1000_read_phy_reg(hw, mii::CONTROL, &control));
  e1000_phy_force_speed_duplex_setup(hw, &control);
  return e1000_write_phy_reg(hw, mii::CONTROL, control | also_set);
}

// Returns success even if no link comes up; only a failing access or nudge is an error. The second
// wait runs whether or not the first one saw a link, and `nudge` may be null.
s32 e1000::WaitForForcedLink(e1000_hw* hw, s32 (*nudge)(e1000_hw*)) {
  if (!hw->phy.autoneg_wait_to_complete) return E1000_SUCCESS;
  bool link = false;
  E1000_TRY(WaitTwoSecondsForLink(hw, &link));
  if (!link) {
    E1000_DEBUG("%s: Link taking longer than expected.\n");
    if (nudge) E1000_TRY(nudge(hw));
  }
  return WaitTwoSecondsForLink(hw, &link);
}

s32 e1000::ForceLinkWithoutCrossover(e1000_hw* hw, u32 offset, u16 crossover_bits, const char* trace) {
  E1000_TRY(ForcePhyControl(hw));
  E1000_TRY(DisableCrossover(hw, offset, crossover_bits, trace));
  Wait(1_us);
  return WaitForForcedLink(hw);
}

// With the automatic and the force bit both clear, the PHY stays on MDI. `trace` needs a place for
// one number after its %s.
s32 e1000::DisableCrossover(e1000_hw* hw, u32 offset, u16 crossover_bits, const char* trace) {
  u16 value = 0;
  E1000_TRY(e1000_read_phy_reg(hw, offset, &value));
  value &= ~crossover_bits;
  E1000_DEBUG(trace, value);
  return e1000_write_phy_reg(hw, offset, value);
}

// The third argument of ChangePhyBits is cleared and the fourth set. The default case, which takes
// in kAutomaticAtGigabit, leaves the force bit as it was.
s32 e1000::ChooseCrossover(e1000_hw* hw, u32 offset, u16 automatic_bit, u16 force_bit) {
  switch (hw->phy.mdix) {
    case Crossover::kMdi:
      return ChangePhyBits(hw, offset, automatic_bit | force_bit, 0);
    case Crossover::kMdiX:
      return ChangePhyBits(hw, offset, automatic_bit, force_bit);
    default:
      return ChangePhyBits(hw, offset, 0, automatic_bit);
  }
}

// For PHY types not listed, `value` stays 0 and the flag becomes false. After a failed read the
// flag keeps its old value.
s32 e1000_check_downshift_generic(e1000_hw* hw) {
  u16 value = 0;
  if (IsOneOf(hw->phy.type, {e1000_phy_m88, e1000_phy_gg82563, e1000_phy_bm, e1000_phy_82578})) {
    E1000_TRY(e1000_read_phy_reg(hw, m88::SPECIFIC_STATUS, &value));
    value &= m88::kDownshifted;
  } else if (IsOneOf(hw->phy.type, {e1000_phy_igp, e1000_phy_igp_2, e1000_phy_igp_3})) {
    E1000_TRY(e1000_read_phy_reg(hw, igp::LINK_HEALTH, &value));
    value &= igp::kDownshifted;
  }
  hw->phy.speed_downgraded = value != 0;
  return E1000_SUCCESS;
}

// The sum is formed as an int, so two u16 values cannot overflow it. The middle is rounded down:
// 140 and 255 give 197.
void e1000::SetCableLength(e1000_hw* hw, u16 shortest, u16 longest) {
  hw->phy.min_cable_length = shortest;
  hw->phy.max_cable_length = longest;
  hw->phy.cable_length = (shortest + longest) / 2;
}
