// The register, interrupt, EEPROM and loopback tests of a 10/100 adapter. It has no FIFO test.
#include "intel/adapters/module1/i8255x_d.h"

#include "intel/adapters/module1/i8255x_link.h"
#include "intel/adapters/module1/i8255x_txrx.h"
#include "intel/adapters/module1/module1.h"
#include "intel/src/cudl.h"

using namespace i8255x;

namespace {

// Registers

constexpr u8 kFirstRevisionWithSelfTest = 8;
constexpr u32 kSelfTestTries = 100;
constexpr u32 kSelfTestAlignment = 16;

bool PassesSelfTest(NAL_ADAPTER_HANDLE adapter, const NalDmaBlock& block) {
  PortReset(adapter, port::kSelectiveReset);
  NalI8255xSetInterrupts(adapter, false);
  if (adapter->RevisionId < kFirstRevisionWithSelfTest) return true;

  NalWriteDma(block.Address(), SelfTestResult{.signature = 0, .failures = NAL_ALL_ONES});
  Write(adapter, csr::kPort, BusAddress(block) | port::kSelfTest);
  NalDelayMilliseconds(20);
  NalI8255xSetInterrupts(adapter, false);
  const auto result = NalReadDma<SelfTestResult>(block.Address());
  return result.signature != 0 && result.failures == 0;
}

void ResetAndStop(NAL_ADAPTER_HANDLE adapter) {
  NalResetAdapter(adapter);
  NalStopAdapter(adapter);
}

NAL_STATUS _CudlI8255xTestAdapterRegisters(_ADAPTER_LIST* node, u32* /*failingRegister*/, u32* /*cancel*/) {
  NAL_ADAPTER_HANDLE adapter = node->AdapterHandle;
  CudlClearAdapterStatistics(node);
  NalI8255xStopAdapter(adapter);
  const NalDmaBlock block = AllocateDma(sizeof(SelfTestResult), kSelfTestAlignment);
  if (!block) {
    ResetAndStop(adapter);
    return AllocationFailed();
  }

  for (u32 tries = 0; tries < kSelfTestTries; ++tries) {
    const bool passed = PassesSelfTest(adapter, block);
    // The self-test wipes the controller's addresses, so it must never meet a started adapter.
    ResetAndStop(adapter);
    if (passed) return NAL_SUCCESS;
  }
  return RegisterTestFailed();
}

// Interrupt

bool _CudlI8255xTestInterruptOnAdapter(NAL_ADAPTER_HANDLE adapter) {
  NalSetInterrupts(adapter, false);
  const u8 control = Read(adapter, csr::kInterruptControl);
  Write(adapter, csr::kAcknowledge, kAllInterrupts);
  Write(adapter, csr::kInterruptControl, control | kMaskInterrupts | kSoftwareInterrupt);
  const bool registered =
      NalWaitAndPoll(100, Microseconds{20}, [&] { return NalI8255xHasInterruptOccurred(adapter); });
  NalMaskedDebugPrint(NAL_DBG_DIAGNOSTICS, registered ? "Interrupt has been registered by the adapter\n"
                                                      : "Interrupt has not been registered by the adapter\n");
  Write(adapter, csr::kInterruptControl, control);
  NalSetInterrupts(adapter, false);
  return registered;
}

NAL_STATUS _CudlI8255xTestAdapterInterrupt(_ADAPTER_LIST* node) {
  CudlClearAdapterStatistics(node);
  NalI8255xStartAdapter(node->AdapterHandle);
  const bool passed = _CudlI8255xTestInterruptOnAdapter(node->AdapterHandle);
  NalStopAdapter(node->AdapterHandle);
  return passed ? NAL_SUCCESS : InterruptTestFailed();
}

// EEPROM

NAL_STATUS _CudlI8255xTestEeprom(_ADAPTER_LIST* node) {
  u32 words = 0;
  if (NalGetEepromSize(node->AdapterHandle, &words) != NAL_SUCCESS) return EepromTestFailed();
  return _CudlGenericTestEeprom(node, static_cast<u16>(words - 1));
}

// Loopbacks

NAL_STATUS _CudlI8255xLoopback(_ADAPTER_LIST* node, CUDL_TXRX_PARAMETERS* params, NAL_LINK_SETTINGS* settings,
                               u16 dataLength, const u8* data, u32* cancel) {
  NalReadAdapterMacAddress(node->AdapterHandle, node->PermanentNetAddress);
  const NAL_STATUS status = _CudlSingleRunLoopback(node, params, settings, dataLength, data, cancel);
  if (status == LoopbackFailed()) {
    NalMaskedDebugPrint(NAL_DBG_DIAGNOSTICS,
                        "_CudlI8255xLoopback: Loopback Mode in LinkSettings and LinkState is different\n");
  } else if (status == NoPacketsTransferred()) {
    NalMaskedDebugPrint(NAL_DBG_DIAGNOSTICS, "_CudlI8255xLoopback: Zero packets sent\n");
  }
  return status;
}

constexpr auto _CudlI8255xTestMacLoopback = _CudlGenericTestLoopbackIn<NAL_LOOPBACK_MODE_MAC>;

NAL_STATUS _CudlI8255xTestPhyLoopback(_ADAPTER_LIST* node, CUDL_TXRX_PARAMETERS* params,
                                      NAL_LINK_SETTINGS* settings, u16 dataLength, const u8* data,
                                      u32* cancel) {
  NAL_LINK_SETTINGS own = node->AdapterHandle->LinkSettings;
  if (settings == nullptr) settings = &own;
  settings->ForcedSpeedDuplex = NAL_SPEED_MAXIMUM;
  return _CudlGenericTestLoopback(node, params, settings, dataLength, data, cancel, NAL_LOOPBACK_MODE_PHY);
}

bool CanLoopInPhy(NAL_ADAPTER_HANDLE adapter) { return !phy::HasQuickStatus(PhyId(adapter)); }

NAL_STATUS _CudlI8255xPreconfiguredLoopbackTest(_ADAPTER_LIST* node, bool phy, u32* cancel) {
  const auto test = phy && CanLoopInPhy(node->AdapterHandle) ? CudlTestPhyLoopback : CudlTestMacLoopback;
  CUDL_TXRX_PARAMETERS params = _CudlRandomFrameParameters(10'000, 100, 1510);
  params.ContinueOnMissingPacket = true;
  return test(node, nullptr, 0, nullptr, cancel, params);
}

NAL_STATUS AttemptExternalLoopback(_ADAPTER_LIST* node, u32 speed, u32 frames, u32* cancel) {
  if (const NAL_STATUS status = NalResetAdapter(node->AdapterHandle)) {
    NalMaskedDebugPrint(NAL_DBG_DIAGNOSTICS,
                        "_CudlI8255xPerformExternalLoopback: NalResetAdapter Failed %x\n", status);
    return AdapterNotReady();
  }
  if (!_CudlPollForValidLinkState(node, cancel, 0, false)) return NoLink();
  CUDL_TXRX_PARAMETERS params = _CudlExternalLoopbackParameters(frames);
  // The advertisement is for the negotiation that follows the run.
  NAL_LINK_SETTINGS settings{.AutoNegAdvertisedSpeedDuplex = kCopperSpeeds,
                             .ForcedSpeedDuplex = speed,
                             .LoopbackMode = NAL_LOOPBACK_MODE_EXTERNAL};
  return _CudlI8255xTestExternalLoopback(node, &params, &settings, 0, nullptr, cancel);
}

NAL_STATUS _CudlI8255xPerformExternalLoopback(_ADAPTER_LIST* node, u32 megabits, u32 frames, char* text,
                                              u32* cancel) {
  constexpr u32 kAttempts = 3;
  NAL_STATUS status = AdapterNotReady();
  for (u32 attempt = 0; attempt < kAttempts && !CudlIsCancelled(cancel); ++attempt) {
    status = AttemptExternalLoopback(node, megabits == 10 ? NAL_SPEED_10_FULL : NAL_SPEED_100_FULL, frames,
                                     cancel);
    if (status == NAL_SUCCESS || status == NoLink()) break;
  }
  return _CudlReportExternalLoopback(status, megabits, text, cancel);
}

NAL_STATUS _CudlI8255xExternalLoopbackTest(_ADAPTER_LIST* node, const u32* counts, char* text, u32* cancel) {
  if (counts == nullptr) return LoopbackFailed();
  if (counts[0] == 0 && counts[1] == 0) return NAL_INVALID_PARAMETER;
  if (text != nullptr) text[0] = '\0';
  for (const u32 megabits : {10, 100}) {
    const u32 frames = *counts++;
    if (frames == 0) continue;
    if (const NAL_STATUS status = _CudlI8255xPerformExternalLoopback(node, megabits, frames, text, cancel)) {
      NalMaskedDebugPrint(NAL_DBG_DIAGNOSTICS, "Extlb returns %08x\n", status);
      return status;
    }
  }
  NalMaskedDebugPrint(NAL_DBG_DIAGNOSTICS, "ExternalLoopback test - successful.\n");
  return NAL_SUCCESS;
}

// The node

NAL_STATUS _CudlI8255xUpdateTxStats(_ADAPTER_LIST* node, CUDL_TXRX_PARAMETERS*) {
  NalUpdateTxRxStatistics(node->AdapterHandle, true, false);
  node->VuduzStats.PacketsSent = Family(node->AdapterHandle).Statistics[statistic::kGoodFramesTransmitted];
  return NAL_SUCCESS;
}

NAL_STATUS _CudlI8255xAllocateHwStats(_ADAPTER_LIST* node) {
  return _CudlAllocateHardwareStats(node, sizeof(NAL_I8255X_STATISTICS));
}

NAL_STATUS _CudlI8255xAdapterSpecificInit(_ADAPTER_LIST* node, u32 initFlags) {
  if (!(initFlags & NAL_INIT_HARDWARE)) return NAL_SUCCESS;
  if (NalGetMediaType(node->AdapterHandle) == NAL_MEDIA_FIBER) {
    node->PreferredLoopbackMode = NAL_LOOPBACK_MODE_TRANSCEIVER;
  } else {
    node->PreferredLoopbackMode =
        CanLoopInPhy(node->AdapterHandle) ? NAL_LOOPBACK_MODE_PHY : NAL_LOOPBACK_MODE_MAC;
  }
  return NAL_SUCCESS;
}

NAL_STATUS _CudlI8255xGetSupportedTests(_ADAPTER_LIST* node, u32* count, u32* ids) {
  const NAL_MAC_TYPE type = NalGetMacType(node->AdapterHandle);
  CudlTestList list(count, ids);
  list.Add({CUDL_TEST_EEPROM, CUDL_TEST_REGISTERS, CUDL_TEST_INTERRUPT, CUDL_TEST_NETWORK,
            CUDL_TEST_PHY_LOOPBACK, CUDL_TEST_MAC_LOOPBACK, CUDL_TEST_LINK, CUDL_TEST_MODEM,
            CUDL_TEST_EXTERNAL_LOOPBACK});
  list.AddIf(type == kMacEkronCableTest1 || type == kMacEkronCableTest2, {CUDL_TEST_CABLE});
  return NAL_SUCCESS;  // only the count shows that the room was too small
}

void _CudlI8255xInitFuncPointers(_ADAPTER_LIST* node) {
  node->FunctionPointers = {
      .CudlFuncLoopback = _CudlI8255xLoopback,
      .CudlFuncUpdateTxStats = _CudlI8255xUpdateTxStats,
      .CudlFuncAllocateHwStats = _CudlI8255xAllocateHwStats,
      .CudlFuncAdapterSpecificInit = _CudlI8255xAdapterSpecificInit,
      .CudlFuncTestPhyLoopback = _CudlI8255xTestPhyLoopback,
      .CudlFuncTestMacLoopback = _CudlI8255xTestMacLoopback,
      .CudlFuncTestAdapterRegisters = _CudlI8255xTestAdapterRegisters,
      .CudlFuncTestAdapterInterrupt = _CudlI8255xTestAdapterInterrupt,
      .CudlFuncTestEeprom = _CudlI8255xTestEeprom,
      .CudlFuncPreconfiguredLoopbackTest = _CudlI8255xPreconfiguredLoopbackTest,
      .CudlFuncPreconfiguredExtendedLoopbackTest = _CudlI8255xPreconfiguredLoopbackTest,
      .CudlFuncGetSupportedTests = _CudlI8255xGetSupportedTests,
      .CudlFuncExternalLoopbackTest = _CudlI8255xExternalLoopbackTest,
  };
}

}  // namespace

NAL_STATUS _CudlI8255xTestExternalLoopback(_ADAPTER_LIST* node, CUDL_TXRX_PARAMETERS* params,
                                           NAL_LINK_SETTINGS* settings, u16 dataLength, const u8* data,
                                           u32* cancel) {
  // Only the engine's status counts: what fails before it fails there too.
  NAL_ADAPTER_HANDLE adapter = node->AdapterHandle;
  CudlClearAdapterStatistics(node);
  NalStartAdapter(adapter);
  NAL_LINK_STATE unused;
  NalGetLinkState(adapter, &unused);  // the read clears what the PHY has latched
  NAL_LINK_SETTINGS own = adapter->LinkSettings;
  if (settings == nullptr) {
    own.LoopbackMode = NAL_LOOPBACK_MODE_EXTERNAL;
    own.ForcedSpeedDuplex = NAL_SPEED_MAXIMUM;
    settings = &own;
  }
  settings->AutoNegWaitToComplete = true;
  settings->AutoNegEnabled = false;
  const NAL_STATUS status = _CudlI8255xLoopback(node, params, settings, dataLength, data, cancel);

  settings->AutoNegEnabled = true;
  settings->LoopbackMode = NAL_LOOPBACK_MODE_NONE;
  NalResetLink(adapter, settings, nullptr);
  return status;
}

NAL_STATUS CudlInitFuncPointersModule1(const NAL_DEVICE_LOCATION* location, _ADAPTER_LIST* node) {
  if (!NalIsSupportedDeviceModule1(location)) return DeviceNotSupported();
  _CudlI8255xInitFuncPointers(node);
  return NAL_SUCCESS;
}
