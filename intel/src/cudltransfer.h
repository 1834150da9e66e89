// The single steps of moving frames through a looped-back adapter. cudllockstep.h combines them.
#pragma once

#include "intel/src/cudlnode.h"

// Resets or starts the adapter as `params` says, applies `settings` and the offload mode, and turns
// the units on if asked. Either pointer may be null. 1 when the offload mode is refused, else 0.
NAL_STATUS _CudlStartAdapterForTest(_ADAPTER_LIST* node, const CUDL_TXRX_PARAMETERS* params,
                                    NAL_LINK_SETTINGS* settings, bool enableUnits);

// True with a link or in an internal loopback. Refreshes the node's CachedLinkState.
bool _CudlCheckForValidLinkState(_ADAPTER_LIST* node);
// Waits for that, for ten seconds if the time-out is 0, and then one second more.
bool _CudlPollForValidLinkState(_ADAPTER_LIST* node, u32* cancel, u32 timeoutMs, bool fixedWait);

// Makes the queue that `params` names current; the round robin is shared by all nodes.
void _CudlSetTxRxQueue(_ADAPTER_LIST* node, const CUDL_TXRX_PARAMETERS* params, bool transmit);

// Sends a frame and counts it; a frame that fails is not counted. `flags` may be null.
NAL_STATUS _CudlSendOnePacket(_ADAPTER_LIST* node, CUDL_TXRX_PARAMETERS* params, u32 queue, const u8* frame,
                              u32 length, u32* flags);
NAL_STATUS _CudlUpdateTxStats(_ADAPTER_LIST* node, CUDL_TXRX_PARAMETERS* params);

// The number of frames waiting, or 0 after `milliseconds`.
u32 _CudlPollForPendingRxResource(_ADAPTER_LIST* node, u32 queue, u32 milliseconds);
// Waits up to 200 ms, then takes frames until one is the test's, and counts that. `*length` is the room
// in `buffer` on entry and the frame's length on return; `flags` may be null. PacketNotReceived, or
// PacketFailedValidation when only foreign frames came.
// Before each frame the buffer is zeroed, so that a receive which wrote less than it reported leaves
// no earlier frame's bytes behind. A caller that reads no more than the first `cleared` bytes may
// have only those zeroed (never fewer than the addresses, which are read here).
NAL_STATUS _CudlPollForAndReceivePacket(_ADAPTER_LIST* node, const CUDL_TXRX_PARAMETERS* params, u32 queue,
                                        u8* buffer, u32* length, u32* flags,
                                        u32 cleared = CUDL_MAX_FRAME_SIZE);
bool _CudlIsPacketMyPacketOnQueue(_ADAPTER_LIST* node, const u8* frame, const CUDL_TXRX_PARAMETERS* params,
                                  u32 queue);

// With a VLAN check on: moves to the next VLAN id and asks for its tag, and judges what came back.
void _CudlSetVlanTxFlag(_ADAPTER_LIST* node, const CUDL_TXRX_PARAMETERS* params, u32* txFlags, u32* vlanId);
NAL_STATUS _CudlGetVlanResult(_ADAPTER_LIST* node, const CUDL_TXRX_PARAMETERS* params, u32 txFlags,
                              u32 rxFlags, u32 vlanId, NAL_STATUS status);

// True when the adapter would change the frames that are to be compared.
bool _CudlCheckIfTxOffloadIsRequired(_ADAPTER_LIST* node, const CUDL_TXRX_PARAMETERS* params);
// Prepare the `index`-th frame of a run for IPsec and for the 5-tuple filters: 0 while that offload is
// off, and NotImplemented while it is on.
NAL_STATUS _CudlSetIpSec(_ADAPTER_LIST* node, const CUDL_TXRX_PARAMETERS* params, u32 index);
NAL_STATUS _CudlSetTuplePacket(_ADAPTER_LIST* node, const CUDL_TXRX_PARAMETERS* params, u32 index);

// Calls the node's TxRxCallback if its interval has passed since the last call ended.
void _CudlDetermineAndRunTxRxCallback(_ADAPTER_LIST* node);
