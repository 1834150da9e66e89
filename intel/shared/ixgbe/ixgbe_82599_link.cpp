// The 82599's link: what AUTOC allows, and the strategies that search for a working speed.
#include "intel/shared/ixgbe/ixgbe_82599.h"
#include "intel/shared/ixgbe/ixgbe_api.h"
#include "intel/shared/ixgbe/ixgbe_common.h"
#include "intel/shared/ixgbe/ixgbe_osdep.h"

using namespace ixgbe;

namespace {

// Sets up and restarts the link by rewriting AUTOC, and searches for a speed at which it comes up.
// The set-up function installed in the operation table is the plain one, the multispeed fibre
// search or the SmartSpeed fallback; both searches call the plain one for each try and then poll
// the link. The plain one drops speeds the port cannot do, derives a new AUTOC value and writes it
// only if it differs. What the port can do is read from the original AUTOC, because the current
// one may already have been narrowed by an earlier set-up. The searches keep their state in
// hw->phy and hw->mac.
constexpr u32 kAutoc2PmaMask = 0x30000;
constexpr u32 kAutoc2Serial = 0x20000;

namespace pins {
constexpr u32 kLaserOff = Bit(3);
constexpr u32 kRate10G = Bit(5);
constexpr u32 kRateIsOutput = Bit(13);
}  // namespace pins

// What one value of AUTOC's mode field means. `mode` is kept in its place within the register, so
// SerialAutoc can put it straight into an AUTOC value.
struct LinkMode {
  u32 mode;
  u32 speeds;  // a backplane mode adds those of its KX, KX4 and KR bits
  bool autoneg;
  bool backplane;
};

// In the order of the mode field's values, all of which have a meaning.
constexpr LinkMode kLinkModes[] = {
    {autoc::kMode1g, kSpeed1G, false, false},        {autoc::kMode10gParallel, kSpeed10G, false, false},
    {autoc::kMode1gAutoneg, kSpeed1G, true, false},  {autoc::kMode10gSerial, kSpeed10G, false, false},
    {autoc::kModeBackplane, 0, true, true},          {autoc::kModeSgmii, kSpeed1G | kSpeed100M, false, false},
    {autoc::kModeBackplaneAlternate, 0, true, true}, {autoc::kModeBackplaneSgmii, kSpeed100M, true, true},
};

const LinkMode& ModeOf(u32 autoc_value) {
  // The field's value is the row number, so the rows must stay in field order and cover every
  // value: a field of 3 picks the fourth row, 10G serial.
  return kLinkModes[(autoc_value & autoc::kModeMask) >> autoc::kModeShift];
}

s32 ApplyAutoc(ixgbe_hw* hw, u32 value, bool wait) {
  // Autonegotiation is awaited for backplane modes only; in other modes `wait` has no effect here.
  if (RestartLink(hw, value, wait && ModeOf(value).backplane)) return kSuccess;
  IXGBE_TRACE("%s: Autoneg did not complete.\n");
  return kErrAutonegIncomplete;
}

// Writes AUTOC back unchanged apart from the restart bit, which starts the link anew with the same
// settings.
s32 ixgbe_start_mac_link_82599(ixgbe_hw* hw, bool wait) { return ApplyAutoc(hw, Read(hw, reg::AUTOC), wait); }

u32 BackplaneAutoc(ixgbe_hw* hw, u32 current, u32 speed) {
  // `current` may lack bits that an earlier call took out, so whether KX4 can be offered is looked
  // up in the original value.
  const u32 original = OriginalAutoc(hw);
  u32 wanted = current & ~(autoc::kKr | autoc::kKx | autoc::kKx4);
  if (speed & kSpeed10G) wanted |= original & autoc::kKx4;
  if (!hw->phy.smart_speed_active) wanted |= original & autoc::kKr;
  if (speed & kSpeed1G) wanted |= autoc::kKx;
  return wanted;
}

// A serial port changes speed by changing its mode.
u32 SerialAutoc(ixgbe_hw* hw, u32 current, u32 speed, bool autoneg) {
  // Unless the port runs over the serial 10G interface the value is returned as it is, and the
  // caller then writes nothing.
  if ((current & autoc::k1gPma) || (Read(hw, reg::AUTOC2) & kAutoc2PmaMask) != kAutoc2Serial) return current;
  u32 mode = ModeOf(current).mode;
  // The mode changes only for a request of exactly one speed. From 10G serial, a request for 1G
  // with autoneg gives kMode1gAutoneg; a request for both speeds keeps the mode.
  if ((mode == autoc::kMode1g || mode == autoc::kMode1gAutoneg) && speed == kSpeed10G) {
    mode = autoc::kMode10gSerial;
  } else if (mode == autoc::kMode10gSerial && speed == kSpeed1G) {
    mode = autoneg ? autoc::kMode1gAutoneg : autoc::kMode1g;
  }
  return (current & ~autoc::kModeMask) | mode;
}

s32 KeepPossibleSpeeds(ixgbe_hw* hw, u32* speed) {
  // Starts at 0 so that no speed is left over if the capabilities are not filled in. A request for
  // 10G and 1G on a port capable of 1G and 100M becomes 1G.
  u32 capable = 0;
  bool autoneg = false;
  const s32 result = ixgbe_get_link_capabilities(hw, &capable, &autoneg);
  *speed &= capable;
  return result;
}

s32 ixgbe_setup_mac_link_82599(ixgbe_hw* hw, u32 speed, bool autoneg, bool wait) {
  if (const s32 error = KeepPossibleSpeeds(hw, &speed)) return error;
  if (speed == 0) return kErrLinkSetup;
  const u32 current = Read(hw, reg::AUTOC);
  const u32 wanted = ModeOf(current).backplane ? BackplaneAutoc(hw, current, speed)
                                               : SerialAutoc(hw, current, speed, autoneg);
  // An unchanged value is not written, because the write would restart a link that may be working.
  return wanted == current ? kSuccess : ApplyAutoc(hw, wanted, wait);
}

// The speed of the link, or 0 while it is down.
u32 LinkSpeed(ixgbe_hw* hw) {
  // The check reports a speed even while the link is down, so the speed counts only together with
  // `up`.
  u32 speed = 0;
  bool up = false;
  ixgbe_check_mac_link_generic(hw, &speed, &up, false);
  return up ? speed : 0;
}

bool LinkComesUp(ixgbe_hw* hw, u32 checks) {
  return NalWaitAndPoll(checks, Milliseconds{100}, [&] { return LinkSpeed(hw) != 0; });
}

// Makes the partner, which may be searching too, start over.
void PulseLaserIfDue(ixgbe_hw* hw) {
  // Pulses once for each time the flag is armed; later tries leave the laser on, so the partner is
  // not thrown back again and again.
  if (!hw->mac.autotry_restart) return;
  SetBits(hw, reg::kPins, pins::kLaserOff);
  NalDelayMicroseconds(100);
  ClearBits(hw, reg::kPins, pins::kLaserOff);
  NalDelayMilliseconds(2);
  hw->mac.autotry_restart = false;
}

struct FibreRate {
  u32 speed;
  u32 rate_select;
  u32 link_checks;
};

// The order is the order of the search. 10G gets 5 checks, about 500 ms, to come up, and 1G gets
// one check of 100 ms.
constexpr FibreRate kFibreRates[] = {{kSpeed10G, pins::kRate10G, 5}, {kSpeed1G, 0, 1}};

// Tries each of the speeds, fastest first, until `*up`.
s32 TryFibreRates(ixgbe_hw* hw, u32 speeds, bool autoneg, bool wait, bool* up) {
  for (const FibreRate& rate : kFibreRates) {
    if (!(speeds & rate.speed)) continue;
    *up = LinkSpeed(hw) == rate.speed;
    // A link that is already up at this speed is left alone.
    if (*up) break;
    // The module's rate is switched and given time to settle before the MAC is set to the same
    // speed.
    Modify(hw, reg::kPins, pins::kRate10G, rate.rate_select | pins::kRateIsOutput);
    NalDelayMilliseconds(40);
    if (const s32 error = ixgbe_setup_mac_link_82599(hw, rate.speed, autoneg, wait)) return error;
    PulseLaserIfDue(hw);
    *up = LinkComesUp(hw, rate.link_checks);
    if (*up) break;
  }
  return kSuccess;
}

s32 ixgbe_setup_mac_link_multispeed_fiber(ixgbe_hw* hw, u32 speed, bool autoneg, bool wait) {
  constexpr u32 kBothRates = kSpeed10G | kSpeed1G;
  if (const s32 error = KeepPossibleSpeeds(hw, &speed)) return error;
  speed &= kBothRates;
  bool up = false;
  s32 result = TryFibreRates(hw, speed, autoneg, wait, &up);
  if (result != kSuccess) return result;
  // Without a partner the port is left at its best speed.
  if (!up && speed == kBothRates) result = TryFibreRates(hw, kSpeed10G, autoneg, wait, &up);
  hw->phy.autoneg_advertised = speed;
  return result;
}

// Falls back from KR to KX4 or KX on a backplane where KR does not train.
s32 ixgbe_setup_mac_link_smartspeed(ixgbe_hw* hw, u32 speed, bool autoneg, bool wait) {
  constexpr u32 kFullAttempts = 3;
  const u32 offered = Read(hw, reg::AUTOC);
  hw->phy.autoneg_advertised = speed & kAllSpeeds;
  hw->phy.smart_speed_active = false;
  // Up to three rounds, each polling for about 500 ms, with everything the port offers, KR
  // included.
  for (u32 attempt = 0; attempt < kFullAttempts; ++attempt) {
    if (const s32 error = ixgbe_setup_mac_link_82599(hw, speed, autoneg, wait)) return error;
    if (LinkComesUp(hw, 5)) return kSuccess;
  }
  // A fallback needs KR to give up and KX or KX4 to turn to. Success here means that the link was
  // set up, not that it is up.
  if (!(offered & autoc::kKr) || !(offered & (autoc::kKx | autoc::kKx4))) return kSuccess;

  // The flag makes BackplaneAutoc leave KR out. It stays set if the link comes up this way, and
  // the next call clears it.
  hw->phy.smart_speed_active = true;
  if (const s32 error = ixgbe_setup_mac_link_82599(hw, speed, autoneg, wait)) return error;
  if (LinkComesUp(hw, 2)) return kSuccess;

  // Without KR it did not work either, so KR is offered again for a partner that appears later.
  hw->phy.smart_speed_active = false;
  return ixgbe_setup_mac_link_82599(hw, speed, autoneg, wait);
}

}  // namespace

