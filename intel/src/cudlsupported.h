// Which tests an adapter supports: their ids, asking for them, and listing them.
#pragma once

#include <initializer_list>

#include "intel/src/cudlnode.h"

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
