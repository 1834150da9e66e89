// Tests, and parts of tests, that several families share.
#pragma once

#include <initializer_list>

#include "intel/src/cudlapi.h"

// Packet buffer and EEPROM

// Stops the adapter and runs the five patterns over the whole packet buffer; 0 or FifoTestFailed,
// which a failed access also gives.
NAL_STATUS _CudlGenericTestFifo(_ADAPTER_LIST* node, u32* cancel);
NAL_STATUS _CudlFifoPatternTest(_ADAPTER_LIST* node, u32 dwords, u32* cancel);

// Stops the adapter and checks the checksum stored at `checksumIndex` (EepromTestFailed, also for a
// failed access) and then the size word (EepromUnconfigured).
NAL_STATUS _CudlGenericTestEeprom(_ADAPTER_LIST* node, u16 checksumIndex);

// Message-signalled interrupts

// Reads the adapter's MSI and MSI-X capabilities into the node and gives each that it has a page.
NAL_STATUS CudlSetExtendedInterruptCapabilities(_ADAPTER_LIST* node);
// Frees those pages and the vector records.
void _CudlFreeExtendedInterruptResources(_ADAPTER_LIST* node);

enum class CUDL_INTERRUPT_TYPE { kMsi, kMsiX };

// With `enable`: turns `type` on and the other off, and saves both control words. Without: restores
// them. Either pointer may be null. Always 0.
NAL_STATUS _CudlGenericSetMsiTypeInterrupts(_ADAPTER_LIST* node, CUDL_INTERRUPT_TYPE type, bool enable,
                                            u32* savedMsi, u32* savedMsiX);

// Fires each bit of `causes` and expects it in the cause register and a message in the node's
// MsiMessagePage; configuration space is as before afterwards. 0 or InterruptTestFailed, which a node
// without the page and a cause register that reads all ones also give.
NAL_STATUS _CudlGenericTestMsiInterrupts(_ADAPTER_LIST* node, u32 causeRead, u32 causeSet, u32 maskClear,
                                         u32 maskSet, u32 causes);

// Loopbacks

// Starts the adapter, runs the node's CudlFuncLoopback in loopback `mode` with `settings` (for null,
// the adapter's own), goes back to the normal link and stops the adapter. Fits CudlFuncTestLoopback.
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

// Supported tests

// Fills the caller's list in a family's CudlFuncGetSupportedTests, never beyond its room.
class CudlTestList {
 public:
  CudlTestList(u32* count, u32* ids) : count_(count), ids_(ids), room_(*count) { *count = 0; }

  void Add(std::initializer_list<u32> ids) {
    for (const u32 id : ids) {
      if (*count_ < room_) ids_[*count_] = id;
      ++*count_;
    }
  }
  void AddIf(bool supported, std::initializer_list<u32> ids) {
    if (supported) Add(ids);
  }
  // NotEnoughSpace when some did not fit; the count includes them.
  NAL_STATUS Status() const;

 private:
  u32* count_;
  u32* ids_;
  u32 room_;
};
