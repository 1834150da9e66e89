// The single steps of a transfer test.
#include "intel/src/cudltransfer.h"

#include <algorithm>
#include <cstring>

#include "intel/src/cudl.h"

namespace {

constexpr u32 kDefaultLinkTimeoutMs = 10000;
constexpr u32 kLinkPollMs = 100;
constexpr u32 kLinkSettleMs = 1000;
constexpr u32 kFixedLinkWaitMs = 5000;
constexpr u32 kDefaultPacingMicroseconds = 2;
constexpr u32 kReceiveTimeoutMs = 200;
constexpr u32 kReceivePollMicroseconds = 5;
// More than any ring holds; it ends the search on a wire that never falls silent.
constexpr u32 kMostForeignFrames = 4096;
constexpr u32 kLastVlanId = 4094;

constexpr u8 kBroadcastAddress[NAL_MAC_ADDRESS_LENGTH] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr u8 kAnyAddress[NAL_MAC_ADDRESS_LENGTH] = {};

u32 Global_RoundRobinTxQueue = 0;
u32 Global_RoundRobinRxQueue = 0;

u32 NextInTurn(u32 value, u32 count) { return value + 1 < count ? value + 1 : 0; }

bool IsSameAddress(const u8* a, const u8* b) { return std::memcmp(a, b, NAL_MAC_ADDRESS_LENGTH) == 0; }

void SelectNextEnabledRxQueue(NAL_ADAPTER_HANDLE adapter) {
  const u32 count = NalGetRxQueueCount(adapter);
  for (u32 tried = Global_RoundRobinRxQueue; tried < count; ++tried) {
    Global_RoundRobinRxQueue = NextInTurn(Global_RoundRobinRxQueue, count);
    if (NalIsQueueEnabled(adapter, Global_RoundRobinRxQueue, false)) {
      NalSetCurrentRxQueue(adapter, Global_RoundRobinRxQueue);
      return;
    }
  }
}

NAL_STATUS TransmitWithCustomDescriptors(NAL_ADAPTER_HANDLE adapter, const CUDL_TXRX_PARAMETERS* params,
                                         u32 queue, const u8* frame, u32 length, u32* flags) {
  const auto& [data, context] = params->CustomDescriptor;
  NAL_STATUS status = NAL_SUCCESS;
  if (context.Low != 0 || context.High != 0) status = NalTransmitDescriptorOnQueue(adapter, queue, &context);
  if (status != NAL_SUCCESS || data.High == 0) return status;

  // The descriptor can shorten the frame, but there is nothing beyond its end to send.
  if (const u32 ownLength = data.High & 0xFFFF; ownLength != 0) length = std::min(length, ownLength);
  return params->ConfirmEveryTransmit
             ? NalTransmitDataAndDescOnQueueAndConfirm(adapter, queue, frame, length,
                                                       NAL_DEFAULT_CONFIRM_TIMEOUT, flags, &data)
             : NalTransmitDataAndDescriptorOnQueue(adapter, queue, frame, length, flags, &data);
}

NAL_STATUS Transmit(NAL_ADAPTER_HANDLE adapter, const CUDL_TXRX_PARAMETERS* params, u32 queue,
                    const u8* frame, u32 length, u32* flags) {
  if (params->UseCustomDescriptor)
    return TransmitWithCustomDescriptors(adapter, params, queue, frame, length, flags);
  return params->ConfirmEveryTransmit ? NalTransmitDataOnQueueAndConfirm(adapter, queue, frame, length,
                                                                         NAL_DEFAULT_CONFIRM_TIMEOUT, flags)
                                      : NalTransmitDataOnQueue(adapter, queue, frame, length, flags);
}

u32 CountWaitingFrames(_ADAPTER_LIST* node, u32 queue) {
  u32 count = 0;
  return NalGetReceiveResourceCountOnQueue(node->AdapterHandle, queue, &count) == NAL_SUCCESS ? count : 0;
}

u32 NextEnabledVlanId(NAL_ADAPTER_HANDLE adapter, u32 id) {
  for (u32 tried = 0; tried <= kLastVlanId; ++tried) {
    id = NextInTurn(id, kLastVlanId + 1);
    if (NalIsVlanIdEnabled(adapter, id)) return id;
  }
  return 0;
}

}  // namespace

NAL_STATUS _CudlStartAdapterForTest(_ADAPTER_LIST* node, const CUDL_TXRX_PARAMETERS* params,
                                    NAL_LINK_SETTINGS* settings, bool enableUnits) {
  // The statuses that are ignored here show in the transfer that follows.
  NAL_ADAPTER_HANDLE adapter = node->AdapterHandle;
  if (params != nullptr && params->HasRandomData()) _CudlShuffleRandomTable(node, false);
  if (params == nullptr || !params->DontResetAdapter) {
    NalResetAdapter(adapter);
  } else if (!params->DontStartAdapter) {
    NalStartAdapter(adapter);
  }
  if (settings != nullptr) NalResetLink(adapter, settings, nullptr);
  const bool refused = params != nullptr && NalSetOffloadMode(adapter, params->OffloadMode) != NAL_SUCCESS;
  node->CachedLinkState = {};
  if (enableUnits) {
    NalSetTransmitUnit(adapter, true);
    NalSetReceiveUnit(adapter, true);
  }
  return refused ? NAL_INVALID_PARAMETER : NAL_SUCCESS;
}

