// The loopback tests of the gigabit family in which frames turn back inside the adapter.
#include "intel/adapters/module0/i8254x_d.h"
#include "intel/adapters/module0/i8254x_fifo.h"
#include "intel/adapters/module0/i8254x_i.h"

using namespace e1000;
using namespace i8254x;

namespace {

void PrepareRound(NAL_ADAPTER_HANDLE adapter, CUDL_TXRX_PARAMETERS* params) {
  // Only the test's own frames should arrive, and damaged ones too, so that they can be told from lost ones.
  NalModifyMacRegister32(adapter, reg::RCTL, rctl::kBroadcast | rctl::kAllMulticast, rctl::kStoreBadPackets);
  if (Hw(adapter)->phy.type == e1000_phy_ife) NalDelayMilliseconds(2000);
  if (adapter->MacType == NAL_MAC_PCH) params->StopOnCrcError = false;
}

// A round lasts until a frame goes missing; there is one for every 5,000 frames.
u64 RoundLimit(const CUDL_TXRX_PARAMETERS* params) {
  return params->PacketsToSend == CUDL_NO_LIMIT ? 1 : std::max<u64>(params->PacketsToSend / 5000, 1);
}

NAL_STATUS RunRounds(_ADAPTER_LIST* node, CUDL_TXRX_PARAMETERS* params, NAL_LINK_SETTINGS* settings,
                     u16 dataLength, const u8* data, u32* cancel) {
  const u64 rounds = std::min<u64>(RoundLimit(params), _CudlGetRestartLimit(params) + 1);
  NAL_STATUS status = NAL_SUCCESS;
  for (u64 round = 0; round < rounds && node->VuduzStats.PacketsSent < params->PacketsToSend; ++round) {
    PrepareRound(node->AdapterHandle, params);
    status = _CudlGenericTestTransmitAndReceiveLockStep(node, params, node->PermanentNetAddress, dataLength,
                                                        data, cancel);
    if (status != PacketNotReceived() || CudlIsCancelled(cancel)) break;
    if (!params->ContinueOnMissingPacket && params->MaxRestarts < round) break;
    if (!_CudlRestartLoopback(node, params, settings)) break;
  }
  return status;
}

CUDL_TXRX_PARAMETERS PreconfiguredParameters(NAL_ADAPTER_HANDLE adapter, u32 largestFrame) {
  return _CudlRandomFrameParameters(Hw(adapter)->mac.fpga_platform ? 500 : 50000, 64, largestFrame);
}

NAL_STATUS _CudlPchPerformPreconfiguredLoopbackTest(_ADAPTER_LIST* node, bool phy, u32* cancel) {
  const auto test = phy ? CudlTestPhyLoopback : CudlTestMacLoopback;
  return test(node, nullptr, 0, nullptr, cancel, PreconfiguredParameters(node->AdapterHandle, 1024));
}

void _CudlI8254xSetPba(_ADAPTER_LIST* node, u32 pass) {
  _NalI8254xPartitionFifo(node->AdapterHandle,
                          pass == 1 ? FifoSplit::kLargestReceive : FifoSplit::kSmallestReceive);
}

NAL_STATUS _CudlI8254xPerformPreconfiguredLoopbackTest(_ADAPTER_LIST* node, bool phy, u32* cancel) {
  NAL_ADAPTER_HANDLE adapter = node->AdapterHandle;
  const CUDL_TXRX_PARAMETERS params = PreconfiguredParameters(adapter, 4096);
  const bool hasSplit = adapter->MacType < NAL_MAC_82576;
  const u32 split = hasSplit ? _NalReadMacReg(adapter, reg::PBA) : 0;
  ScopeGuard restoreSplit([&] {
    if (hasSplit && _NalReadMacReg(adapter, reg::PBA) != split)
      NalWriteMacRegister32(adapter, reg::PBA, split);
  });

  if (adapter->MacType < NAL_MAC_82541) return _CudlRunPreconfiguredLoopback(node, phy, cancel, params);
  NAL_STATUS status = NAL_SUCCESS;
  // A pass begins by clearing the cancel word, so the second must not follow a cancelled first.
  for (u32 pass = 0; pass < 2 && status == NAL_SUCCESS && (pass == 0 || !CudlIsCancelled(cancel)); ++pass) {
    _CudlI8254xSetPba(node, pass);
    status = _CudlRunPreconfiguredLoopback(node, phy, cancel, params);
  }
  return status;
}

}  // namespace

