// The tests that can be run on an opened node.
//
// Each gives 0 when the test passed, 1 for a null node, NotImplemented when the family lacks the test,
// and otherwise says what failed. `cancel` may be null and is cleared first, unless said otherwise.
#pragma once

#include "intel/src/cudlnode.h"

// These three reset the adapter first, and give AdapterNotReady when that fails.
NAL_STATUS CudlTestAdapterRegisters(_ADAPTER_LIST* node, u32* failingRegister, u32* cancel);
NAL_STATUS CudlTestFifo(_ADAPTER_LIST* node, u32* cancel);
NAL_STATUS CudlTestEeprom(_ADAPTER_LIST* node);

NAL_STATUS CudlTestAdapterInterrupt(_ADAPTER_LIST* node);

// The room that the external loopback's sentence needs.
inline constexpr u32 CUDL_EXTERNAL_LOOPBACK_TEXT_SIZE = 64;

// Loops `counts[0]`, `[1]` and `[2]` frames through a plug at 10, 100 and 1000 Mb/s. `text`, unless
// null, gets a sentence about the speed that failed or was cancelled.
NAL_STATUS CudlTestExternalLoopback(_ADAPTER_LIST* node, const u32* counts, char* text, u32* cancel);

// The family's standard run of random frames through its PHY or transceiver. 1 when `cancel` is null
// or already set.
NAL_STATUS CudlPreconfiguredPhyLoopbackTest(_ADAPTER_LIST* node, u32* cancel);

// One loopback run as `params` says, with `settings` or, for null, the adapter's own. A run in which
// a frame failed its compare gives PacketFailedValidation, whatever else happened.
NAL_STATUS CudlTestPhyLoopback(_ADAPTER_LIST* node, NAL_LINK_SETTINGS* settings, u16 dataLength,
                               const u8* data, u32* cancel, CUDL_TXRX_PARAMETERS params);
NAL_STATUS CudlTestMacLoopback(_ADAPTER_LIST* node, NAL_LINK_SETTINGS* settings, u16 dataLength,
                               const u8* data, u32* cancel, CUDL_TXRX_PARAMETERS params);
NAL_STATUS CudlTestTcvrLoopback(_ADAPTER_LIST* node, NAL_LINK_SETTINGS* settings, u16 dataLength,
                                const u8* data, u32* cancel, CUDL_TXRX_PARAMETERS params);

// Zeroes the node's counters and the adapter's.
NAL_STATUS CudlClearAdapterStatistics(_ADAPTER_LIST* node);

// What a family can say that it supports.
enum CUDL_TEST_ID : u32 {
  CUDL_TEST_EEPROM = 1,
  CUDL_TEST_FIFO = 2,
  CUDL_TEST_REGISTERS = 3,
  CUDL_TEST_INTERRUPT = 4,
  CUDL_TEST_MAC_LOOPBACK = 5,
  CUDL_TEST_PHY_LOOPBACK = 6,
  CUDL_TEST_TRANSCEIVER_LOOPBACK = 7,
  CUDL_TEST_EXTERNAL_LOOPBACK = 8,
  CUDL_TEST_LINK = 11,
  CUDL_TEST_NETWORK = 12,
  CUDL_TEST_CABLE = 13,
  CUDL_TEST_IP_SECURITY = 14,
  CUDL_TEST_MODEM = 15,
  CUDL_TEST_AMT = 16,
  CUDL_TEST_LOOPBACK = 17,
  CUDL_TEST_EXTENDED_LOOPBACK = 18,
  CUDL_TEST_TSO = 19,
  CUDL_TEST_TX_CHECKSUM = 20,
  CUDL_TEST_RX_CHECKSUM = 21,
  CUDL_TEST_VLAN = 22,
  CUDL_TEST_VMDQ = 23,
  CUDL_TEST_NFS = 24,
  CUDL_TEST_DCE_ARBITERS = 25,
  CUDL_TEST_MULTIPLE_RX_QUEUES = 26,
  CUDL_TEST_MACSEC = 27,
  CUDL_TEST_IPSEC = 28,
  CUDL_TEST_IPSEC_WITH_TSO = 29,
  CUDL_TEST_TIMESYNC = 30,
  CUDL_TEST_RX_FILTERS = 31,
  CUDL_TEST_TUPLE_FILTERS = 32,
  CUDL_TEST_SCTP_TX_CRC = 33,
  CUDL_TEST_BCN_TX = 34,
  CUDL_TEST_BCN_RX = 35,
  CUDL_TEST_RSC_FIRST = 36,
  CUDL_TEST_RSC_SECOND = 37,
  CUDL_TEST_IOV = 38,
  CUDL_TEST_FCOE = 39,
  CUDL_TEST_SCTP_RX_CRC = 40,
  CUDL_TEST_RSS = 41,
  CUDL_TEST_PHY_POWER_DOWN = 42,
  CUDL_TEST_LINK_DISCONNECT = 43,
  CUDL_TEST_MSIX = 44,
  CUDL_TEST_FLOW_DIRECTOR = 45,
};
inline constexpr u32 CUDL_MAX_TESTS = 46;

// `*count` is the room in `ids` on entry and the number of tests on return; NotEnoughSpace when they
// do not fit, or with a null list, for which the count is CUDL_MAX_TESTS.
NAL_STATUS CudlGetSupportedTests(_ADAPTER_LIST* node, u32* count, u32* ids);
bool CudlIsTestSupported(_ADAPTER_LIST* node, u32 id);
