// The choice of a loopback mode, and the two modes that need no PHY: MAC and transceiver.
#include "intel/adapters/module0/i8254x_loopback.h"

#include "intel/adapters/module0/i8254x_i.h"
#include "intel/adapters/module0/i8254x_registers.h"

using namespace e1000;
using namespace i8254x;

namespace {

void ClearLoopback(NAL_ADAPTER_HANDLE adapter) {
  Family(adapter).LoopbackMode = NAL_LOOPBACK_MODE_NONE;
  NalClearMacRegisterBits(adapter, reg::RCTL, rctl::kLoopbackMask);
  if (IsCopper(adapter)) {
    const u16 control = ReadPhy(adapter, mii::CONTROL);
    if (control & mii::kLoopback) {
      WritePhy(adapter, mii::CONTROL, control & ~mii::kLoopback);
      e1000_phy_hw_reset(Hw(adapter));
    }
  } else if (adapter->MacType == NAL_MAC_82571 || Is82575Family(adapter->MacType)) {
    NalWriteMacRegister32(adapter, reg::SCTL, sctl::kLoopbackOff);
  } else if (adapter->MacType == NAL_MAC_80003ES2LAN) {
    NalWriteMacRegister32(adapter, reg::CTRL_EXT, adapter->SavedCtrlExt);
  }
}

// A chipset controller turns its frames round at the near end of the link to its PHY. The values
// without a name are undocumented.
void LoopKumeranLink(e1000_hw* hw) {
  e1000_write_kmrn_reg(hw, kmrn::INBAND_CONTROL, 0x05CC);
  e1000_write_kmrn_reg(hw, kmrn::DIAGNOSTIC, kmrn::kNearEndLoopback);
  if (hw->mac.fpga_platform) e1000_write_kmrn_reg(hw, kmrn::OPERATING_MODE, 0x2110);
  e1000_write_kmrn_reg(hw, kmrn::OPERATING_MODE, hw->mac.fpga_platform ? 0x2190 : 0x2590);
  NalDelayMilliseconds(500);
}

bool _NalI8254xSetMacLoopback(NAL_ADAPTER_HANDLE adapter) {
  const bool chipset = IsChipsetLan(adapter->MacType);
  const bool copper = IsCopper(adapter);
  const bool es2lanSerdes = !copper && adapter->MacType == NAL_MAC_80003ES2LAN;
  if (chipset) LoopKumeranLink(Hw(adapter));

  u32 control = _NalReadMacReg(adapter, reg::CTRL);
  if (es2lanSerdes) NalClearMacRegisterBits(adapter, reg::CTRL_EXT, ctrl_ext::kLinkModeMask);
  if (copper && !PhyHasLink(adapter) && !chipset) control |= ctrl::kInvertLossOfSignal;
  if (!chipset) control &= ~ctrl::kSpeedMask;
  control |= ForcedMac(Hw(adapter)->phy.type == e1000_phy_ife ? 100 : 1000) | ctrl::kSetLinkUp;
  NalWriteMacRegister32(adapter, reg::CTRL, control);

  if (!chipset) NalSetMacRegisterBits(adapter, reg::RCTL, rctl::kLoopbackMac);
  if (es2lanSerdes) {
    NalWriteMacRegister32(adapter, reg::KMRNCTRLSTA,
                          InField(kmrn::OPERATING_MODE, kmrnctrlsta::kOffsetMask) | 0x0582);
  }
  Family(adapter).LoopbackMode = NAL_LOOPBACK_MODE_MAC;
  return true;
}

constexpr u32 kFlowControl = ctrl::kReceiveFlowControl | ctrl::kTransmitFlowControl;
constexpr u32 kForcedPcs = pcs_lctl::kForcedLinkUp | pcs_lctl::kSpeed1000 | pcs_lctl::kFullDuplex |
                           pcs_lctl::kForceSpeed | pcs_lctl::kForceLink;

void LoopSerdesAndSettle(NAL_ADAPTER_HANDLE adapter) {
  NalWriteMacRegister32(adapter, reg::SCTL, sctl::kLoopbackOn);
  NalDelayMilliseconds(10);
}

void ForcePcsUnlessSynchronised(NAL_ADAPTER_HANDLE adapter, u32 alsoClear) {
  if (_NalReadMacReg(adapter, reg::PCS_LSTAT) & pcs_lstat::kSynchronised) return;
  NalModifyMacRegister32(adapter, reg::PCS_LCTL, alsoClear, kForcedPcs);
  NalSetMacRegisterBits(adapter, reg::CTRL, ctrl::kInvertLossOfSignal);
}

void Loop82571Serdes(NAL_ADAPTER_HANDLE adapter) {
  NalSetMacRegisterBits(adapter, reg::CTRL, ctrl::kSetLinkUp);
  NalClearMacRegisterBits(adapter, reg::TXCW, txcw::kAutoneg);
  if (!(_NalReadMacReg(adapter, reg::STATUS) & status::kLinkUp)) {
    NalSetMacRegisterBits(adapter, reg::CTRL, ctrl::kInvertLossOfSignal);
  }
  LoopSerdesAndSettle(adapter);
}

void Loop82575Serdes(NAL_ADAPTER_HANDLE adapter) {
  NalClearMacRegisterBits(adapter, reg::CTRL, ctrl::kInvertLossOfSignal);
  ForcePcsUnlessSynchronised(adapter, 0);
  LoopSerdesAndSettle(adapter);
}

void Loop82576Serdes(NAL_ADAPTER_HANDLE adapter) {
  NalSetMacRegisterBits(adapter, reg::RCTL, rctl::kLoopbackTransceiver);
  NalWriteMacRegister32(adapter, reg::SCTL, sctl::kLoopbackOn);
  NalModifyMacRegister32(adapter, reg::CTRL, kFlowControl | ctrl::kLinkReset,
                         ctrl::kSetLinkUp | ctrl::kFullDuplex);
  NalClearMacRegisterBits(adapter, reg::CONNSW, Bit(2));
  NalModifyMacRegister32(adapter, reg::PCS_LCTL, pcs_lctl::kAutoneg, kForcedPcs);
}

void Loop82580Serdes(NAL_ADAPTER_HANDLE adapter) {
  NalModifyMacRegister32(adapter, reg::CTRL, kFlowControl | ctrl::kInvertLossOfSignal,
                         ctrl::kSetLinkUp | ctrl::kFullDuplex);
  NalSetMacRegisterBits(adapter, reg::RCTL, rctl::kLoopbackTransceiver);
  NalClearMacRegisterBits(adapter, reg::CONNSW, Bit(2));
  ForcePcsUnlessSynchronised(adapter, pcs_lctl::kAutoneg);
  LoopSerdesAndSettle(adapter);
}

bool _NalI8254xSetSerdesLoopback(NAL_ADAPTER_HANDLE adapter) {
  Family(adapter).LoopbackMode = NAL_LOOPBACK_MODE_TRANSCEIVER;
  switch (adapter->MacType) {
    case NAL_MAC_82571:
      Loop82571Serdes(adapter);
      break;
    case NAL_MAC_82575:
      Loop82575Serdes(adapter);
      break;
    case NAL_MAC_82576:
      Loop82576Serdes(adapter);
      break;
    case NAL_MAC_82580:
      Loop82580Serdes(adapter);
      break;
    default:
      NalSetMacRegisterBits(adapter, reg::RCTL, rctl::kLoopbackTransceiver);
  }
  return true;
}

// Replaces a mode that this controller lacks by the one that stands in for it.
void Substitute(NAL_ADAPTER_HANDLE adapter, NAL_LINK_SETTINGS* settings) {
  const e1000_hw* hw = Hw(adapter);
  if (settings->LoopbackMode == NAL_LOOPBACK_MODE_TRANSCEIVER && adapter->MacType >= NAL_MAC_82544 &&
      adapter->MacType <= NAL_MAC_82545) {
    settings->LoopbackMode = NAL_LOOPBACK_MODE_PHY;
  }
  if (settings->LoopbackMode == NAL_LOOPBACK_MODE_PHY && hw->mac.fpga_platform &&
      hw->device_id != device::kIch10FpgaB) {
    settings->AutoNegEnabled = false;
    settings->LoopbackMode = NAL_LOOPBACK_MODE_EXTERNAL;
    settings->ForcedSpeedDuplex =
        hw->device_id == device::k82580Fpga ? NAL_SPEED_100_FULL : NAL_SPEED_10_FULL;
  }
}

u32 PhyLoopbackSpeed(u32 forced) {
  return forced == NAL_SPEED_10_FULL ? 10 : forced == NAL_SPEED_100_FULL ? 100 : 1000;
}

}  // namespace

