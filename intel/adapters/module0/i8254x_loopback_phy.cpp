// PHY loopback: a routine for each kind of PHY. Values without a name are the PHY makers' own, and
// undocumented.
#include <utility>

#include "intel/adapters/module0/i8254x_i.h"
#include "intel/adapters/module0/i8254x_loopback.h"
#include "intel/adapters/module0/i8254x_registers.h"

using namespace e1000;
using namespace i8254x;

namespace {

// Makes the MAC believe in a link for which it has no signal.
constexpr u32 kPretendLink = ctrl::kSetLinkUp | ctrl::kInvertLossOfSignal;

constexpr bool IsSpeed(u32 speed) { return speed == 10 || speed == 100 || speed == 1000; }

void LoopPhy(NAL_ADAPTER_HANDLE adapter, u32 speed) {
  WritePhy(adapter, mii::CONTROL, PhyControl(speed, mii::kLoopback));
}

void ResetPhyAt(NAL_ADAPTER_HANDLE adapter, u32 speed, u16 flags = 0) {
  WritePhy(adapter, mii::CONTROL, PhyControl(speed, mii::kReset | flags));
}

// The bits of CTRL that a fibre or SerDes port needs when it has no signal; else none.
u32 InPlaceOfOpticalSignal(NAL_ADAPTER_HANDLE adapter) {
  return IsCopper(adapter) || (_NalReadMacReg(adapter, reg::STATUS) & status::kFullDuplex) ? 0 : kPretendLink;
}

bool _NalI8254xSetGilgalPhyLoopback(NAL_ADAPTER_HANDLE adapter, u32 speed) {
  Hw(adapter)->mac.autoneg = false;
  WritePhy(adapter, gg82563::KUMERAN_MODE, 0x01CC);
  if (IsSpeed(speed)) {
    WritePhy(adapter, gg82563::MAC_CONTROL, BySpeed<u16>(speed, 0x1044, 0x1045, 0x1046));
    if (speed != 1000) ResetPhyAt(adapter, speed);
    LoopPhy(adapter, speed);
  }
  ReadPhy(adapter, mii::CONTROL);
  return IsSpeed(speed);
}

bool _NalI8254xSetLsiPhyLoopback(NAL_ADAPTER_HANDLE adapter, u32 speed) {
  LoopPhy(adapter, speed);
  NalDelayMilliseconds(500);
  return true;
}

// Writes one of the registers behind the window of the M88 and its kin.
void WriteHiddenRegister(NAL_ADAPTER_HANDLE adapter, u16 number, u16 value) {
  WritePhy(adapter, {{m88::PAGE_SELECT, number}, {m88::PAGE_DATA, value}});
}

bool _NalI8254xSetAthPhyLoopback(NAL_ADAPTER_HANDLE adapter, u32 speed) {
  if (speed != 10 && speed != 100) WritePhy(adapter, m88::EXTENDED_CONTROL, 0x002C);
  LoopPhy(adapter, speed);
  WriteHiddenRegister(adapter, 0x29, 0);
  WriteHiddenRegister(adapter, 0x11, 0);
  WriteHiddenRegister(adapter, 0x0B, 0);
  WriteHiddenRegister(adapter, 0x03, 0x03FF);
  NalDelayMilliseconds(250);
  Force82578Link(adapter);
  return true;
}

bool _NalI8254xSetIgpPhyLoopback(NAL_ADAPTER_HANDLE adapter, u32 speed) {
  Hw(adapter)->mac.autoneg = false;
  if (IsSpeed(speed)) {
    LoopPhy(adapter, speed);
    if (speed == 10) SetPhyBits(adapter, igp::PORT_CONFIG, igp::kSetForSlowLoopback);
    if (speed == 1000) NalDelayMilliseconds(250);
    const u32 control = ForceMac(adapter, speed, IsChipsetLan(adapter->MacType) ? ctrl::kSetLinkUp : 0);
    NalWriteMacRegister32(adapter, reg::CTRL, control | InPlaceOfOpticalSignal(adapter));
  }
  NalDelayMicroseconds(500);
  return IsSpeed(speed);
}

bool _NalI8254xSetNinevehPhyLoopback(NAL_ADAPTER_HANDLE adapter, u32 speed) {
  if (speed == 100 || speed == 1000) LoopPhy(adapter, speed);
  const bool looped = _NalI8254xSetIgpPhyLoopback(adapter, speed);

  // The wait only lets the link settle, so running out of time is no failure.
  const u32 settled =
      status::kFullDuplex | status::kLinkUp | BySpeed<u32>(speed, 0, status::kSpeed100, Bit(31));
  NalPoll(500, Milliseconds{10}, [&] { return (_NalReadMacReg(adapter, reg::STATUS) & settled) == settled; });
  return looped;
}

bool _NalI8254xSetBoazmanPhyLoopback(NAL_ADAPTER_HANDLE adapter, u32 speed) {
  constexpr PhyWrite kChipsetBits[] = {
      {Paged(769, 16), 0x000C}, {Paged(776, 16), 0x0040}, {Paged(769, 16), 0x0040}, {Paged(769, 20), 0x0400}};
  const bool discrete = adapter->MacType == NAL_MAC_82574;
  if (discrete) NalSetMacRegisterBits(adapter, reg::CTRL, ctrl::kInvertLossOfSignal);
  const u16 clock = IsSpeed(speed) ? BySpeed<u16>(speed, 4, 5, 6) : 4;
  ChangePhy(adapter, gg82563::MAC_CONTROL, gg82563::kTransmitClockMask, clock);
  SetPhyBits(adapter, mii::CONTROL, mii::kReset);
  NalDelayMilliseconds(1);
  if (!discrete) {
    for (const PhyWrite& bits : kChipsetBits) SetPhyBits(adapter, bits.offset, bits.value);
  }
  return _NalI8254xSetIgpPhyLoopback(adapter, speed);
}

constexpr u16 kLastReceiverRegister = 0x1A;

// Keeps what comes from the cable out of the loop.
void _NalI8254xDisableM88PhyReceiver(NAL_ADAPTER_HANDLE adapter) {
  WriteHiddenRegister(adapter, 0x1F, 0x8FFC);
  WriteHiddenRegister(adapter, kLastReceiverRegister, 0x8FF0);
}

void LoopM88BelowGigabit(NAL_ADAPTER_HANDLE adapter, u32 speed) {
  ResetPhyAt(adapter, 10);
  WritePhy(adapter, m88::EXTENDED_CONTROL, speed == 10 ? 0x0C04 : 0x0C14);
  ResetPhyAt(adapter, speed, speed == 100 ? mii::kLoopback : 0);
  LoopPhy(adapter, speed);
  ForceMac(adapter, speed, kPretendLink);
}

void LoopM88AtGigabit(NAL_ADAPTER_HANDLE adapter) {
  LoopPhy(adapter, 1000);
  if (NalGetMediaType(adapter) == NAL_MEDIA_SERDES) {
    ForceMac(adapter, 1000, 0);
    NalDelayMilliseconds(100);
  }
  const bool m88Copper = IsCopper(adapter) && Hw(adapter)->phy.type == e1000_phy_m88;
  ForceMac(adapter, 1000, m88Copper ? ctrl::kInvertLossOfSignal : InPlaceOfOpticalSignal(adapter));
}

bool _NalI8254xSetIntegratedM88PhyLoopback(NAL_ADAPTER_HANDLE adapter, u32 speed) {
  Hw(adapter)->mac.autoneg = false;
  if (IsSpeed(speed)) {
    // Automatic crossover goes off, and then negotiation; each takes a reset.
    WritePhy(adapter, m88::SPECIFIC_CONTROL, 0x0808);
    ResetPhyAt(adapter, 1000, mii::kAutoneg);
    ResetPhyAt(adapter, 1000);
    if (speed == 1000) {
      LoopM88AtGigabit(adapter);
    } else {
      LoopM88BelowGigabit(adapter, speed);
    }
  }
  ReadPhy(adapter, mii::CONTROL);
  _NalI8254xDisableM88PhyReceiver(adapter);
  NalDelayMicroseconds(500);
  ReadPhy(adapter, m88::SPECIFIC_CONTROL);
  ReadPhy(adapter, m88::EXTENDED_CONTROL);
  return IsSpeed(speed);
}

// The 82543's PHY forgets these two settings at every reset.
void _NalI8254xResetPaxsonClkAndCrs(NAL_ADAPTER_HANDLE adapter) {
  SetPhyBits(adapter, m88::EXTENDED_CONTROL, m88::kTransmitClock25MHz);
  SetPhyBits(adapter, m88::SPECIFIC_CONTROL, m88::kCarrierOnTransmit);
}

bool _NalI8254xSetNonIntegratedPhyLoopback(NAL_ADAPTER_HANDLE adapter) {
  NalSetMacRegisterBits(adapter, reg::CTRL, ForcedMac(1000) | ctrl::kInvertLossOfSignal);
  ChangePhy(adapter, m88::SPECIFIC_CONTROL, m88::kCrossoverMask, m88::kCrossoverMdi);
  e1000_phy_commit(Hw(adapter));
  _NalI8254xResetPaxsonClkAndCrs(adapter);
  ResetPhyAt(adapter, 10);
  NalDelayMicroseconds(500);
  _NalI8254xResetPaxsonClkAndCrs(adapter);
  _NalI8254xDisableM88PhyReceiver(adapter);
  SetPhyBits(adapter, mii::CONTROL, mii::kLoopback);
  _NalI8254xResetPaxsonClkAndCrs(adapter);
  return ReadPhy(adapter, mii::CONTROL) == PhyControl(10, mii::kLoopback) &&
         ReadPhy(adapter, m88::EXTENDED_CONTROL) == m88::kTransmitClock25MHz &&
         ReadPhy(adapter, m88::PAGE_SELECT) == kLastReceiverRegister;
}

bool Loop82543Phy(NAL_ADAPTER_HANDLE adapter) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    if (_NalI8254xSetNonIntegratedPhyLoopback(adapter)) return true;
  }
  return false;
}

