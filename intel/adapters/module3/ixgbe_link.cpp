// PHY registers, and setting up and watching the link.
#include "intel/adapters/module3/ixgbe_link.h"

#include "intel/adapters/module3/ixgbe_i.h"

using namespace ixgbe;

namespace {

// The speeds that `settings` ask for; nothing when the port lacks one of them.
std::optional<u32> RequestedSpeeds(NAL_ADAPTER_HANDLE adapter, const NAL_LINK_SETTINGS& settings) {
  const u32 speeds =
      settings.AutoNegEnabled ? settings.AutoNegAdvertisedSpeedDuplex : settings.ForcedSpeedDuplex;
  u32 capable = 0;
  NalGetLinkCapabilities(adapter, &capable);
  if ((speeds & capable) != speeds) return std::nullopt;
  return speeds;
}

// What fails here shows in the link state, which is what callers look at.
NAL_STATUS ApplyLinkSettings(NAL_ADAPTER_HANDLE adapter) {
  const NAL_LINK_SETTINGS& settings = adapter->LinkSettings;
  if (settings.LoopbackMode != NAL_LOOPBACK_MODE_NONE) {
    _NalIxgbeSetLoopbackMode(adapter, &settings);
    if (adapter->MacType == NAL_MAC_82599 && settings.LoopbackMode == NAL_LOOPBACK_MODE_TRANSCEIVER) {
      SetBits(Hw(adapter), reg::AUTOC, autoc::kRestart);
    }
    return NAL_SUCCESS;
  }
  const std::optional<u32> speeds = RequestedSpeeds(adapter, settings);
  if (!speeds) return NAL_INVALID_PARAMETER;
  _NalIxgbeSetLoopbackMode(adapter, &settings);
  ixgbe_setup_link(Hw(adapter), *speeds, settings.AutoNegEnabled, false);
  return NAL_SUCCESS;
}

bool CheckLink(ixgbe_hw* hw, u32* speed) {
  bool up = false;
  return ixgbe_check_link(hw, speed, &up, false) == kSuccess && up;
}

}  // namespace

NAL_STATUS _NalIxgbeReadPhyRegister16(NAL_ADAPTER_HANDLE adapter, u32 reg, u16* value) {
  return _NalIxgbeReadPhyRegister16Ex(adapter, mmd::kPma, reg, value);
}

NAL_STATUS _NalIxgbeWritePhyRegister16(NAL_ADAPTER_HANDLE adapter, u32 reg, u16 value) {
  return _NalIxgbeWritePhyRegister16Ex(adapter, mmd::kPma, reg, value);
}

NAL_STATUS _NalIxgbeReadPhyRegister16Ex(NAL_ADAPTER_HANDLE adapter, u32 page, u32 reg, u16* value) {
  return ixgbe_read_phy_reg(Hw(adapter), reg, page, value) == kSuccess ? NAL_SUCCESS : HardwareFailure();
}

NAL_STATUS _NalIxgbeWritePhyRegister16Ex(NAL_ADAPTER_HANDLE adapter, u32 page, u32 reg, u16 value) {
  return ixgbe_write_phy_reg(Hw(adapter), reg, page, value) == kSuccess ? NAL_SUCCESS : HardwareFailure();
}

NAL_STATUS _NalIxgbeGetPhyId(NAL_ADAPTER_HANDLE adapter, u32* id) {
  ixgbe_hw* hw = Hw(adapter);
  if (hw->phy.id == 0) ixgbe_identify_phy(hw);  // Without a PHY the id stays 0.
  *id = hw->phy.id;
  return NAL_SUCCESS;
}

NAL_STATUS _NalIxgbeReadAnalogReg8(NAL_ADAPTER_HANDLE adapter, u32 reg, u8* value) {
  if (!_NalIsHandleValidFunc(adapter) || value == nullptr) return NAL_INVALID_PARAMETER;
  return ixgbe_read_analog_reg8(Hw(adapter), reg, value);
}

NAL_STATUS _NalIxgbeWriteAnalogReg8(NAL_ADAPTER_HANDLE adapter, u32 reg, u8 value) {
  if (!_NalIsHandleValidFunc(adapter)) return NAL_INVALID_PARAMETER;
  return ixgbe_write_analog_reg8(Hw(adapter), reg, value);
}

NAL_STATUS _NalIxgbeReadAdapterMacAddress(NAL_ADAPTER_HANDLE adapter, u8* address) {
  return ixgbe_get_mac_addr(Hw(adapter), address);
}

