// The link of an 8259x adapter: its settings, its state, MAC loopback and the PHY's registers.
#include "intel/adapters/module2/i8259x_i.h"

using namespace ixgb;

namespace {

constexpr u32 kPhyAddress = 0;

u32 _NalI8259xGetLoopbackMode(NAL_ADAPTER_HANDLE adapter) {
  const bool looped = _NalReadMacReg(adapter, reg::kDeviceControl0) & control0::kMacLoopback;
  return looped ? NAL_LOOPBACK_MODE_MAC : NAL_LOOPBACK_MODE_NONE;
}

void _NalI8259xMapSharedToLinkSettings(const ixgb_hw* hw, NAL_LINK_SETTINGS* settings) {
  settings->RecordSize = sizeof *settings;
  settings->AutoNegAdvertisedFlowControl = hw->FcType;
}

// False when the controller has no such loopback mode.
bool ApplyLinkSettings(NAL_ADAPTER_HANDLE adapter, const NAL_LINK_SETTINGS& settings) {
  ixgb_hw* hw = Hw(adapter);
  _NalI8259xMapLinkSettingsToShared(&settings, hw);
  adapter->LinkSettings = settings;
  switch (settings.LoopbackMode) {
    case NAL_LOOPBACK_MODE_NONE:
      return ixgb_set_loopback_mode(hw, ixgb_lbm_none) && ixgb_setup_fc(hw);
    case ixgb_lbm_invalid:
      return ixgb_setup_fc(hw);
    default:
      return ixgb_set_loopback_mode(hw, settings.LoopbackMode);
  }
}

}  // namespace

void _NalI8259xSetDefaultLinkSettings(NAL_LINK_SETTINGS* settings) {
  *settings = {.AutoNegEnabled = true,
               .AutoNegAdvertisedSpeedDuplex = NAL_SPEED_10G_FULL,
               .AutoNegAdvertisedFlowControl = ixgb_fc_none,
               .ForcedSpeedDuplex = NAL_SPEED_NOT_FORCED,
               .LoopbackMode = NAL_LOOPBACK_MODE_NONE};
}

void _NalI8259xMapLinkSettingsToShared(const NAL_LINK_SETTINGS* settings, ixgb_hw* hw) {
  hw->FcType = settings->AutoNegAdvertisedFlowControl;
}

NAL_STATUS NalI8259xResetLink(NAL_ADAPTER_HANDLE adapter, NAL_LINK_SETTINGS* settings,
                              NAL_LINK_STATE* state) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  const bool applied = settings == nullptr || ApplyLinkSettings(adapter, *settings);
  NAL_LINK_STATE local;
  if (state == nullptr) state = &local;
  NalI8259xGetLinkState(adapter, state);
  if (!state->LinkEstablished) return NoLink();
  return applied ? NAL_SUCCESS : NAL_INVALID_PARAMETER;
}

NAL_STATUS NalI8259xGetLinkState(NAL_ADAPTER_HANDLE adapter, NAL_LINK_STATE* state) {
  if (state == nullptr) return NAL_INVALID_PARAMETER;
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  ixgb_check_for_link(Hw(adapter));
  const bool up = _NalReadMacReg(adapter, reg::kDeviceStatus) & device_status::kLinkUp;
  state->LinkEstablished = state->MediaPresent = up;
  state->LinkSpeedDuplex = up ? NAL_SPEED_10G_FULL : NAL_SPEED_NOT_FORCED;
  state->LinkFlowControl = Hw(adapter)->FcType;
  state->MediaType = NAL_MEDIA_FIBER;
  state->LoopbackMode = _NalI8259xGetLoopbackMode(adapter);
  return NAL_SUCCESS;
}

NAL_STATUS NalI8259xGetLinkSettings(NAL_ADAPTER_HANDLE adapter, NAL_LINK_SETTINGS* settings) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  if (settings == nullptr) return NAL_INVALID_PARAMETER;
  _NalI8259xMapSharedToLinkSettings(Hw(adapter), settings);
  settings->LoopbackMode = _NalI8259xGetLoopbackMode(adapter);
  if (settings->LoopbackMode != adapter->LinkSettings.LoopbackMode ||
      settings->AutoNegAdvertisedFlowControl != adapter->LinkSettings.AutoNegAdvertisedFlowControl) {
    NalDebugPrint("NalI8259xGetLinkSettings: Current link settings do no match shared code.\n");
  }
  settings->AutoNegAdvertisedSpeedDuplex = NAL_SPEED_10G_FULL;
  settings->AutoNegEnabled = true;
  return NAL_SUCCESS;
}

bool NalI8259xHasLinkChanged(NAL_ADAPTER_HANDLE adapter) {
  return _NalReadMacReg(adapter, reg::kInterruptCause) & kLinkChangeCause;
}

NAL_STATUS _NalI8259xGetLinkCapabilities(NAL_ADAPTER_HANDLE, u32* speeds) {
  *speeds = NAL_SPEED_10G_FULL;
  return NAL_SUCCESS;
}

u32 _NalI8259xGetMediaType(NAL_ADAPTER_HANDLE) { return NAL_MEDIA_FIBER; }

NAL_STATUS NalI8259xGetPhyId(NAL_ADAPTER_HANDLE adapter, u32* id) {
  *id = Hw(adapter)->PhyId;
  return NAL_SUCCESS;
}

NAL_STATUS NalI8259xReadPhyRegister16(NAL_ADAPTER_HANDLE adapter, u32 number, u16* value) {
  if (!std::in_range<u16>(number) || value == nullptr) return NAL_INVALID_PARAMETER;
  *value = ixgb_read_phy_reg(Hw(adapter), number, kPhyAddress, Hw(adapter)->PhyDevice);
  return NAL_SUCCESS;
}

NAL_STATUS NalI8259xWritePhyRegister16(NAL_ADAPTER_HANDLE adapter, u32 number, u16 value) {
  if (!std::in_range<u16>(number)) return NAL_INVALID_PARAMETER;
  ixgb_write_phy_reg(Hw(adapter), number, kPhyAddress, Hw(adapter)->PhyDevice, value);
  return NAL_SUCCESS;
}
