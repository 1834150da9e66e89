// The family's table of tests, and the list of those that it supports.
#include "intel/adapters/module3/ixgbe_d.h"

#include "intel/adapters/module3/ixgbe_i.h"
#include "intel/adapters/module3/ixgbe_link.h"
#include "intel/adapters/module3/ixgbe_stats.h"
#include "intel/adapters/module3/module3.h"

using namespace ixgbe;

namespace {

constexpr auto _CudlIxgbeTestLoopback = _CudlGenericTestLoopback;
constexpr auto _CudlIxgbeTestMacLoopback = _CudlGenericTestLoopbackIn<NAL_LOOPBACK_MODE_MAC>;
constexpr auto _CudlIxgbeTestPhyLoopback = _CudlGenericTestLoopbackIn<NAL_LOOPBACK_MODE_PHY>;
constexpr auto _CudlIxgbeTestTransceiverLoopback = _CudlGenericTestLoopbackIn<NAL_LOOPBACK_MODE_TRANSCEIVER>;

NAL_STATUS _CudlIxgbeAdapterSpecificInit(_ADAPTER_LIST* node, u32 initFlags) {
  node->PreferredLoopbackMode =
      initFlags & NAL_INIT_HARDWARE ? NAL_LOOPBACK_MODE_MAC : NAL_LOOPBACK_MODE_TRANSCEIVER;
  return NAL_SUCCESS;
}

NAL_STATUS _CudlIxgbeAllocateHwStats(_ADAPTER_LIST* node) {
  return _CudlAllocateHardwareStats(node, sizeof(NAL_IXGBE_ADAPTER_STRUCTURE::Statistics));
}

NAL_STATUS _CudlIxgbeUpdateTxStats(_ADAPTER_LIST* node, CUDL_TXRX_PARAMETERS* /*params*/) {
  NalUpdateTxRxStatistics(node->AdapterHandle, true, false);
  node->VuduzStats.PacketsSent = Block(node->AdapterHandle).Statistics[counter::kPacketsSent];
  return NAL_SUCCESS;
}

bool ListsPhyLoopback(NAL_ADAPTER_HANDLE adapter) {
  constexpr u16 kDeviceWithout = 0x10F7;
  constexpr u16 kSubsystemWithout = 0x7B12;
  return (NalGetMediaType(adapter) == NAL_MEDIA_COPPER || !Is82598(adapter)) &&
         adapter->DeviceId != kDeviceWithout && adapter->SubsystemId != kSubsystemWithout;
}

// Ids beyond the caller's room are left out, and not counted.
NAL_STATUS _CudlIxgbeGetSupportedTests(_ADAPTER_LIST* node, u32* count, u32* ids) {
  NAL_ADAPTER_HANDLE adapter = node->AdapterHandle;
  const u32 room = *count;
  CudlTestList list(count, ids);
  list.Add({CUDL_TEST_EEPROM, CUDL_TEST_REGISTERS, CUDL_TEST_INTERRUPT, CUDL_TEST_NETWORK,
            CUDL_TEST_MAC_LOOPBACK});
  list.AddIf(ListsPhyLoopback(adapter), {CUDL_TEST_PHY_LOOPBACK});
  list.AddIf(!Is82598(adapter), {CUDL_TEST_FIFO});
  list.Add({CUDL_TEST_TRANSCEIVER_LOOPBACK, CUDL_TEST_LINK, CUDL_TEST_LOOPBACK, CUDL_TEST_EXTENDED_LOOPBACK,
            CUDL_TEST_TSO, CUDL_TEST_TX_CHECKSUM, CUDL_TEST_RX_CHECKSUM, CUDL_TEST_VLAN, CUDL_TEST_VMDQ,
            CUDL_TEST_NFS, CUDL_TEST_DCE_ARBITERS, CUDL_TEST_MULTIPLE_RX_QUEUES, CUDL_TEST_RX_FILTERS,
            CUDL_TEST_MSIX});
  list.AddIf(!Is82598(adapter), {CUDL_TEST_TUPLE_FILTERS, CUDL_TEST_SCTP_TX_CRC, CUDL_TEST_BCN_TX,
                                 CUDL_TEST_RSC_FIRST, CUDL_TEST_RSC_SECOND, CUDL_TEST_FCOE, CUDL_TEST_IPSEC,
                                 CUDL_TEST_IPSEC_WITH_TSO, CUDL_TEST_MACSEC, CUDL_TEST_RSS, CUDL_TEST_IOV,
                                 CUDL_TEST_SCTP_RX_CRC, CUDL_TEST_FLOW_DIRECTOR});
  list.AddIf(NalIsOffloadCapable(adapter, NAL_OFFLOAD_TIMESYNC), {CUDL_TEST_TIMESYNC});
  *count = std::min(*count, room);
  return NAL_SUCCESS;
}

NAL_STATUS _CudlIxgbeInitFuncPointers(_ADAPTER_LIST* node) {
  NAL_ADAPTER_HANDLE adapter = node->AdapterHandle;
  CUDL_FUNC_POINTERS& tests = node->FunctionPointers;
  tests = {
      .CudlFuncLoopback = _CudlIxgbeLoopback,
      .CudlFuncUpdateTxStats = _CudlIxgbeUpdateTxStats,
      .CudlFuncAllocateHwStats = _CudlIxgbeAllocateHwStats,
      .CudlFuncAdapterSpecificInit = _CudlIxgbeAdapterSpecificInit,
      .CudlFuncTestLoopback = _CudlIxgbeTestLoopback,
      .CudlFuncTestMacLoopback = _CudlIxgbeTestMacLoopback,
      .CudlFuncTestTcvrLoopback = _CudlIxgbeTestTransceiverLoopback,
      .CudlFuncTestAdapterRegisters = _CudlIxgbe82599TestAdapterRegisters,
      .CudlFuncTestAdapterInterrupt = _CudlIxgbeTestAdapterInterrupt,
      .CudlFuncTestFifo = _CudlIxgbeTestFifo,
      .CudlFuncTestEeprom = _CudlIxgbeTestEeprom,
      .CudlFuncPreconfiguredLoopbackTest = _CudlIxgbePreconfiguredLoopbackTest,
      .CudlFuncGetSupportedTests = _CudlIxgbeGetSupportedTests,
      .CudlFuncTestMemoryShorts = _CudlIxgbeTestMemoryShorts,
      .CudlFuncTestEcc = _CudlIxgbeTestEcc,
  };
  if (Is82598(adapter)) {
    tests.CudlFuncTestAdapterRegisters = _CudlIxgbeTestAdapterRegisters;
    tests.CudlFuncTestEcc = nullptr;
  } else if (adapter->MacType == NAL_MAC_X540) {
    tests.CudlFuncTestAdapterRegisters = _CudlIxgbeX540TestAdapterRegisters;
  }
  if (node->NalInitFlags & NAL_INIT_HARDWARE) {
    u16 ignored = 0;
    NalReadPhyRegister16(adapter, mmd::kControl, &ignored);  // makes the family code identify the PHY
    if (HasPhyLoopback(adapter)) tests.CudlFuncTestPhyLoopback = _CudlIxgbeTestPhyLoopback;
  }
  return NAL_SUCCESS;
}

}  // namespace

NAL_STATUS CudlInitFuncPointersModule3(const NAL_DEVICE_LOCATION* location, _ADAPTER_LIST* node) {
  return NalIsSupportedDeviceModule3(location) ? _CudlIxgbeInitFuncPointers(node) : DeviceNotSupported();
}
