// The data path: single frames through the rings.
#pragma once

#include "intel/src/nal.h"

// Queue a frame. PacketTooLarge when it does not fit a buffer; ResourceUnavailable, with nothing
// queued, without a ring or when descriptors or buffers run short.
NAL_STATUS _NalIxgbeTransmitDataOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, const u8* data, u32 length,
                                        u32* flags);
// The address and the length are filled in; with null `data` the descriptor is queued as it is.
NAL_STATUS _NalIxgbeTransmitDataAndDescriptorOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, const u8* data,
                                                     u32 length, u32* flags,
                                                     const NAL_GENERIC_DESCRIPTOR* descriptor);
NAL_STATUS _NalIxgbeTransmitDescriptorOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue,
                                              const NAL_GENERIC_DESCRIPTOR* descriptor);

// Also wait `timeout` microseconds for the frame to leave. After TransmitTimedOut it stays queued.
NAL_STATUS _NalIxgbeTransmitDataOnQueueAndConfirm(NAL_ADAPTER_HANDLE adapter, u32 queue, const u8* data,
                                                  u32 length, u32 timeout, u32* flags);
NAL_STATUS _NalIxgbeTransmitDataAndDescOnQueueAndConfirm(NAL_ADAPTER_HANDLE adapter, u32 queue,
                                                         const u8* data, u32 length, u32 timeout, u32* flags,
                                                         const NAL_GENERIC_DESCRIPTOR* descriptor);

// Also gives the pool back the buffers of frames that have left.
NAL_STATUS _NalIxgbeGetTransmitDescriptorCountOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, u32* count);

// Take the next frame, or give ResourceUnavailable. Every pointer may be null; a frame that does not
// fit is cut.
NAL_STATUS _NalIxgbeReceiveDataOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, u8* buffer, u32* length,
                                       u32* flags);
NAL_STATUS _NalIxgbeReceiveDataAndDescriptorOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, u8* buffer,
                                                    u32* length, u32* flags,
                                                    NAL_GENERIC_DESCRIPTOR* descriptor);
// The frames that wait. Counting by the head register also takes in the descriptor at the tail.
NAL_STATUS _NalIxgbeGetReceiveResourceCountOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, u32* count);

// The same for revision 0 of the 82598, whose descriptors lie bit-inverted in memory. Callers give and
// get them upright.
NAL_STATUS _NalIxgbe82598Rev0TransmitDataAndDescriptorOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue,
                                                              const u8* data, u32 length, u32* flags,
                                                              const NAL_GENERIC_DESCRIPTOR* descriptor);
// Does not report a missing confirmation.
NAL_STATUS _NalIxgbe82598Rev0TransmitDataOnQueueAndConfirm(NAL_ADAPTER_HANDLE adapter, u32 queue,
                                                           const u8* data, u32 length, u32 timeout,
                                                           u32* flags);
NAL_STATUS _NalIxgbe82598Rev0GetTransmitDescriptorCountOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue,
                                                               u32* count);
NAL_STATUS _NalIxgbe82598Rev0ReceiveDataAndDescriptorOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue,
                                                             u8* buffer, u32* length, u32* flags,
                                                             NAL_GENERIC_DESCRIPTOR* descriptor);
NAL_STATUS _NalIxgbe82598Rev0GetReceiveResourceCountOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue,
                                                            u32* count);