void ixgbe_init_mac_link_ops_82599(ixgbe_hw* hw) {
  // Tested first, so multispeed fibre wins over the other two. The choice depends on hw->phy and
  // must be made again when identification has changed it.
  if (hw->phy.multispeed_fiber) {
    hw->mac.ops.setup_link = ixgbe_setup_mac_link_multispeed_fiber;
  } else if (ixgbe_get_media_type(hw) == Media::kBackplane && hw->phy.smart_speed != SmartSpeed::kOff) {
    hw->mac.ops.setup_link = ixgbe_setup_mac_link_smartspeed;
  } else {
    hw->mac.ops.setup_link = ixgbe_setup_mac_link_82599;
  }
}

s32 ixgbe_get_link_capabilities_82599(ixgbe_hw* hw, u32* speed, bool* autoneg) {
  const u32 original = OriginalAutoc(hw);
  const LinkMode& mode = ModeOf(original);
  *speed = mode.speeds;
  // Backplane modes take their speeds from the KX, KX4 and KR bits: with KR and KX set,
  // kModeBackplane yields 10G and 1G.
  if (mode.backplane && (original & (autoc::kKr | autoc::kKx4))) *speed |= kSpeed10G;
  if (mode.backplane && (original & autoc::kKx)) *speed |= kSpeed1G;
  // AUTOC shows one rate at a time, while a multispeed port can be switched to either.
  if (hw->phy.multispeed_fiber) *speed |= kSpeed10G | kSpeed1G;
  *autoneg = mode.autoneg || hw->phy.multispeed_fiber;
  return kSuccess;
}

s32 ixgbe_setup_copper_link_82599(ixgbe_hw* hw, u32 speed, bool autoneg, bool wait) {
  // The PHY gets its new speed before the MAC's side of the link is restarted.
  const s32 result = hw->phy.ops.setup_link_speed(hw, speed, autoneg, wait);
  ixgbe_start_mac_link_82599(hw, wait);  // The PHY's result is the one that counts.
  return result;
}