bool _CudlCheckForValidLinkState(_ADAPTER_LIST* node) {
  // Some modules report "no link" in a loopback, so the record counts and the status does not.
  NAL_LINK_STATE& state = node->CachedLinkState = {};
  NalGetLinkState(node->AdapterHandle, &state);
  return state.LinkEstablished || state.LoopbackMode == NAL_LOOPBACK_MODE_MAC ||
         state.LoopbackMode == NAL_LOOPBACK_MODE_PHY || state.LoopbackMode == NAL_LOOPBACK_MODE_TRANSCEIVER;
}

bool _CudlPollForValidLinkState(_ADAPTER_LIST* node, u32* cancel, u32 timeoutMs, bool fixedWait) {
  if (const auto own = node->FunctionPointers.CudlFuncPollForValidLinkState)
    return own(node, cancel, timeoutMs, fixedWait);
  if (fixedWait) {
    NalDelayMilliseconds(kFixedLinkWaitMs + kLinkSettleMs);
    return true;
  }
  if (CudlIsCancelled(cancel)) return false;

  const u32 tries = ((timeoutMs != 0 ? timeoutMs : kDefaultLinkTimeoutMs) - 1) / kLinkPollMs + 1;
  bool usable = false;
  NalWaitAndPoll(tries, Milliseconds{kLinkPollMs}, [&] {
    _CudlDetermineAndRunTxRxCallback(node);
    usable = _CudlCheckForValidLinkState(node);
    return usable || CudlIsCancelled(cancel);
  });
  if (usable) NalDelayMilliseconds(kLinkSettleMs);
  return usable;
}

void _CudlSetTxRxQueue(_ADAPTER_LIST* node, const CUDL_TXRX_PARAMETERS* params, bool transmit) {
  NAL_ADAPTER_HANDLE adapter = node->AdapterHandle;
  if (transmit && params->TxQueueNumber == CUDL_ROUND_ROBIN) {
    Global_RoundRobinTxQueue = NextInTurn(Global_RoundRobinTxQueue, NalGetTxQueueCount(adapter));
    NalSetCurrentTxQueue(adapter, Global_RoundRobinTxQueue);
  } else if (transmit) {
    NalSetCurrentTxQueue(adapter, params->TxQueueNumber);
  } else if (params->RxQueueNumber == CUDL_ROUND_ROBIN) {
    SelectNextEnabledRxQueue(adapter);
  } else {
    NalSetCurrentRxQueue(adapter, params->RxQueueNumber);
  }
}

NAL_STATUS _CudlUpdateTxStats(_ADAPTER_LIST* node, CUDL_TXRX_PARAMETERS* params) {
  if (params->UseCudlHardwareStats) {
    const NAL_STATUS status = _CudlCallSlot(&CUDL_FUNC_POINTERS::CudlFuncUpdateTxStats, node, params);
    if (status != NotImplemented()) return status;
  }
  ++node->VuduzStats.PacketsSent;
  return NAL_SUCCESS;
}

NAL_STATUS _CudlSendOnePacket(_ADAPTER_LIST* node, CUDL_TXRX_PARAMETERS* params, u32 queue, const u8* frame,
                              u32 length, u32* flags) {
  u32 defaultFlags = NAL_TX_FLAG_END_OF_PACKET;
  NAL_STATUS status =
      Transmit(node->AdapterHandle, params, queue, frame, length, flags != nullptr ? flags : &defaultFlags);
  if (status != NAL_SUCCESS) return status;
  status = _CudlUpdateTxStats(node, params);
  if (!params->TxPacketPacingDisabled) {
    const u32 pacing = params->PacketPacingMicrosecondValue;
    NalDelayMicroseconds(pacing != 0 ? pacing : kDefaultPacingMicroseconds);
  }
  return status;
}

u32 _CudlPollForPendingRxResource(_ADAPTER_LIST* node, u32 queue, u32 milliseconds) {
  u32 count = 0;
  NalPoll(milliseconds * (1000 / kReceivePollMicroseconds), Microseconds{kReceivePollMicroseconds}, [&] {
    count = CountWaitingFrames(node, queue);
    if (count == 0 && queue == 0) _CudlDetermineAndRunTxRxCallback(node);
    return count != 0;
  });
  return count;
}

