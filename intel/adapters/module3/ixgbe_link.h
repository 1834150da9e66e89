// The PHY, the link and the loopback modes.
#pragma once

#include "intel/src/nal.h"

// A "page" is a clause-45 device; the forms without one mean device 1. HardwareFailure when the
// PHY cannot be reached.
NAL_STATUS _NalIxgbeReadPhyRegister16(NAL_ADAPTER_HANDLE adapter, u32 reg, u16* value);
NAL_STATUS _NalIxgbeWritePhyRegister16(NAL_ADAPTER_HANDLE adapter, u32 reg, u16 value);
NAL_STATUS _NalIxgbeReadPhyRegister16Ex(NAL_ADAPTER_HANDLE adapter, u32 page, u32 reg, u16* value);
NAL_STATUS _NalIxgbeWritePhyRegister16Ex(NAL_ADAPTER_HANDLE adapter, u32 page, u32 reg, u16 value);
NAL_STATUS _NalIxgbeGetPhyId(NAL_ADAPTER_HANDLE adapter, u32* id);

// These four pass on the family code's status.
NAL_STATUS _NalIxgbeReadAnalogReg8(NAL_ADAPTER_HANDLE adapter, u32 reg, u8* value);
NAL_STATUS _NalIxgbeWriteAnalogReg8(NAL_ADAPTER_HANDLE adapter, u32 reg, u8 value);
NAL_STATUS _NalIxgbeReadAdapterMacAddress(NAL_ADAPTER_HANDLE adapter, u8* address);
// Identifies the PHY or module and adapts the family code to it.
NAL_STATUS _NalIxgbeDetectPhy(NAL_ADAPTER_HANDLE adapter);

u32 _NalIxgbeGetMediaType(NAL_ADAPTER_HANDLE adapter);
// Every speed that the port has, negotiated if it can negotiate.
void _NalIxgbeSetupDefaultLinkSettings(NAL_ADAPTER_HANDLE adapter, NAL_LINK_SETTINGS* settings);
// 1, and no register changed, for a speed that the port lacks. Whether a loopback mode was entered
// shows in `state` alone.
NAL_STATUS _NalIxgbeResetLink(NAL_ADAPTER_HANDLE adapter, NAL_LINK_SETTINGS* settings, NAL_LINK_STATE* state);
NAL_STATUS _NalIxgbeGetLinkState(NAL_ADAPTER_HANDLE adapter, NAL_LINK_STATE* state);
NAL_STATUS _NalIxgbeGetLinkCapabilities(NAL_ADAPTER_HANDLE adapter, u32* speeds);
bool _NalIxgbeHasLinkChanged(NAL_ADAPTER_HANDLE adapter);

// The mode that the hardware is in, whatever was asked of it.
NAL_STATUS _NalIxgbeGetLoopbackMode(NAL_ADAPTER_HANDLE adapter, u32* mode);
// Leaves the mode in force and enters that of `settings`. NotImplemented for external loopback and
// for a transceiver that has none; a PHY without loopback is passed over in silence.
NAL_STATUS _NalIxgbeSetLoopbackMode(NAL_ADAPTER_HANDLE adapter, const NAL_LINK_SETTINGS* settings);

namespace ixgbe {

// Whether the PHY, once identified, is one whose loopback is known.
bool HasPhyLoopback(NAL_ADAPTER_HANDLE adapter);

}  // namespace ixgbe