NAL_STATUS _NalIxgbeDetectPhy(NAL_ADAPTER_HANDLE adapter) {
  ixgbe_hw* hw = Hw(adapter);
  ixgbe_identify_phy(hw);
  return hw->phy.ops.init ? hw->phy.ops.init(hw) : kSuccess;
}

u32 _NalIxgbeGetMediaType(NAL_ADAPTER_HANDLE adapter) {
  switch (ixgbe_get_media_type(Hw(adapter))) {
    case Media::kCopper:
      return NAL_MEDIA_COPPER;
    case Media::kFibre:
    case Media::kCx4:
      return NAL_MEDIA_FIBER;
    case Media::kBackplane:
      return NAL_MEDIA_SERDES;
    default:
      return NAL_MEDIA_UNKNOWN;
  }
}

void _NalIxgbeSetupDefaultLinkSettings(NAL_ADAPTER_HANDLE adapter, NAL_LINK_SETTINGS* settings) {
  u32 speeds = 0;
  ixgbe_get_link_capabilities(Hw(adapter), &speeds, &settings->AutoNegEnabled);  // A failure leaves none.
  settings->RecordSize = sizeof *settings;
  settings->AutoNegAdvertisedFlowControl = 0;
  settings->LoopbackMode = NAL_LOOPBACK_MODE_NONE;
  settings->AutoNegAdvertisedSpeedDuplex = settings->AutoNegEnabled ? speeds : NAL_SPEED_ALL;
  settings->ForcedSpeedDuplex = settings->AutoNegEnabled ? NAL_SPEED_NOT_FORCED : speeds;
}

NAL_STATUS _NalIxgbeResetLink(NAL_ADAPTER_HANDLE adapter, NAL_LINK_SETTINGS* settings,
                              NAL_LINK_STATE* state) {
  if (settings != nullptr) adapter->LinkSettings = *settings;
  const NAL_STATUS result = ApplyLinkSettings(adapter);
  if (state != nullptr) NalGetLinkState(adapter, state);
  if (Is82598(adapter)) NalDelayMilliseconds(150);
  return result;
}

NAL_STATUS _NalIxgbeGetLinkState(NAL_ADAPTER_HANDLE adapter, NAL_LINK_STATE* state) {
  ixgbe_hw* hw = Hw(adapter);
  _NalIxgbeGetLoopbackMode(adapter, &state->LoopbackMode);
  _NalIxgbeDetectPhy(adapter);
  u32 speed = 0;
  bool up = CheckLink(hw, &speed);
  // A two-speed module finds a new partner only when software tries the speeds again.
  if (!up && hw->phy.multispeed_fiber) {
    NalResetLink(adapter, nullptr, nullptr);
    up = CheckLink(hw, &speed);
  }
  state->RecordSize = sizeof *state;
  state->LinkEstablished = up;
  state->MediaPresent = up;
  // A speed that the record has no code for leaves the one before.
  const bool known = speed == kSpeed10G || speed == kSpeed1G || speed == kSpeed100M;
  if (!up) {
    state->LinkSpeedDuplex = 0;
  } else if (known) {
    state->LinkSpeedDuplex = speed;
  }
  state->LinkFlowControl = adapter->LinkSettings.AutoNegAdvertisedFlowControl;
  state->MediaType = _NalIxgbeGetMediaType(adapter);
  return NAL_SUCCESS;
}

NAL_STATUS _NalIxgbeGetLinkCapabilities(NAL_ADAPTER_HANDLE adapter, u32* speeds) {
  _NalIxgbeDetectPhy(adapter);
  u32 capable = 0;
  bool autoneg = false;
  ixgbe_get_link_capabilities(Hw(adapter), &capable, &autoneg);  // A failure leaves none.
  *speeds = capable & kAllSpeeds;
  return NAL_SUCCESS;
}

bool _NalIxgbeHasLinkChanged(NAL_ADAPTER_HANDLE adapter) {
  constexpr u32 kLinkStatusChange = Bit(20);
  constexpr u32 kPin0 = Bit(0);
  ixgbe_hw* hw = Hw(adapter);
  if (AnySet(hw, reg::EICR, kLinkStatusChange)) return true;
  return hw->phy.multispeed_fiber && !AnySet(hw, reg::kPins, kPin0) && !AnySet(hw, reg::LINKS, links::kUp);
}
