// Setting up the link of a 10/100 adapter, its loopback modes, and reporting its state.
#include "intel/adapters/module1/i8255x_link.h"

#include "intel/adapters/module1/i8255x_txrx.h"

using namespace i8255x;

namespace {

constexpr u32 kUnknown = 0xFFFF;  // in any field of a link state
constexpr Milliseconds kLinkPoll{100};

struct ForcedMode {
  u32 speed;
  u16 control;
  const char* name;
};

// In the order of the PHY's speed codes.
constexpr ForcedMode kModes[] = {
    {NAL_SPEED_10_HALF, 0, "10_HALF"},
    {NAL_SPEED_10_FULL, phy::kFullDuplex, "10_FULL"},
    {NAL_SPEED_100_HALF, phy::kSpeed100, "100_HALF"},
    {NAL_SPEED_100_FULL, phy::kSpeed100 | phy::kFullDuplex, "100_FULL"},
};

// What each AutoNegAdvertisedFlowControl changes in the configure map.
constexpr struct {
  u8 clear, set;
} kFlowControls[] = {
    {config::kFlowControl1 | config::kFlowControl2, config::kFlowControl0},
    {0, config::kFlowControl0 | config::kFlowControl1},
    {config::kFlowControl0, 0},
    {config::kFlowControl0, config::kFlowControl1 | config::kFlowControl2},
};

void ModifyConfig(NAL_ADAPTER_HANDLE adapter, u32 byte, u8 clear, u8 set) {
  u8& value = Family(adapter).ConfigByteMap[byte];
  value = (value & ~clear) | set;
}

void ForceFullDuplex(NAL_ADAPTER_HANDLE adapter, bool full) {
  ModifyConfig(adapter, config::kDuplexAndFlow, config::kForceFullDuplex,
               full ? config::kForceFullDuplex : 0);
}

bool WaitForPhyStatus(NAL_ADAPTER_HANDLE adapter, u32 polls, u16 bit) {
  return NalPoll(polls, kLinkPoll, [&] { return CurrentPhyStatus(adapter) & bit; });
}

NAL_STATUS _NalI8255xWaitForLink(NAL_ADAPTER_HANDLE adapter) {
  return WaitForPhyStatus(adapter, 55, phy::kLinkUp) ? NAL_SUCCESS : NoLink();
}

NAL_STATUS _NalI8255xWaitForAutoNegToComplete(NAL_ADAPTER_HANDLE adapter) {
  return WaitForPhyStatus(adapter, 55, phy::kAutoNegComplete) ? NAL_SUCCESS : NoLink();
}

// Turns auto-negotiation off. Anything but one of the four modes leaves speed and duplex as they are.
void _NalI8255xForceSpeedDuplex(NAL_ADAPTER_HANDLE adapter, const NAL_LINK_SETTINGS& settings) {
  u16 control = ReadPhy(adapter, phy::kControl) & ~(phy::kAutoNegEnable | phy::kLoopback);
  for (const ForcedMode& mode : kModes) {
    if (mode.speed != settings.ForcedSpeedDuplex) continue;
    control = (control & ~(phy::kSpeed100 | phy::kFullDuplex)) | mode.control;
    ForceFullDuplex(adapter, mode.control & phy::kFullDuplex);
  }
  WritePhy(adapter, phy::kControl, control);
  NalDelayMilliseconds(100);
}

void _NalI8255xSetAutoNegSpeedDuplex(NAL_ADAPTER_HANDLE adapter, const NAL_LINK_SETTINGS& settings) {
  ModifyPhy(adapter, phy::kAdvertisement, kCopperSpeeds << phy::kAdvertisedSpeedShift,
            (settings.AutoNegAdvertisedSpeedDuplex & kCopperSpeeds) << phy::kAdvertisedSpeedShift);
}

void _NalI8255xSetAutoNegFlowControl(NAL_ADAPTER_HANDLE adapter, const NAL_LINK_SETTINGS& settings) {
  const u32 flow = settings.AutoNegAdvertisedFlowControl;
  if (flow == 0) NalDebugPrint("Setting flow control to none\n");
  ModifyPhy(adapter, phy::kAdvertisement, phy::kAdvertisePause, flow != 0 ? phy::kAdvertisePause : 0);
  if (flow < std::size(kFlowControls)) {
    ModifyConfig(adapter, config::kDuplexAndFlow, kFlowControls[flow].clear, kFlowControls[flow].set);
  }
}

void _NalI8255x100mbitFiberSetup(NAL_ADAPTER_HANDLE adapter) {
  for (u32 i = 0; i < 31; ++i) {
    WritePhy(adapter, phy::kControl, phy::kIsolate);
    NalDelayMicroseconds(100);
  }
  ModifyPhy(adapter, phy::kControl, phy::kIsolate | phy::kPowerDown | phy::kLoopback, 0);
  NalDelayMicroseconds(100);
  ModifyPhy(adapter, phy::kFiberControl, phy::kFiberModeMask, phy::kFiberMode100);
}

void _NalI8255xCheckForMissingLink(NAL_ADAPTER_HANDLE adapter) {
  const bool up = CurrentPhyStatus(adapter) & phy::kLinkUp;
  const bool acknowledged = ReadPhy(adapter, phy::kLinkPartner) & phy::kPartnerAcknowledged;
  if (up && acknowledged) return;
  for (u32 i = 0; i < 200; ++i) {
    WritePhy(adapter, phy::kControl, 0);
    WritePhy(adapter, phy::kControl, phy::kSpeed100);
  }
  WritePhy(adapter, phy::kControl, phy::kReset | phy::kSpeed100 | phy::kAutoNegEnable);
  WaitForPhyStatus(adapter, 15, phy::kLinkUp);
}

// The plug makes the PHY its own link partner. Only the quick-status PHYs are held to a speed.
void SetUpExternalLoopback(NAL_ADAPTER_HANDLE adapter, const NAL_LINK_SETTINGS& settings) {
  NalDebugPrint("_NalI8255xSetLoopbackMode: LOOPBACK_MODE_EXTERNAL_10_100\n");
  const bool forced = phy::HasQuickStatus(PhyId(adapter));
  if (forced) {
    _NalI8255xForceSpeedDuplex(adapter, settings);
  } else {
    ModifyPhy(adapter, phy::kControl, phy::kLoopback,
              phy::kReset | phy::kAutoNegEnable | phy::kRestartAutoNeg);
  }
  NalDelayMilliseconds(500);
  if (!forced) _NalI8255xWaitForAutoNegToComplete(adapter);
  _NalI8255xWaitForLink(adapter);
}

// Whether a link came of it shows in the link state.
void _NalI8255xSetLoopbackMode(NAL_ADAPTER_HANDLE adapter, const NAL_LINK_SETTINGS& settings) {
  Family(adapter).CurrentLoopbackMode = settings.LoopbackMode;
  switch (settings.LoopbackMode) {
    case NAL_LOOPBACK_MODE_NONE:
      NalDebugPrint("Removing loopback mode\n");
      ModifyPhy(adapter, phy::kControl, phy::kLoopback, 0);
      ModifyConfig(adapter, config::kLoopback, config::kLoopbackMask, 0);
      ForceFullDuplex(adapter, false);
      break;
    case NAL_LOOPBACK_MODE_MAC:
      ModifyConfig(adapter, config::kLoopback, config::kLoopbackMask, config::kMacLoopback);
      break;
    case NAL_LOOPBACK_MODE_PHY:
      WritePhy(adapter, phy::kControl, phy::kLoopback);
      ModifyConfig(adapter, config::kLoopback, config::kLoopbackMask, config::kPhyLoopback);
      ForceFullDuplex(adapter, true);
      break;
    case NAL_LOOPBACK_MODE_EXTERNAL:
      SetUpExternalLoopback(adapter, settings);
      break;
    default:
      break;
  }
}

void _NalI8255xInitializeLinkState(NAL_LINK_STATE* state) {
  *state = {.RecordSize = state->RecordSize,
            .LinkSpeedDuplex = kUnknown,
            .LinkFlowControl = kUnknown,
            .MediaType = NAL_MEDIA_UNKNOWN,
            .LoopbackMode = kUnknown};
}

}  // namespace

