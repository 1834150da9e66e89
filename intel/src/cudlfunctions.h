// The table of tests that a family fills for each opened node.
//
// The entries of cudlapi.h carry the contracts, and answer NotImplemented for an empty slot. The
// numbers are the slots' positions.
#pragma once

#include <span>

#include "intel/src/cudlparameters.h"
#include "intel/src/naldispatch.h"

struct _ADAPTER_LIST;

// An operation on a node, written without its first parameter, the node.
template <typename... Parameters>
using CUDL_SLOT = NAL_STATUS (*)(_ADAPTER_LIST*, Parameters...);

// `data` is the payload for CUDL_PAYLOAD_CALLER_DATA, or null. Both records may be changed.
using CUDL_LOOPBACK_TEST = NAL_STATUS (*)(_ADAPTER_LIST* node, CUDL_TXRX_PARAMETERS* params,
                                          NAL_LINK_SETTINGS* settings, u16 dataLength, const u8* data,
                                          u32* cancel);

struct CUDL_FUNC_POINTERS {
  CUDL_LOOPBACK_TEST CudlFuncLoopback;  // 0
  NAL_UNUSED_SLOT CudlFuncTransmitAndReceiveSamePacket, CudlFuncTransmitSamePacket,
      CudlFuncCustomBlastTransmit, CudlFuncSetupExternalLoopback;
  CUDL_SLOT<CUDL_TXRX_PARAMETERS*> CudlFuncUpdateTxStats;  // 5
  CUDL_SLOT<> CudlFuncAllocateHwStats;                     // 6
  NAL_UNUSED_SLOT CudlFuncGetDefaultLinkSettings, CudlFuncGetIeeeStats, Reserved9,
      CudlFuncReceiveAndCheckIpv4Checksum;
  CUDL_SLOT<u32 /* initFlags */> CudlFuncAdapterSpecificInit;  // 11
  NAL_UNUSED_SLOT CudlFuncTestIovMailbox, CudlFuncValidateSctpTxRxOffload,
      CudlFuncConfigureTupleFiltersForTest;
  CUDL_SLOT<CUDL_TXRX_PARAMETERS*, NAL_LINK_SETTINGS*, u16, const u8*, u32*, u32 /* mode */>
      CudlFuncTestLoopback;                                                               // 15
  CUDL_LOOPBACK_TEST CudlFuncTestPhyLoopback;                                             // 16
  CUDL_LOOPBACK_TEST CudlFuncTestMacLoopback;                                             // 17
  CUDL_LOOPBACK_TEST CudlFuncTestTcvrLoopback;                                            // 18
  CUDL_SLOT<u32* /* failingRegister */, u32* /* cancel */> CudlFuncTestAdapterRegisters;  // 19
  CUDL_SLOT<> CudlFuncTestAdapterInterrupt;                                               // 20
  CUDL_SLOT<u32* /* cancel */> CudlFuncTestFifo;                                          // 21
  NAL_UNUSED_SLOT CudlFuncTestForLink, CudlFuncTestTransmit, CudlFuncTestBlastTransmit, CudlFuncTestReceive,
      CudlFuncPerformBerTransmit, CudlFuncPerformBerReceive, CudlFuncTestTransmitAndReceive,
      CudlFuncTestSender, CudlFuncTestResponder;
  CUDL_SLOT<> CudlFuncTestEeprom;  // 31
  NAL_UNUSED_SLOT CudlFuncTestTimesyncMasterMode, CudlFuncTestTimesyncSlaveMode,
      CudlFuncTestTransmitAndReceiveLockStep, CudlFuncTestTransmitAndReceiveIncPayload, Reserved36,
      CudlFuncTestForModem, CudlFuncIsDesSupported, CudlFuncGetCableQuality, CudlFuncTestFirmwareInterface,
      CudlFuncTestAmt, CudlFuncGetAmtStatus;
  CUDL_SLOT<bool /* phy */, u32* /* cancel */> CudlFuncPreconfiguredLoopbackTest;          // 43
  CUDL_SLOT<bool /* phy */, u32* /* cancel */> CudlFuncPreconfiguredExtendedLoopbackTest;  // 44
  NAL_UNUSED_SLOT CudlFuncTestCircuitBreakerFilter, CudlFuncTestTxChecksumOffload, CudlFuncTestVlan,
      CudlFuncTestVMDqSupportInHw, CudlFuncTestDceArbiters, CudlFuncTestMultipleRxQueues,
      CudlFuncTestRxChecksumOffload, CudlFuncTestNfsPacketIdentification, CudlFuncTestPhyPowerDown,
      CudlFuncTestLinkDisconnect, CudlFuncTestMacSecOffload, CudlFuncTestIpSecOffload,
      CudlFuncTestIpSecWithTsoOffload, Reserved58, CudlFuncTestBcnRx, CudlFuncTestBcnTx, CudlFuncTestIov,
      CudlFuncTestTimeSyncSupportInHw, CudlFuncTestSctpTxCrcOffload, CudlFuncTestSctpRxCrcOffload,
      CudlFuncTestRxFilters, CudlFuncTestRscOffload, CudlFuncTestFcoeTxCrcOffload,
      CudlFuncCalculateCurrentWireSpeed, CudlFuncGetTotalBytesTransmitted, CudlFuncGetTotalBytesReceived;
  CUDL_SLOT<u32* /* count */, u32* /* ids */> CudlFuncGetSupportedTests;                                 // 71
  CUDL_SLOT<const u32* /* counts */, char* /* text */, u32* /* cancel */> CudlFuncExternalLoopbackTest;  // 72
  NAL_UNUSED_SLOT CudlFuncTdrTest;
  bool (*CudlFuncPollForValidLinkState)(_ADAPTER_LIST*, u32* cancel, u32 timeoutMs, bool fixedWait);  // 74
  NAL_UNUSED_SLOT CudlFuncTestFanFailure, CudlFuncTestTupleOffload, CudlFuncTestRssOffload,
      CudlFuncTestFcoeTxRxFeatures, CudlFuncTestMsiXInterrupts, CudlFuncTestFlowDirectorOffload;
  CUDL_SLOT<u32* /* cancel */> CudlFuncTestMemoryShorts;  // 81
  CUDL_SLOT<u32* /* cancel */> CudlFuncTestEcc;           // 82
};
static_assert(sizeof(CUDL_FUNC_POINTERS) == 83 * sizeof(NAL_UNUSED_SLOT));

// Fills the node's table if the device is the family's own; otherwise DeviceNotSupported.
using CUDL_FAMILY = NAL_STATUS (*)(const NAL_DEVICE_LOCATION* location, _ADAPTER_LIST* node);

// In the order in which they are asked. Alone in cudlfamilylist.cpp, the only file of the
// diagnostics that names a family.
extern const std::span<const CUDL_FAMILY> Global_CudlFamilies;

// Empties the table and lets the first family that knows the device fill it; FunctionTableInitFailure
// when none does, 1 for a null node.
NAL_STATUS _CudlInitFuncPointers(const NAL_DEVICE_LOCATION* location, _ADAPTER_LIST* node);
void _CudlInitFuncPointersToNull(_ADAPTER_LIST* node);
