// The external loopback test of the gigabit family: frames through a plug, at each speed in turn.
#include "intel/adapters/module0/i8254x_d.h"

namespace {

struct PlugSpeed {
  u32 megabits;
  u32 forced;
};
constexpr PlugSpeed kPlugSpeeds[] = {
    {10, NAL_SPEED_10_FULL}, {100, NAL_SPEED_100_FULL}, {1000, NAL_SPEED_MAXIMUM}};

// The engine finds out by itself whether the steps before it have worked, except a reset that found no
// memory for the rings, which it would take for a transfer that failed.
NAL_STATUS TryThroughPlug(_ADAPTER_LIST* node, const PlugSpeed& speed, CUDL_TXRX_PARAMETERS* params,
                          u32* cancel) {
  NAL_ADAPTER_HANDLE adapter = node->AdapterHandle;
  NAL_LINK_SETTINGS settings{
      .AutoNegEnabled = true, .ForcedSpeedDuplex = speed.forced, .LoopbackMode = NAL_LOOPBACK_MODE_EXTERNAL};
  if (const NAL_STATUS status = NalResetAdapter(adapter); status == AllocationFailed()) return status;
  NalResetLink(adapter, &settings, nullptr);
  NalSetTransmitUnit(adapter, true);
  NalSetReceiveUnit(adapter, true);
  return _CudlGenericTestTransmitAndReceiveLockStepWithMngTolerance(node, params, node->PermanentNetAddress,
                                                                    0, nullptr, cancel);
}

NAL_STATUS _CudlI8254xPerformExternalLoopback(_ADAPTER_LIST* node, const PlugSpeed& speed, u32 count,
                                              char* text, u32* cancel) {
  NAL_ADAPTER_HANDLE adapter = node->AdapterHandle;
  NAL_LINK_SETTINGS ordinary;
  NalGetLinkSettings(adapter, &ordinary);
  CudlClearAdapterStatistics(node);
  CUDL_TXRX_PARAMETERS params = _CudlExternalLoopbackParameters(count);
  params.ConfirmEveryTransmit = true;

  NAL_STATUS status = NAL_SUCCESS;
  for (int attempt = 0; attempt < 5; ++attempt) {
    status = TryThroughPlug(node, speed, &params, cancel);
    if (status != PacketNotReceived() && status != NoLink()) break;
  }
  const CUDL_VUDUZ_STATS& counted = node->VuduzStats;
  if (status == NAL_SUCCESS && (counted.VerificationErrors != 0 || counted.VerificationSuccess < count)) {
    status = ExternalLoopbackFailed();
  }

  ordinary.LoopbackMode = NAL_LOOPBACK_MODE_NONE;
  NalResetLink(adapter, &ordinary, nullptr);  // With the plug in, there may well be no link.
  NalStopAdapter(adapter);
  return _CudlReportExternalLoopback(status, speed.megabits, text, cancel);
}

}  // namespace

NAL_STATUS _CudlI8254xExternalLoopbackTest(_ADAPTER_LIST* node, const u32* counts, char* text, u32* cancel) {
  if (!counts) return LoopbackFailed();
  if (counts[0] == 0 && counts[1] == 0 && counts[2] == 0) return NAL_INVALID_PARAMETER;
  if (text) text[0] = '\0';

  const u32 speeds = node->AdapterHandle->MacType < NAL_MAC_82541 ? 2 : 3;
  for (u32 i = 0; i < speeds; ++i) {
    if (counts[i] == 0) continue;
    if (const NAL_STATUS status =
            _CudlI8254xPerformExternalLoopback(node, kPlugSpeeds[i], counts[i], text, cancel)) {
      return status;
    }
  }
  return NAL_SUCCESS;
}
