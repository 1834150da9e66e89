// What families share around a lock-step run: entering a loopback, restarting, finishing, reporting.
#pragma once

#include "intel/src/cudlnode.h"

// Starts the adapter, runs the node's CudlFuncLoopback in loopback `mode` with `settings` (for null,
// the adapter's own), goes back to the normal link and stops the adapter. Fits CudlFuncTestLoopback.
// AllocationFailed, with nothing run, when the start finds no memory for the rings.
NAL_STATUS _CudlGenericTestLoopback(_ADAPTER_LIST* node, CUDL_TXRX_PARAMETERS* params,
                                    NAL_LINK_SETTINGS* settings, u16 dataLength, const u8* data, u32* cancel,
                                    u32 mode);

// The same in one mode, for CudlFuncTestMacLoopback and its neighbours.
template <u32 kMode>
NAL_STATUS _CudlGenericTestLoopbackIn(_ADAPTER_LIST* node, CUDL_TXRX_PARAMETERS* params,
                                      NAL_LINK_SETTINGS* settings, u16 dataLength, const u8* data,
                                      u32* cancel) {
  return _CudlGenericTestLoopback(node, params, settings, dataLength, data, cancel, kMode);
}

// Runs the entry that a preconfigured loopback asks for: with `phy` the PHY loopback on copper and the
// transceiver loopback on other media, without it the MAC loopback.
NAL_STATUS _CudlRunPreconfiguredLoopback(_ADAPTER_LIST* node, bool phy, u32* cancel,
                                         const CUDL_TXRX_PARAMETERS& params);

// How often an engine may restart the adapter after missing frames: once in 5,000 frames, at least 3.
u32 _CudlGetRestartLimit(const CUDL_TXRX_PARAMETERS* params);
// After a missing frame: restarts the adapter and has the lost frames sent again. False, and no
// restart, when the adapter has counted more errors than `params` tolerates.
bool _CudlRestartLoopback(_ADAPTER_LIST* node, const CUDL_TXRX_PARAMETERS* params,
                          NAL_LINK_SETTINGS* settings);

// Ends an engine's run: waits 5 ms and turns the units off. Returns `status`, or NoPacketsTransferred
// in place of a 0 when nothing was sent.
NAL_STATUS _CudlFinishLoopback(_ADAPTER_LIST* node, NAL_STATUS status);

// An engine that never restarts the adapter: applies `settings` and runs the lock-step engine once.
// LoopbackFailed when the adapter does not enter the mode. Fits CudlFuncLoopback.
NAL_STATUS _CudlSingleRunLoopback(_ADAPTER_LIST* node, CUDL_TXRX_PARAMETERS* params,
                                  NAL_LINK_SETTINGS* settings, u16 dataLength, const u8* data, u32* cancel);

// Ends one speed of an external loopback: OperatorTermination when cancelled, else `status`. Unless
// that is 0, the sentence about it goes to `text`, if given.
NAL_STATUS _CudlReportExternalLoopback(NAL_STATUS status, u32 megabits, char* text, const u32* cancel);
