// Link settings and link state of a gigabit adapter.
#include "intel/adapters/module0/i8254x_link.h"

#include "intel/adapters/module0/i8254x_i.h"
#include "intel/adapters/module0/i8254x_loopback.h"
#include "intel/adapters/module0/i8254x_registers.h"
#include "intel/shared/e1000/ich8lan.h"

using namespace e1000;
using namespace i8254x;

namespace {

constexpr u32 kSpeedUnknown = 0xFFFF;
constexpr u32 kCopperSpeeds =
    NAL_SPEED_10_HALF | NAL_SPEED_10_FULL | NAL_SPEED_100_HALF | NAL_SPEED_100_FULL | NAL_SPEED_1000_FULL;

constexpr struct {
  u16 megabits;
  u16 duplex;
  u32 code;
} kSpeedCodes[] = {
    {10, kHalfDuplex, NAL_SPEED_10_HALF},     {10, kFullDuplex, NAL_SPEED_10_FULL},
    {100, kHalfDuplex, NAL_SPEED_100_HALF},   {100, kFullDuplex, NAL_SPEED_100_FULL},
    {1000, kHalfDuplex, NAL_SPEED_1000_HALF}, {1000, kFullDuplex, NAL_SPEED_1000_FULL},
};

void _NalI8254xSetForcedSpeedDuplexSettings(const NAL_LINK_SETTINGS* settings, e1000_hw* hw) {
  hw->mac.forced_speed_duplex = static_cast<u8>(settings->ForcedSpeedDuplex);
}

bool SetUpOrdinaryLink(NAL_ADAPTER_HANDLE adapter) {
  const s32 error = e1000_setup_link(Hw(adapter));
  if (adapter->MacType == NAL_MAC_PCH) e1000_configure_k1_ich8lan(Hw(adapter), false);
  return error == E1000_SUCCESS;
}

// Failures are dropped: the state that is read next shows what came of it.
void FollowLinkChange(NAL_ADAPTER_HANDLE adapter) {
  e1000_hw* hw = Hw(adapter);
  hw->mac.get_link_status = NalHasLinkChanged(adapter) == 1;
  if (!hw->mac.get_link_status || !(adapter->InitFlags & NAL_INIT_FULL)) return;
  e1000_check_for_link(hw);
  if (adapter->MacType != NAL_MAC_PCH) return;
  if (hw->phy.type == e1000_phy_82578) hw->phy.ops.write_phy_reg_locked(hw, hv::K1_CONTROL, hv::kK1WithLink);
  e1000_configure_k1_ich8lan(hw, false);
}

u32 ReadCopperSpeed(NAL_ADAPTER_HANDLE adapter, bool inLoopback) {
  e1000_hw* hw = Hw(adapter);
  // The ICH8's workaround resets the PHY, which would end the loopback.
  const bool pauseWorkaround =
      inLoopback && adapter->MacType == NAL_MAC_ICH8 && e1000_get_kmrn_lock_loss_workaround_ich8lan(hw);
  if (pauseWorkaround) e1000_set_kmrn_lock_loss_workaround_ich8lan(hw, false);
  u16 megabits = 0;
  u16 duplex = 0;
  e1000_get_speed_and_duplex(hw, &megabits, &duplex);  // A failure matches no row.
  if (pauseWorkaround) e1000_set_kmrn_lock_loss_workaround_ich8lan(hw, true);

  for (const auto& row : kSpeedCodes) {
    if (row.megabits == megabits && row.duplex == duplex) return row.code;
  }
  return kSpeedUnknown;
}

u32 ReadChipsetLoopback(NAL_ADAPTER_HANDLE adapter) {
  if (Hw(adapter)->phy.type == e1000_phy_ife) return NAL_LOOPBACK_MODE_NONE;
  u16 diagnostic = 0;
  e1000_read_kmrn_reg(Hw(adapter), kmrn::DIAGNOSTIC, &diagnostic);  // A failure shows no loopback.
  if (diagnostic & kmrn::kNearEndLoopback) return NAL_LOOPBACK_MODE_MAC;
  return diagnostic & kmrn::kPhyLoopback ? NAL_LOOPBACK_MODE_PHY : NAL_LOOPBACK_MODE_NONE;
}

u32 ReadLoopback(NAL_ADAPTER_HANDLE adapter, u32 mediaType) {
  const u32 mode = _NalReadMacReg(adapter, reg::RCTL) & rctl::kLoopbackMask;
  if (mode == rctl::kLoopbackMac) return NAL_LOOPBACK_MODE_MAC;
  if (mode == rctl::kLoopbackTransceiver) return NAL_LOOPBACK_MODE_TRANSCEIVER;
  if (mediaType != NAL_MEDIA_COPPER && adapter->MacType <= NAL_MAC_82540) return NAL_LOOPBACK_MODE_NONE;
  return ReadPhy(adapter, mii::CONTROL) & mii::kLoopback ? NAL_LOOPBACK_MODE_PHY : NAL_LOOPBACK_MODE_NONE;
}

}  // namespace

void _NalI8254xSetDefaultLinkSettings(NAL_ADAPTER_HANDLE adapter, NAL_LINK_SETTINGS* settings) {
  const bool copper = IsCopper(adapter);
  *settings = {.AutoNegEnabled = true,
               .AutoNegAdvertisedSpeedDuplex = copper ? kCopperSpeeds : NAL_SPEED_1000_FULL,
               .ForcedSpeedDuplex = copper ? NAL_SPEED_NOT_FORCED : NAL_SPEED_1000_FULL,
               .LoopbackMode = NAL_LOOPBACK_MODE_UNCHANGED};
}