void _NalI8255xSetDefaultLinkSettings(NAL_LINK_SETTINGS* settings) {
  *settings = {.AutoNegAdvertisedSpeedDuplex = kCopperSpeeds,
               .ForcedSpeedDuplex = NAL_SPEED_NOT_FORCED,
               .LoopbackMode = NAL_LOOPBACK_MODE_UNCHANGED};
}

void _NalI8255xInitializeLinkSettings(NAL_LINK_SETTINGS* settings) {
  _NalI8255xSetDefaultLinkSettings(settings);
  settings->AutoNegEnabled = true;
}

NAL_STATUS NalI8255xSetupLink(NAL_ADAPTER_HANDLE adapter, NAL_LINK_SETTINGS* settings) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  return NalGetMediaType(adapter) == NAL_MEDIA_FIBER ? NalI8255xSetupFiberLink(adapter, settings)
                                                     : NalI8255xSetupCopperLink(adapter, settings);
}

NAL_STATUS NalI8255xSetupCopperLink(NAL_ADAPTER_HANDLE adapter, const NAL_LINK_SETTINGS* settings) {
  if (settings == nullptr) settings = &adapter->LinkSettings;
  if (!settings->AutoNegEnabled) {
    _NalI8255xForceSpeedDuplex(adapter, *settings);
    NalDelayMilliseconds(100);
    return NAL_SUCCESS;
  }
  _NalI8255xSetAutoNegSpeedDuplex(adapter, *settings);
  _NalI8255xSetAutoNegFlowControl(adapter, adapter->LinkSettings);
  ModifyPhy(adapter, phy::kControl, phy::kLoopback, phy::kAutoNegEnable | phy::kRestartAutoNeg);
  if (settings->AutoNegWaitToComplete) _NalI8255xWaitForAutoNegToComplete(adapter);
  return NAL_SUCCESS;
}

