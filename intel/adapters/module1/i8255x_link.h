// The PHY and the link of a 10/100 adapter.
#pragma once

#include "intel/adapters/module1/i8255x_i.h"

// The PHY. An access that never completes is not reported; a register beyond 31 gives 1.

// Fibre for the one board whose subsystem IDs the build names (LANPROBE_FIBER_100_BOARD).
u32 _NalI8255xGetMediaType(NAL_ADAPTER_HANDLE adapter);
u32 _NalI8255xGetPhyAddress(NAL_ADAPTER_HANDLE adapter);
NAL_STATUS NalI8255xReadPhyRegister16(NAL_ADAPTER_HANDLE adapter, u32 number, u16* value);
NAL_STATUS NalI8255xWritePhyRegister16(NAL_ADAPTER_HANDLE adapter, u32 number, u16 value);
NAL_STATUS NalI8255xGetPhyId(NAL_ADAPTER_HANDLE adapter, u32* id);
// Turns automatic crossover on or off as the EEPROM says, on controllers that have it.
void _NalI82555InitMdiX(NAL_ADAPTER_HANDLE adapter);

namespace i8255x {

inline constexpr u32 kCopperSpeeds =
    NAL_SPEED_10_HALF | NAL_SPEED_10_FULL | NAL_SPEED_100_HALF | NAL_SPEED_100_FULL;

u16 ReadPhy(NAL_ADAPTER_HANDLE adapter, u32 number);
void WritePhy(NAL_ADAPTER_HANDLE adapter, u32 number, u16 value);
void ModifyPhy(NAL_ADAPTER_HANDLE adapter, u32 number, u16 clear, u16 set);
// Register 2 above register 3.
u32 PhyId(NAL_ADAPTER_HANDLE adapter);
// The status register as it is now, not as it was latched.
u16 CurrentPhyStatus(NAL_ADAPTER_HANDLE adapter);

}  // namespace i8255x

// The link

// The defaults without auto-negotiation, and with it.
void _NalI8255xSetDefaultLinkSettings(NAL_LINK_SETTINGS* settings);
void _NalI8255xInitializeLinkSettings(NAL_LINK_SETTINGS* settings);
// Starts the adapter and its command unit if need be. LoopbackMode NONE in the settings
// becomes UNCHANGED once it is applied. NoLink without a link, even in loopback.
NAL_STATUS NalI8255xResetLink(NAL_ADAPTER_HANDLE adapter, NAL_LINK_SETTINGS* settings, NAL_LINK_STATE* state);
// In loopback the status is NoLink and the speed unknown, but the rest of `state` is filled.
NAL_STATUS NalI8255xGetLinkState(NAL_ADAPTER_HANDLE adapter, NAL_LINK_STATE* state);
bool NalI8255xHasLinkChanged(NAL_ADAPTER_HANDLE adapter);
NAL_STATUS _NalI8255xGetLinkCapabilities(NAL_ADAPTER_HANDLE adapter, u32* speeds);
// Sets the PHY up for its medium. What this changes in the configure map takes effect with the next
// configure block. Whether a link came of it shows only in the link state.
NAL_STATUS NalI8255xSetupLink(NAL_ADAPTER_HANDLE adapter, NAL_LINK_SETTINGS* settings);
// Negotiates or forces the speed as `settings` say; for null, as the adapter's own do. Always 0.
NAL_STATUS NalI8255xSetupCopperLink(NAL_ADAPTER_HANDLE adapter, const NAL_LINK_SETTINGS* settings);
// Forces 100 Mb/s full duplex, also in `settings`, and resets the PHY if that gives no link.
NAL_STATUS NalI8255xSetupFiberLink(NAL_ADAPTER_HANDLE adapter, NAL_LINK_SETTINGS* settings);