// A 10/100 PHY: asked for gigabit, it gives what it has.
bool _NalI8254xSetIfePhyLoopback(NAL_ADAPTER_HANDLE adapter, u32 speed) {
  Hw(adapter)->mac.autoneg = false;
  if (IsSpeed(speed)) {
    const u32 reachable = speed == 10 ? 10 : 100;
    LoopPhy(adapter, reachable);
    ForceMac(adapter, reachable, ctrl::kSetLinkUp);
  }
  NalDelayMicroseconds(500);
  return IsSpeed(speed);
}

void OpenKumeranLinkToPhy(NAL_ADAPTER_HANDLE adapter, u32 speed) {
  constexpr RegisterPath kKumeran{e1000_read_kmrn_reg, e1000_write_kmrn_reg};
  e1000_hw* hw = Hw(adapter);
  e1000_write_kmrn_reg(hw, kmrn::OPERATING_MODE, BySpeed<u16>(speed, 0x2190, 0x2390, 0x2590));
  ChangeBits(hw, kKumeran, kmrn::INBAND_CONTROL, Bit(1), 0);
  ChangeBits(hw, kKumeran, kmrn::DIAGNOSTIC, kmrn::kNearEndLoopback, 0);
  if (speed < 1000) SetPhyBits(adapter, igp::PORT_CONFIG, igp::kSetForSlowLoopback);
}

