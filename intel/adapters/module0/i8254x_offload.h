// The offloads of a gigabit adapter: which it has, their defaults, and switching them.
#pragma once

#include "intel/src/nal.h"

// Sets OffloadCapabilities; there are none before the 82571.
void _NalI8254xInitializeOffloadCapabilities(NAL_ADAPTER_HANDLE adapter);
// Stores default parameters for each capability that takes some.
void _NalI8254xInitOffloadDefaults(NAL_ADAPTER_HANDLE adapter);

// Goes from the adapter's OffloadMode to `mode`. FeatureNotSupported before the 82571 and for IPsec
// together with MACsec; NotImplemented for anything but segmentation and the IPv4, TCP and UDP
// checksums. A refusal changes no register.
NAL_STATUS _NalI8254xSetOffloadMode(NAL_ADAPTER_HANDLE adapter, u32 mode);

u32 _NalI8254xGetIpSecMaxSaCount(NAL_ADAPTER_HANDLE adapter);
