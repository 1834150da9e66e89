// A gigabit adapter's link: its settings, bringing it up, and its state.
#pragma once

#include "intel/shared/e1000/hw.h"
#include "intel/src/nal.h"

// Sets up the loopback mode that the settings name, or else the ordinary link. The settings come back
// with the mode that was tried. NoLink when there is no link afterwards, as is usual in a loopback;
// HardwareFailure when there is one although the set-up failed.
NAL_STATUS NalI8254xResetLink(NAL_ADAPTER_HANDLE adapter, NAL_LINK_SETTINGS* settings, NAL_LINK_STATE* state);

// Also reads the MediaType that `state` comes with: see _NalI8254xGetLoopbackMode.
NAL_STATUS NalI8254xGetLinkState(NAL_ADAPTER_HANDLE adapter, NAL_LINK_STATE* state);
// A copy of the kept settings: 1 for a null record.
NAL_STATUS NalI8254xGetLinkSettings(NAL_ADAPTER_HANDLE adapter, NAL_LINK_SETTINGS* settings);
NAL_STATUS _NalI8254xGetLinkCapabilities(NAL_ADAPTER_HANDLE adapter, u32* capabilities);
// Clears every pending interrupt cause.
bool NalI8254xHasLinkChanged(NAL_ADAPTER_HANDLE adapter);
u32 _NalI8254xGetMediaType(NAL_ADAPTER_HANDLE adapter);

// The mode that the registers show, or else the last one set up. Up to the 82540 the PHY is asked
// only when `mediaType` is copper.
u32 _NalI8254xGetLoopbackMode(NAL_ADAPTER_HANDLE adapter, u32 mediaType);

void _NalI8254xSetDefaultLinkSettings(NAL_ADAPTER_HANDLE adapter, NAL_LINK_SETTINGS* settings);
void _NalI8254xMapLinkSettingsToShared(const NAL_LINK_SETTINGS* settings, e1000_hw* hw);
