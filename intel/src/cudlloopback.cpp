// The parts of a loopback test that families share.
#include "intel/src/cudlloopback.h"

#include <algorithm>
#include <cstdio>

#include "intel/src/cudl.h"

NAL_STATUS _CudlGenericTestLoopback(_ADAPTER_LIST* node, CUDL_TXRX_PARAMETERS* params,
                                    NAL_LINK_SETTINGS* settings, u16 dataLength, const u8* data, u32* cancel,
                                    u32 mode) {
  // Only the engine's status counts: what fails before it fails there too, except a start that found no
  // memory for the rings, which the engine would take for a transfer that failed.
  NAL_ADAPTER_HANDLE adapter = node->AdapterHandle;
  NalClearAdapterStatistics(adapter);
  if (const NAL_STATUS status = NalStartAdapter(adapter); status == AllocationFailed()) {
    NalStopAdapter(adapter);  // As after a run: whatever the start took is given back.
    return status;
  }
  NAL_LINK_SETTINGS current;
  if (settings == nullptr) {
    NalGetLinkSettings(adapter, &current);
    settings = &current;
  }

  settings->LoopbackMode = mode;
  const ScopeGuard leaveLoopback([&] {
    settings->LoopbackMode = NAL_LOOPBACK_MODE_NONE;
    NalResetLink(adapter, settings, nullptr);
    NalStopAdapter(adapter);
  });
  return _CudlCallSlot(&CUDL_FUNC_POINTERS::CudlFuncLoopback, node, params, settings, dataLength, data,
                       cancel);
}

NAL_STATUS _CudlRunPreconfiguredLoopback(_ADAPTER_LIST* node, bool phy, u32* cancel,
                                         const CUDL_TXRX_PARAMETERS& params) {
  if (!phy) {
    NalMaskedDebugPrint(NAL_DBG_DIAGNOSTICS, "Running MAC loopback");
    return CudlTestMacLoopback(node, nullptr, 0, nullptr, cancel, params);
  }
  if (NalGetMediaType(node->AdapterHandle) == NAL_MEDIA_COPPER) {
    NalMaskedDebugPrint(NAL_DBG_DIAGNOSTICS, "Running PHY loopback");
    return CudlTestPhyLoopback(node, nullptr, 0, nullptr, cancel, params);
  }
  NalMaskedDebugPrint(NAL_DBG_DIAGNOSTICS, "Running Transceiver loopback");
  return CudlTestTcvrLoopback(node, nullptr, 0, nullptr, cancel, params);
}

u32 _CudlGetRestartLimit(const CUDL_TXRX_PARAMETERS* params) {
  return std::max(NalLow32(params->PacketsToSend) / 5000, 3u);
}

bool _CudlRestartLoopback(_ADAPTER_LIST* node, const CUDL_TXRX_PARAMETERS* params,
                          NAL_LINK_SETTINGS* settings) {
  if (params->CheckHwErrors && NalGetHwStatFailures(node->AdapterHandle) > params->HwErrorTolerance)
    return false;
  _CudlStartAdapterForTest(node, params, settings, true);
  node->VuduzStats.PacketsSent = node->VuduzStats.PacketsReceived;
  return true;
}

NAL_STATUS _CudlFinishLoopback(_ADAPTER_LIST* node, NAL_STATUS status) {
  NalDelayMilliseconds(5);
  NalSetTransmitUnit(node->AdapterHandle, false);
  NalSetReceiveUnit(node->AdapterHandle, false);
  return status == NAL_SUCCESS && node->VuduzStats.PacketsSent == 0 ? NoPacketsTransferred() : status;
}

NAL_STATUS _CudlSingleRunLoopback(_ADAPTER_LIST* node, CUDL_TXRX_PARAMETERS* params,
                                  NAL_LINK_SETTINGS* settings, u16 dataLength, const u8* data, u32* cancel) {
  NAL_ADAPTER_HANDLE adapter = node->AdapterHandle;
  NAL_LINK_STATE state;
  NalResetLink(adapter, settings, &state);  // an internal loopback needs no link, so its status says little
  CudlClearAdapterStatistics(node);
  if (state.LoopbackMode != settings->LoopbackMode) return LoopbackFailed();
  NalSetTransmitUnit(adapter, true);
  NalSetReceiveUnit(adapter, true);
  return _CudlFinishLoopback(node, _CudlGenericTestTransmitAndReceiveLockStep(
                                       node, params, node->PermanentNetAddress, dataLength, data, cancel));
}

NAL_STATUS _CudlReportExternalLoopback(NAL_STATUS status, u32 megabits, char* text, const u32* cancel) {
  const bool cancelled = CudlIsCancelled(cancel);
  if (cancelled) status = OperatorTermination();
  if (status != NAL_SUCCESS && text != nullptr) {
    const char* format = cancelled ? "External Loopback Test cancelled by user during %dMbps test.\n"
                                   : "External Loopback Test failed loopback at %dMbps.\n";
    std::snprintf(text, CUDL_EXTERNAL_LOOPBACK_TEXT_SIZE, format, static_cast<u16>(megabits));
  }
  return status;
}