bool _NalI8254xSetNahumLoopback(NAL_ADAPTER_HANDLE adapter, u32 speed) {
  const e1000_phy_type phy = Hw(adapter)->phy.type;
  bool looped = false;
  if (phy == e1000_phy_igp_3 || phy == e1000_phy_bm) {
    OpenKumeranLinkToPhy(adapter, speed);
    looped = _NalI8254xSetNinevehPhyLoopback(adapter, speed);
  } else if (phy == e1000_phy_ife) {
    looped = _NalI8254xSetIfePhyLoopback(adapter, speed);
  }
  if (!looped) return false;
  NalModifyMacRegister32(adapter, reg::CTRL_EXT, ctrl_ext::kDmaClockGating, ctrl_ext::kSpeedBypass);
  return true;
}

bool LoopChipsetPhy(NAL_ADAPTER_HANDLE adapter, u32 speed) {
  switch (Hw(adapter)->phy.type) {
    case e1000_phy_bm:
      return _NalI8254xSetBoazmanPhyLoopback(adapter, speed);
    case e1000_phy_82577:
    case e1000_phy_82580:
      return _NalI8254xSetLsiPhyLoopback(adapter, speed);
    case e1000_phy_82578:
      return _NalI8254xSetAthPhyLoopback(adapter, speed);
    default:
      return _NalI8254xSetNahumLoopback(adapter, speed);
  }
}

bool RunRoutine(NAL_ADAPTER_HANDLE adapter, u32 speed) {
  if (IsChipsetLan(adapter->MacType)) return LoopChipsetPhy(adapter, speed);
  const e1000_phy_type phy = Hw(adapter)->phy.type;
  switch (adapter->MacType) {
    case NAL_MAC_82543:
      return IsCopper(adapter) && Loop82543Phy(adapter);
    case NAL_MAC_82544:
      return IsCopper(adapter) && _NalI8254xSetIntegratedM88PhyLoopback(adapter, speed);
    case NAL_MAC_82540:
    case NAL_MAC_82545:
    case NAL_MAC_82573:
      return _NalI8254xSetIntegratedM88PhyLoopback(adapter, speed);
    case NAL_MAC_82541:
    case NAL_MAC_82547:
    case NAL_MAC_82571:
      return _NalI8254xSetIgpPhyLoopback(adapter, speed);
    case NAL_MAC_82574:
      return _NalI8254xSetBoazmanPhyLoopback(adapter, speed);
    case NAL_MAC_80003ES2LAN:
      return phy == e1000_phy_igp_3 ? _NalI8254xSetIgpPhyLoopback(adapter, speed)
                                    : _NalI8254xSetGilgalPhyLoopback(adapter, speed);
    case NAL_MAC_82575:
    case NAL_MAC_82576:
      return _NalI8254xSetNinevehPhyLoopback(adapter, speed);
    default:
      return phy == e1000_phy_m88 ? _NalI8254xSetIntegratedM88PhyLoopback(adapter, speed)
                                  : _NalI8254xSetIgpPhyLoopback(adapter, speed);
  }
}

}  // namespace

bool _NalI8254xSetPhyLoopback(NAL_ADAPTER_HANDLE adapter, u32 speed) {
  const bool wasStopped = std::exchange(adapter->AdapterStopped, false);
  const bool looped = RunRoutine(adapter, speed);
  adapter->AdapterStopped = wasStopped;
  if (looped) Family(adapter).LoopbackMode = NAL_LOOPBACK_MODE_PHY;
  return looped;
}