bool _NalI8254xSetLoopbackMode(NAL_ADAPTER_HANDLE adapter, NAL_LINK_SETTINGS* settings) {
  Substitute(adapter, settings);
  switch (settings->LoopbackMode) {
    case NAL_LOOPBACK_MODE_NONE:
      ClearLoopback(adapter);
      return true;
    case NAL_LOOPBACK_MODE_MAC:
      return _NalI8254xSetMacLoopback(adapter);
    case NAL_LOOPBACK_MODE_PHY:
      return _NalI8254xSetPhyLoopback(adapter, PhyLoopbackSpeed(settings->ForcedSpeedDuplex));
    case NAL_LOOPBACK_MODE_TRANSCEIVER:
      return !IsCopper(adapter) && _NalI8254xSetSerdesLoopback(adapter);
    case NAL_LOOPBACK_MODE_EXTERNAL:
      return _NalI8254xSetExternalLoopback(adapter, settings);
    default:
      Family(adapter).LoopbackMode = settings->LoopbackMode = NAL_LOOPBACK_MODE_NONE;
      return false;
  }
}

namespace i8254x {

u32 ForceMac(NAL_ADAPTER_HANDLE adapter, u32 speed, u32 flags) {
  const u32 control = (_NalReadMacReg(adapter, reg::CTRL) & ~ctrl::kSpeedMask) | ForcedMac(speed) | flags;
  NalWriteMacRegister32(adapter, reg::CTRL, control);
  return control;
}

void Force82578Link(NAL_ADAPTER_HANDLE adapter) {
  WritePhy(adapter, {{hv::MDIO_MODE, 0x21C0}, {hv::MUX_DATA_CONTROL, 0x0440}, {Paged(776, 18), 0x0101}});
  NalDelayMilliseconds(500);
}

}  // namespace i8254x