NAL_STATUS NalI8255xSetupFiberLink(NAL_ADAPTER_HANDLE adapter, NAL_LINK_SETTINGS* settings) {
  if (!_NalIsHandleValidFunc(adapter)) return NAL_INVALID_PARAMETER;
  NalDebugPrint("Setting up link for fiber adapter\n");
  if (settings == nullptr) settings = &adapter->LinkSettings;
  settings->AutoNegEnabled = false;
  settings->ForcedSpeedDuplex = NAL_SPEED_100_FULL;
  _NalI8255x100mbitFiberSetup(adapter);
  _NalI8255xCheckForMissingLink(adapter);
  return NAL_SUCCESS;
}

NAL_STATUS NalI8255xResetLink(NAL_ADAPTER_HANDLE adapter, NAL_LINK_SETTINGS* settings,
                              NAL_LINK_STATE* state) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  if (!Family(adapter).AdapterStarted) {
    NalDebugPrint(
        "NalI8255xResetLink - WARNING: Resetting link before calling NalStartAdapter!!!\nStarting adapter\n");
    NalI8255xStartAdapter(adapter);  // a failure shows at the configure block
  }
  if (settings == nullptr) settings = &adapter->LinkSettings;
  adapter->LinkSettings = *settings;

  if (settings->LoopbackMode != NAL_LOOPBACK_MODE_UNCHANGED) _NalI8255xSetLoopbackMode(adapter, *settings);
  if (settings->LoopbackMode == NAL_LOOPBACK_MODE_NONE) settings->LoopbackMode = NAL_LOOPBACK_MODE_UNCHANGED;
  if (settings->LoopbackMode == NAL_LOOPBACK_MODE_UNCHANGED) NalI8255xSetupLink(adapter, settings);

  NalDebugPrint("Issuing new configure command\n");
  _NalI8255xDebugPrintConfigByteMap(adapter);
  // A loopback run ends with the unit off, and without it the controller would stay in loopback.
  NalI8255xSetTransmitUnit(adapter, true);
  const NAL_STATUS status = _NalI8255xExecuteCb(adapter, {}, _NalI8255xSetupConfigureCb);

  NAL_LINK_STATE local;
  if (state == nullptr) state = &local;
  NalI8255xGetLinkState(adapter, state);
  return state->LinkEstablished ? status : NoLink();
}

NAL_STATUS NalI8255xGetLinkState(NAL_ADAPTER_HANDLE adapter, NAL_LINK_STATE* state) {
  if (state == nullptr) return NAL_INVALID_PARAMETER;
  _NalI8255xInitializeLinkState(state);
  const bool quick = phy::HasQuickStatus(PhyId(adapter));
  state->LinkEstablished = state->MediaPresent = quick
                                                     ? ReadPhy(adapter, phy::kQuickStatus) & phy::kQuickLinkUp
                                                     : CurrentPhyStatus(adapter) & phy::kLinkUp;
  state->MediaType = NalGetMediaType(adapter);
  state->LoopbackMode = Family(adapter).CurrentLoopbackMode;

  if (state->LoopbackMode != NAL_LOOPBACK_MODE_NONE && state->LoopbackMode != NAL_LOOPBACK_MODE_UNCHANGED) {
    NalDebugPrint("NalI8255xGetLinkState: Unknown link status\n");
    return NoLink();
  }
  NAL_LINK_SETTINGS& settings = adapter->LinkSettings;
  if (!settings.AutoNegEnabled) {
    state->LinkSpeedDuplex = settings.AutoNegAdvertisedSpeedDuplex = settings.ForcedSpeedDuplex;
    return NAL_SUCCESS;
  }
  const u32 code = quick ? ReadPhy(adapter, phy::kQuickStatus) >> phy::kQuickSpeedShift
                         : ReadPhy(adapter, phy::kSpeedStatus);
  const ForcedMode& mode = kModes[code & phy::kSpeedCodeMask];
  NalDebugPrint("NalI8255xGetLinkState: %s\n", mode.name);
  state->LinkSpeedDuplex = mode.speed;
  return NAL_SUCCESS;
}

bool NalI8255xHasLinkChanged(NAL_ADAPTER_HANDLE adapter) {
  const u32 value = Read(adapter, csr::kLinkChange);
  if (value & kLinkChanged) Write(adapter, csr::kLinkChange, value);
  return value & kLinkChanged;
}

NAL_STATUS _NalI8255xGetLinkCapabilities(NAL_ADAPTER_HANDLE adapter, u32* speeds) {
  *speeds = NalGetMediaType(adapter) == NAL_MEDIA_FIBER ? NAL_SPEED_100_FULL : kCopperSpeeds;
  return NAL_SUCCESS;
}
