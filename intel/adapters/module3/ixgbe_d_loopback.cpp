// The loopback engine and the preconfigured loopback.
#include "intel/adapters/module3/ixgbe_d.h"
#include "intel/adapters/module3/ixgbe_i.h"
#include "intel/adapters/module3/ixgbe_link.h"
#include "intel/shared/ixgbe/ixgbe_phy.h"

using namespace ixgbe;

namespace {

NAL_STATUS RunPasses(_ADAPTER_LIST* node, CUDL_TXRX_PARAMETERS* params, NAL_LINK_SETTINGS* settings,
                     u16 dataLength, const u8* data, u32* cancel) {
  const CUDL_VUDUZ_STATS& stats = node->VuduzStats;
  const u32 restart_limit = _CudlGetRestartLimit(params);
  for (u32 restarts = 1;; ++restarts) {
    const u64 sent_before = stats.PacketsSent;
    const NAL_STATUS result = _CudlGenericTestTransmitAndReceiveLockStep(
        node, params, node->PermanentNetAddress, dataLength, data, cancel);
    // A path that loses its very first frame is broken, not in need of a restart.
    if (result != PacketNotReceived() || CudlIsCancelled(cancel) || stats.PacketsSent - sent_before < 2) {
      return result;
    }
    if (!_CudlRestartLoopback(node, params, settings)) {
      NalMaskedDebugPrint(NAL_DBG_DIAGNOSTICS,
                          "_CudlIxgbeLoopback returning error due to HW errors (CRC or Alignment errors)\n");
      return result;
    }
    if (restarts > restart_limit || stats.PacketsReceived >= params->PacketsToSend) return result;
  }
}

}  // namespace

NAL_STATUS _CudlIxgbeLoopback(_ADAPTER_LIST* node, CUDL_TXRX_PARAMETERS* params, NAL_LINK_SETTINGS* settings,
                              u16 dataLength, const u8* data, u32* cancel) {
  constexpr u16 kLowPower = Bit(11);
  NAL_ADAPTER_HANDLE adapter = node->AdapterHandle;
  if (params->GenerateRandomPacketData || params->GenerateRandomPayloadData)
    _CudlShuffleRandomTable(node, false);
  NalReadAdapterMacAddress(adapter, node->PermanentNetAddress);

  NAL_LINK_STATE state;
  NalResetLink(adapter, settings, &state);
  if (HasPhyLoopback(adapter)) ModifyPhy(Hw(adapter), mmd::kPma, mmd::kControl, kLowPower, 0);
  if (params->ClearStatsCounts) CudlClearAdapterStatistics(node);
  if (state.LoopbackMode != settings->LoopbackMode) {
    NalMaskedDebugPrint(NAL_DBG_DIAGNOSTICS,
                        "Failing loopbackmode because loopback state could not be established");
    return LoopbackSetupFailed();
  }

  NalSetTransmitUnit(adapter, true);
  NAL_STATUS result = NalSetReceiveUnit(adapter, true);
  if (result == NAL_SUCCESS) result = RunPasses(node, params, settings, dataLength, data, cancel);
  result = _CudlFinishLoopback(node, result);
  NalGetAdapterStatistics(adapter, node->HardwareStats.get(),
                          node->HardwareStatsSize);  // for the record only
  return result;
}

NAL_STATUS _CudlIxgbePerformPreconfiguredLoopbackTest(_ADAPTER_LIST* node, bool phy, bool /*extended*/,
                                                      u32* cancel) {
  NAL_ADAPTER_HANDLE adapter = node->AdapterHandle;
  NAL_LINK_SETTINGS settings = adapter->LinkSettings;
  const NAL_STATUS result =
      _CudlRunPreconfiguredLoopback(node, phy, cancel, _CudlRandomFrameParameters(50'000, 64, 4096));

  NalSetResetDelay(adapter, 0);
  settings.LoopbackMode = NAL_LOOPBACK_MODE_NONE;
  NalResetLink(adapter, &settings, nullptr);
  NalStopAdapter(adapter);
  return result;
}

NAL_STATUS _CudlIxgbePreconfiguredLoopbackTest(_ADAPTER_LIST* node, bool phy, u32* cancel) {
  return _CudlIxgbePerformPreconfiguredLoopbackTest(node, phy, false, cancel);
}