void _NalI8254xMapLinkSettingsToShared(const NAL_LINK_SETTINGS* settings, e1000_hw* hw) {
  hw->mac.autoneg = settings->AutoNegEnabled;
  hw->fc.current_mode = static_cast<e1000_fc_mode>(settings->AutoNegAdvertisedFlowControl);
  hw->phy.autoneg_advertised = static_cast<u16>(settings->AutoNegAdvertisedSpeedDuplex);
  hw->phy.autoneg_wait_to_complete = settings->AutoNegWaitToComplete;
  _NalI8254xSetForcedSpeedDuplexSettings(settings, hw);
}

NAL_STATUS NalI8254xResetLink(NAL_ADAPTER_HANDLE adapter, NAL_LINK_SETTINGS* settings,
                              NAL_LINK_STATE* state) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  NAL_LINK_SETTINGS kept = adapter->LinkSettings;
  if (settings) {
    _NalI8254xMapLinkSettingsToShared(settings, Hw(adapter));
    adapter->LinkSettings = *settings;
  } else {
    settings = &kept;
  }

  bool setUp = false;
  if (settings->LoopbackMode == NAL_LOOPBACK_MODE_NONE ||
      settings->LoopbackMode == NAL_LOOPBACK_MODE_UNCHANGED) {
    if (settings->LoopbackMode == NAL_LOOPBACK_MODE_NONE) _NalI8254xSetLoopbackMode(adapter, settings);
    settings->LoopbackMode = NAL_LOOPBACK_MODE_NONE;
    setUp = SetUpOrdinaryLink(adapter);
  } else {
    setUp = _NalI8254xSetLoopbackMode(adapter, settings);
  }

  NAL_LINK_STATE scratch;
  if (!state) state = &scratch;
  NalI8254xGetLinkState(adapter, state);
  if (!state->LinkEstablished) return NoLink();
  return setUp ? NAL_SUCCESS : HardwareFailure();
}

NAL_STATUS NalI8254xGetLinkState(NAL_ADAPTER_HANDLE adapter, NAL_LINK_STATE* state) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  if (!state) return NAL_INVALID_PARAMETER;
  e1000_hw* hw = Hw(adapter);
  FollowLinkChange(adapter);
  state->LoopbackMode = _NalI8254xGetLoopbackMode(adapter, state->MediaType);

  if (hw->phy.media_type == e1000_media_copper) {
    const bool inLoopback = state->LoopbackMode != NAL_LOOPBACK_MODE_NONE;
    state->LinkEstablished = PhyHasLink(adapter);
    state->LinkSpeedDuplex =
        state->LinkEstablished || inLoopback ? ReadCopperSpeed(adapter, inLoopback) : kSpeedUnknown;
  } else if (hw->phy.media_type == e1000_media_serdes) {
    hw->mac.serdes_has_link = false;
    e1000_check_for_link(hw);  // A failure leaves the link down.
    state->LinkEstablished = hw->mac.serdes_has_link;
    state->LinkSpeedDuplex = NAL_SPEED_1000_FULL;
  } else {
    state->LinkEstablished = _NalReadMacReg(adapter, reg::STATUS) & status::kLinkUp;
    state->LinkSpeedDuplex = state->LinkEstablished ? NAL_SPEED_1000_FULL : kSpeedUnknown;
  }
  state->MediaPresent = state->LinkEstablished;
  state->LinkFlowControl = hw->fc.current_mode;
  state->MediaType = NalGetMediaType(adapter);
  return NAL_SUCCESS;
}

NAL_STATUS NalI8254xGetLinkSettings(NAL_ADAPTER_HANDLE adapter, NAL_LINK_SETTINGS* settings) {
  if (!settings) return NAL_INVALID_PARAMETER;
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  *settings = adapter->LinkSettings;
  return NAL_SUCCESS;
}

u32 _NalI8254xGetLoopbackMode(NAL_ADAPTER_HANDLE adapter, u32 mediaType) {
  const u32 mode =
      IsChipsetLan(adapter->MacType) ? ReadChipsetLoopback(adapter) : ReadLoopback(adapter, mediaType);
  return mode != NAL_LOOPBACK_MODE_NONE ? mode : Family(adapter).LoopbackMode;
}

NAL_STATUS _NalI8254xGetLinkCapabilities(NAL_ADAPTER_HANDLE adapter, u32* capabilities) {
  const e1000_hw* hw = Hw(adapter);
  if (adapter->MacType >= NAL_MAC_82580 && hw->dev_spec._82575.sgmii_active) {
    *capabilities = NAL_SPEED_100_HALF | NAL_SPEED_100_FULL | NAL_SPEED_1000_FULL;
  } else {
    *capabilities = IsCopper(adapter) ? kCopperSpeeds : NAL_SPEED_1000_FULL;
  }
  if (hw->phy.type == e1000_phy_ife) *capabilities &= ~NAL_SPEED_1000_FULL;
  return NAL_SUCCESS;
}

bool NalI8254xHasLinkChanged(NAL_ADAPTER_HANDLE adapter) {
  return _NalIsHandleValidFunc(adapter) && (_NalReadMacReg(adapter, reg::ICR) & cause::kLinkChange);
}

u32 _NalI8254xGetMediaType(NAL_ADAPTER_HANDLE adapter) {
  switch (Hw(adapter)->phy.media_type) {
    case e1000_media_copper:
      return NAL_MEDIA_COPPER;
    case e1000_media_fiber:
      return NAL_MEDIA_FIBER;
    case e1000_media_serdes:
      return NAL_MEDIA_SERDES;
    default:
      return NAL_MEDIA_UNKNOWN;
  }
}
