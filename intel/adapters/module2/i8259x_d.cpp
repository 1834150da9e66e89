// The register, interrupt, EEPROM and MAC loopback tests of an 8259x adapter. It has no others.
#include "intel/adapters/module2/i8259x_i.h"
#include "intel/adapters/module2/module2.h"
#include "intel/src/cudl.h"

using namespace ixgb;

namespace {

constexpr u32 kNoFailingRegister = 0xFFFFFFFF;

// Offset, bits that read back, bits that are written, number of registers.
constexpr CUDL_REGISTER_TEST_ROW Global_i8259xRegTestMatrix[] = {
    {0x0138, 0x0000FFFF, 0xFFFFFFFF, 1},  // used by nothing else
    {reg::kReceiveRing.base_low, 0xFFFFFFF0, 0xFFFFFFFF, 1},
    {reg::kReceiveRing.base_high, 0xFFFFFFFF, 0xFFFFFFFF, 1},
    {reg::kReceiveRing.length, 0x000FFF80, 0x000FFFFF, 1},
    {reg::kReceiveRing.head, 0x0000FFFF, 0x0000FFFF, 1},
    {reg::kReceiveRing.tail, 0x0000FFFF, 0x0000FFFF, 1},
    {reg::kMulticastTable, 0xFFFFFFFF, 0xFFFFFFFF, kFilterTableDwords},
    {reg::kVlanFilterTable, 0xFFFFFFFF, 0xFFFFFFFF, kFilterTableDwords},
    {reg::kFlowControlHighWater, 0x0000FFF8, 0x0000FFF8, 1},
    {reg::kFlowControlLowWater, 0x8000FFF8, 0x8000FFF8, 1},
    {reg::kTransmitRing.base_low, 0xFFFFFFF0, 0xFFFFFFFF, 1},
    {reg::kTransmitRing.base_high, 0xFFFFFFFF, 0xFFFFFFFF, 1},
    {reg::kTransmitRing.length, 0x000FFF80, 0x000FFFFF, 1},
    {reg::kTransmitRing.head, 0x0000FFFF, 0x0000FFFF, 1},
    {reg::kTransmitRing.tail, 0x0000FFFF, 0x0000FFFF, 1},
    {0x0628, 0x0000FFFF, 0x0000FFFF, 1},  // used by nothing else
    {reg::kPauseTime, 0x0000FFFF, 0x0000FFFF, 1},
};

constexpr CUDL_CAUSE_REGISTERS kCauseRegisters{reg::kInterruptCause, reg::kInterruptCauseSet,
                                               reg::kInterruptMaskClear};

NAL_STATUS _CudlI8259xTestAdapterRegisters(_ADAPTER_LIST* node, u32* failingRegister, u32* cancel) {
  NalStopAdapter(node->AdapterHandle);
  if (failingRegister != nullptr) *failingRegister = kNoFailingRegister;
  const NAL_STATUS status = _CudlPatternTestRows(node, Global_i8259xRegTestMatrix, failingRegister, cancel);
  NalResetAdapter(node->AdapterHandle);
  return status;
}

void _CudlI8259xClearInterruptMask(NAL_ADAPTER_HANDLE adapter) {
  _CudlMaskAndClearCauses(adapter, kCauseRegisters);
}

// The interrupt causes that software can raise.
u32 _CudlI8259xDetermineInterruptBits(NAL_MAC_TYPE type) {
  constexpr u32 kCommonCauses = 0b1101'1111;
  constexpr u32 kCauseOf8259x = 1u << 9;
  return kCommonCauses | (type == NAL_MAC_I8259X ? kCauseOf8259x : 0);
}

bool _CudlI8259xTestInterruptOnAdapter(NAL_ADAPTER_HANDLE adapter) {
  return _CudlCausesLatch(adapter, kCauseRegisters,
                          _CudlI8259xDetermineInterruptBits(NalGetMacType(adapter)));
}

NAL_STATUS _CudlI8259xTestAdapterInterrupt(_ADAPTER_LIST* node) {
  NAL_ADAPTER_HANDLE adapter = node->AdapterHandle;
  _CudlI8259xClearInterruptMask(adapter);
  NalMaskedDebugPrint(NAL_DBG_DIAGNOSTICS, "Resetting Adapter\n");
  NalResetAdapter(adapter);  // it fails only for want of rings, which this test does not need
  const bool passed = _CudlI8259xTestInterruptOnAdapter(adapter);
  NalStopAdapter(adapter);
  return passed ? NAL_SUCCESS : InterruptTestFailed();
}

NAL_STATUS _CudlI8259xTestEeprom(_ADAPTER_LIST* node) {
  return _CudlGenericTestEeprom(node, eeprom::kChecksumWord);
}

NAL_STATUS _CudlI8259xLoopback(_ADAPTER_LIST* node, CUDL_TXRX_PARAMETERS* params, NAL_LINK_SETTINGS* settings,
                               u16 dataLength, const u8* data, u32* cancel) {
  const NAL_STATUS status = _CudlSingleRunLoopback(node, params, settings, dataLength, data, cancel);
  if (status == NoPacketsTransferred()) {
    NalMaskedDebugPrint(NAL_DBG_DIAGNOSTICS, "_CudlI8259xLoopback: Zero packets sent\n");
  }
  return status;
}

constexpr auto _CudlI8259xTestMacLoopback = _CudlGenericTestLoopbackIn<NAL_LOOPBACK_MODE_MAC>;

NAL_STATUS _CudlI8259xUpdateTxStats(_ADAPTER_LIST* node, CUDL_TXRX_PARAMETERS*) {
  NalUpdateTxRxStatistics(node->AdapterHandle, true, false);
  node->VuduzStats.PacketsSent =
      Family(node->AdapterHandle).CounterStatistics[CounterIndex(reg::kGoodFramesTransmitted)];
  return NAL_SUCCESS;
}

NAL_STATUS _CudlI8259xAllocateHwStats(_ADAPTER_LIST* node) {
  return _CudlAllocateHardwareStats(node, sizeof(NAL_I8259X_COUNTER_STATISTICS));
}

NAL_STATUS _CudlI8259xAdapterSpecificInit(_ADAPTER_LIST* node, u32 /*initFlags*/) {
  node->PreferredLoopbackMode = NAL_LOOPBACK_MODE_MAC;
  return NAL_SUCCESS;
}

NAL_STATUS _CudlI8259xGetSupportedTests(_ADAPTER_LIST*, u32* count, u32* ids) {
  CudlTestList list(count, ids);
  list.Add({CUDL_TEST_EEPROM, CUDL_TEST_REGISTERS, CUDL_TEST_INTERRUPT, CUDL_TEST_NETWORK,
            CUDL_TEST_MAC_LOOPBACK, CUDL_TEST_LINK});
  return list.Status();
}

void _CudlI8259xInitFuncPointers(_ADAPTER_LIST* node) {
  node->FunctionPointers = {
      .CudlFuncLoopback = _CudlI8259xLoopback,
      .CudlFuncUpdateTxStats = _CudlI8259xUpdateTxStats,
      .CudlFuncAllocateHwStats = _CudlI8259xAllocateHwStats,
      .CudlFuncAdapterSpecificInit = _CudlI8259xAdapterSpecificInit,
      .CudlFuncTestMacLoopback = _CudlI8259xTestMacLoopback,
      .CudlFuncTestAdapterRegisters = _CudlI8259xTestAdapterRegisters,
      .CudlFuncTestAdapterInterrupt = _CudlI8259xTestAdapterInterrupt,
      .CudlFuncTestEeprom = _CudlI8259xTestEeprom,
      .CudlFuncGetSupportedTests = _CudlI8259xGetSupportedTests,
  };
}

}  // namespace

NAL_STATUS CudlInitFuncPointersModule2(const NAL_DEVICE_LOCATION* location, _ADAPTER_LIST* node) {
  if (!NalIsSupportedDeviceModule2(location)) return DeviceNotSupported();
  _CudlI8259xInitFuncPointers(node);
  return NAL_SUCCESS;
}
