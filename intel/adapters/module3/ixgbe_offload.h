// The offload features: which a controller has, switching them, and their descriptor fields.
#pragma once

#include "intel/adapters/module3/ixgbe_descriptors.h"
#include "intel/src/nal.h"

NAL_STATUS _NalIxgbeInitializeOffloadCapabilities(NAL_ADAPTER_HANDLE adapter);
// Installs default parameters for the features that the adapter has, as far as memory allows.
void _NalIxgbeInitOffloadDefaults(NAL_ADAPTER_HANDLE adapter);
u32 _NalIxgbeGetIpSecMaxSaCount(NAL_ADAPTER_HANDLE adapter);

// FeatureNotSupported unless the change involves a feature that the module can switch;
// InitializationFailed for IPsec together with MACsec.
NAL_STATUS _NalIxgbeSetOffloadMode(NAL_ADAPTER_HANDLE adapter, u32 mode);

// Adds what the adapter's packet context asks of its offload mode to `data`, and fills the zeroed
// `context`; `*needContext` says whether that must then be queued first. NotImplemented, and both
// untouched, when there is nothing to offload or the queue has legacy descriptors.
NAL_STATUS _NalIxgbeSetupHwOffloadInDesc(NAL_ADAPTER_HANDLE adapter, u32 queue, ixgbe::TxDescriptor* data,
                                         ixgbe::TxContextDescriptor* context, bool* needContext);
