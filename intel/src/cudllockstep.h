// The engines that send one frame, wait for it and check it before they send the next.
#pragma once

#include "intel/src/cudlnode.h"

// Compares `percentage` of the bytes from offset 44 on. A frame that is shorter than the one sent does
// not agree; a longer one (padding, the FCS) may. Counts the outcome and keeps a pair that differs.
bool _CudlFastCheckPacketData(_ADAPTER_LIST* node, const u8* received, u32 receivedLength, const u8* sent,
                              u32 sentLength, u32 percentage);

// For the internal loopbacks. Runs until the node's counters reach the counts in `params`, a frame
// fails, or it is cancelled. Even with ContinueOnMissingPacket it ends at the eleventh missing frame,
// and even with ContinueAfterVerifyError after 500 foreign frames in a row.
// NoLink, a transmit status, PacketNotReceived or PacketFailedValidation; NotImplemented for transmit
// offloads, IPsec, 5-tuple filters, and segmented and protocol frames.
NAL_STATUS _CudlGenericTestTransmitAndReceiveLockStep(_ADAPTER_LIST* node, CUDL_TXRX_PARAMETERS* params,
                                                      const u8* destination, u16 dataLength, const u8* data,
                                                      u32* cancel);

// For a plug, which also returns the adapter's management traffic: a foreign frame in place of the
// test's is passed over. After 500 of them in a row it ends with 0, so the caller must compare the
// node's VerificationSuccess with the count that it asked for.
NAL_STATUS _CudlGenericTestTransmitAndReceiveLockStepWithMngTolerance(_ADAPTER_LIST* node,
                                                                      CUDL_TXRX_PARAMETERS* params,
                                                                      const u8* destination, u16 dataLength,
                                                                      const u8* data, u32* cancel);