NAL_STATUS _CudlPollForAndReceivePacket(_ADAPTER_LIST* node, const CUDL_TXRX_PARAMETERS* params, u32 queue,
                                        u8* buffer, u32* length, u32* flags, u32 cleared) {
  const u32 room = *length;
  if (room < 2 * NAL_MAC_ADDRESS_LENGTH) return NAL_INVALID_PARAMETER;
  if (_CudlPollForPendingRxResource(node, queue, kReceiveTimeoutMs) == 0) return PacketNotReceived();

  cleared = std::clamp<u32>(cleared, 2 * NAL_MAC_ADDRESS_LENGTH, room);
  for (u32 taken = 0; taken < kMostForeignFrames; ++taken) {
    std::memset(buffer, 0, cleared);
    *length = room;
    u32 receiveFlags = 0;
    if (NalReceiveDataOnQueue(node->AdapterHandle, queue, buffer, length, &receiveFlags) != NAL_SUCCESS)
      return PacketNotReceived();
    *length = std::min(*length, room);
    if (flags != nullptr) *flags = receiveFlags;
    if (_CudlIsPacketMyPacketOnQueue(node, buffer, params, queue)) {
      ++node->VuduzStats.PacketsReceived;
      return NAL_SUCCESS;
    }
    if (CountWaitingFrames(node, queue) == 0) break;
  }
  return PacketFailedValidation();
}

bool _CudlIsPacketMyPacketOnQueue(_ADAPTER_LIST* node, const u8* frame, const CUDL_TXRX_PARAMETERS* params,
                                  u32 queue) {
  const bool addressedToUs = IsSameAddress(frame, node->PermanentNetAddress) ||
                             (params->AcceptBroadcastPackets && IsSameAddress(frame, kBroadcastAddress)) ||
                             NalCheckMacAdrForQueue(node->AdapterHandle, frame, queue);
  const bool anySource =
      !params->CheckSourceAddress || IsSameAddress(params->ExpectedSourceAddress, kAnyAddress);
  return addressedToUs &&
         (anySource || IsSameAddress(frame + NAL_MAC_ADDRESS_LENGTH, params->ExpectedSourceAddress));
}

void _CudlSetVlanTxFlag(_ADAPTER_LIST* node, const CUDL_TXRX_PARAMETERS* params, u32* txFlags, u32* vlanId) {
  if (params->VlanFilterintEnabled) {
    *vlanId = NextEnabledVlanId(node->AdapterHandle, *vlanId);
  } else if (params->VlanStrippingEnabled) {
    *vlanId = NextInTurn(*vlanId, kLastVlanId + 1);
  } else {
    return;
  }
  *txFlags = ((*txFlags | NAL_TX_FLAG_INSERT_VLAN) & 0xFFFF) | *vlanId << NAL_FLAGS_VLAN_SHIFT;
}

NAL_STATUS _CudlGetVlanResult(_ADAPTER_LIST* node, const CUDL_TXRX_PARAMETERS* params, u32 txFlags,
                              u32 rxFlags, u32 vlanId, NAL_STATUS status) {
  if (params->VlanFilterintEnabled && !NalIsVlanIdEnabled(node->AdapterHandle, vlanId)) {
    return status == PacketNotReceived() ? NAL_SUCCESS : VlanPacketFailedValidation();
  }
  const bool sameTag = txFlags >> NAL_FLAGS_VLAN_SHIFT == rxFlags >> NAL_FLAGS_VLAN_SHIFT;
  return params->VlanStrippingEnabled && !sameTag ? VlanPacketFailedValidation() : status;
}

bool _CudlCheckIfTxOffloadIsRequired(_ADAPTER_LIST* node, const CUDL_TXRX_PARAMETERS* params) {
  constexpr u32 kChangesFrames = NAL_OFFLOAD_TSO | NAL_OFFLOAD_TX_IPV4_CHECKSUM | NAL_OFFLOAD_TX_TCP_CHECKSUM;
  return params->VerifyReceiveData && (NalGetOffloadMode(node->AdapterHandle) & kChangesFrames) != 0;
}

NAL_STATUS _CudlSetIpSec(_ADAPTER_LIST* node, const CUDL_TXRX_PARAMETERS*, u32) {
  return NalGetOffloadMode(node->AdapterHandle) & NAL_OFFLOAD_IPSEC ? NotImplemented() : NAL_SUCCESS;
}

NAL_STATUS _CudlSetTuplePacket(_ADAPTER_LIST* node, const CUDL_TXRX_PARAMETERS*, u32) {
  NAL_ADAPTER_HANDLE adapter = node->AdapterHandle;
  const bool filtering = (NalGetOffloadMode(adapter) & NAL_OFFLOAD_TUPLE) && adapter->TupleFilters != nullptr;
  return filtering ? NotImplemented() : NAL_SUCCESS;
}

void _CudlDetermineAndRunTxRxCallback(_ADAPTER_LIST* node) {
  CUDL_TX_RX_CALLBACK& callback = node->TxRxCallback;
  if (!callback.IsRegistered()) return;
  const u64 rate = NalGetTimeStampsPerMillisecond();
  if (rate == 0 || (NalGetTimeStamp() - callback.LastTimeStamp) / rate < callback.IntervalMs) return;
  callback.Function(callback.Context);
  callback.LastTimeStamp = NalGetTimeStamp();
}
