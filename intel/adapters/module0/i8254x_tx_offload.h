// What a frame's transmit offloads add to its descriptors: the context descriptor that goes before it,
// and the bits of its own descriptor that refer to that context.
#pragma once

#include "intel/adapters/module0/i8254x_descriptors.h"

// For a queue of the second descriptor form. When the offload mode has segmentation or a transmit
// checksum on and the adapter's PacketContext asks for it, places a context descriptor on `queue` and
// marks `data` to use it. 0 when the frame needs none; ResourceUnavailable, with nothing placed, when
// the queue has no room for both; otherwise the status of placing the context, after which `data`
// must not be queued unless it is 0.
NAL_STATUS _NalI8254xSetupHwOffloadInDesc(NAL_ADAPTER_HANDLE adapter, u32 queue,
                                          NAL_I8254X_TX_DESCRIPTOR& data);

// Fills `context` and adds to `data`, by the controller's form of descriptor. False, with neither
// touched, when the frame asks for no offload that is on.
bool _NalI8254xSetupTxOffloadInDesc(NAL_ADAPTER_HANDLE adapter, NAL_I8254X_TX_DESCRIPTOR& data,
                                    NAL_I8254X_TX_DESCRIPTOR& context);
// The extended form of the PCI Express controllers before the 82575.
bool _NalI8254xSetupExtDescTxOffload(NAL_ADAPTER_HANDLE adapter, NAL_I8254X_TX_DESCRIPTOR& data,
                                     NAL_I8254X_TX_DESCRIPTOR& context);
// The advanced form of the 82575 family.
bool _NalI8254xSetupAdvDescTxOffload(NAL_ADAPTER_HANDLE adapter, NAL_I8254X_TX_DESCRIPTOR& data,
                                     NAL_I8254X_TX_DESCRIPTOR& context);
