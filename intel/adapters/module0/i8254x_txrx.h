// The data path of a gigabit adapter: single frames into and out of its rings.
//
// A queue without a ring has no room and no frames.
#pragma once

#include "intel/src/nal.h"

// Transmit (i8254x_txrx.cpp). Nothing is queued after ResourceUnavailable (no room) or PacketTooLarge
// (more than one buffer). After TransmitTimedOut the frame stays queued and keeps its buffer.

// A frame whose packet context asks for an offload that is on goes after a context descriptor.
NAL_STATUS _NalI8254xTransmitDataOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, const u8* data, u32 length,
                                         u32* flags);
NAL_STATUS _NalI8254xTransmitDataOnQueueAndConfirm(NAL_ADAPTER_HANDLE adapter, u32 queue, const u8* data,
                                                   u32 length, u32 timeout, u32* flags);
// The descriptor is given the data's buffer and length. Without data, and for a context descriptor,
// it is placed as it is. It says all that `flags` could.
NAL_STATUS _NalI8254xTransmitDataAndDescriptorOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, const u8* data,
                                                      u32 length, u32* flags,
                                                      const NAL_GENERIC_DESCRIPTOR* descriptor);
NAL_STATUS _NalI8254xTransmitDataAndDescOnQueueAndConfirm(NAL_ADAPTER_HANDLE adapter, u32 queue,
                                                          const u8* data, u32 length, u32 timeout, u32* flags,
                                                          const NAL_GENERIC_DESCRIPTOR* descriptor);
NAL_STATUS _NalI8254xTransmitDescriptorOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue,
                                               const NAL_GENERIC_DESCRIPTOR* descriptor);
// Also takes back the buffers of frames that have left.
NAL_STATUS _NalI8254xGetTransmitDescriptorCountOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, u32* count);
// For after a reset, when the controller has forgotten every frame.
void _NalI8254xResetAllTransmitBuffers(NAL_ADAPTER_HANDLE adapter);

// Receive (i8254x_receive.cpp). ResourceUnavailable when no frame waits. A frame is cut to the caller's
// room and to the size of its buffer, whatever its descriptor says. Every pointer may be null.

NAL_STATUS _NalI8254xReceiveDataOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, u8* buffer, u32* length,
                                        u32* flags);
NAL_STATUS _NalI8254xReceiveDataAndDescriptorOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, u8* buffer,
                                                     u32* length, u32* flags,
                                                     NAL_GENERIC_DESCRIPTOR* descriptor);
NAL_STATUS _NalI8254xGetReceiveResourceCountOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, u32* count);