NAL_STATUS _CudlI8254xLoopback(_ADAPTER_LIST* node, CUDL_TXRX_PARAMETERS* params, NAL_LINK_SETTINGS* settings,
                               u16 dataLength, const u8* data, u32* cancel) {
  NAL_ADAPTER_HANDLE adapter = node->AdapterHandle;
  if (params->HasRandomData()) _CudlShuffleRandomTable(node, false);
  params->TxQueueNumber = CUDL_ROUND_ROBIN;
  NalReadAdapterMacAddress(adapter, node->PermanentNetAddress);

  NAL_LINK_STATE state;
  NalResetLink(adapter, settings, &state);  // A loopback needs no link; it is the mode that counts.
  if (params->ClearStatsCounts) CudlClearAdapterStatistics(node);
  if (state.LoopbackMode != settings->LoopbackMode) return LoopbackSetupFailed();

  NalSetTransmitUnit(adapter, true);
  NalSetReceiveUnit(adapter, true);
  const NAL_STATUS status =
      _CudlFinishLoopback(node, RunRounds(node, params, settings, dataLength, data, cancel));
  // For the record only.
  NalGetAdapterStatistics(adapter, node->HardwareStats.get(), node->HardwareStatsSize);
  return status;
}

NAL_STATUS _CudlI8254xTestLoopback(_ADAPTER_LIST* node, CUDL_TXRX_PARAMETERS* params,
                                   NAL_LINK_SETTINGS* settings, u16 dataLength, const u8* data, u32* cancel,
                                   u32 mode) {
  return _CudlGenericTestLoopback(node, params, settings, dataLength, data, cancel, mode);
}

NAL_STATUS _CudlI8254xTestMacLoopback(_ADAPTER_LIST* node, CUDL_TXRX_PARAMETERS* params,
                                      NAL_LINK_SETTINGS* settings, u16 dataLength, const u8* data,
                                      u32* cancel) {
  return _CudlI8254xTestLoopback(node, params, settings, dataLength, data, cancel, NAL_LOOPBACK_MODE_MAC);
}

NAL_STATUS _CudlI8254xTestPhyLoopback(_ADAPTER_LIST* node, CUDL_TXRX_PARAMETERS* params,
                                      NAL_LINK_SETTINGS* settings, u16 dataLength, const u8* data,
                                      u32* cancel) {
  return _CudlI8254xTestLoopback(node, params, settings, dataLength, data, cancel, NAL_LOOPBACK_MODE_PHY);
}

NAL_STATUS _CudlI8254xTestTransceiverLoopback(_ADAPTER_LIST* node, CUDL_TXRX_PARAMETERS* params,
                                              NAL_LINK_SETTINGS* settings, u16 dataLength, const u8* data,
                                              u32* cancel) {
  return _CudlI8254xTestLoopback(node, params, settings, dataLength, data, cancel,
                                 NAL_LOOPBACK_MODE_TRANSCEIVER);
}

NAL_STATUS _CudlI8254xPreconfiguredLoopbackTest(_ADAPTER_LIST* node, bool phy, u32* cancel) {
  return node->AdapterHandle->MacType == NAL_MAC_PCH
             ? _CudlPchPerformPreconfiguredLoopbackTest(node, phy, cancel)
             : _CudlI8254xPerformPreconfiguredLoopbackTest(node, phy, cancel);
}
