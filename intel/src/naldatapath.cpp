// The entry points of the data path: units, queues, frames, their statistics and their filters.
#include "intel/src/nal.h"
#include "intel/src/nalslot.h"

using namespace nalslot;

namespace {

template <typename Slot, typename... Arguments>
NAL_STATUS Transmit(Slot slot, NAL_ADAPTER_HANDLE adapter, u32 queue, Arguments... arguments) {
  return queue < NalGetTxQueueCount(adapter) ? Call(slot, adapter, queue, arguments...) : InvalidHandle();
}

template <typename Slot, typename... Arguments>
NAL_STATUS Receive(Slot slot, NAL_ADAPTER_HANDLE adapter, u32 queue, Arguments... arguments) {
  return queue < NalGetRxQueueCount(adapter) ? Call(slot, adapter, queue, arguments...) : InvalidHandle();
}

// Queue 0 is current on an adapter that has no other.
template <typename Slot>
NAL_STATUS SelectQueue(Slot slot, NAL_ADAPTER_HANDLE adapter, u32 queue) {
  const NAL_STATUS status = Call(slot, adapter, queue);
  return queue == 0 && status == NotImplemented() ? NAL_SUCCESS : status;
}

}  // namespace

// Units and queues

NAL_STATUS NalSetTransmitUnit(NAL_ADAPTER_HANDLE adapter, bool enable) {
  return CallAndNotify(&NAL_ADAPTER_STRUCTURE::OnTransmitUnit, &Slots::SetTransmitUnit, adapter, enable);
}

NAL_STATUS NalSetReceiveUnit(NAL_ADAPTER_HANDLE adapter, bool enable) {
  return CallAndNotify(&NAL_ADAPTER_STRUCTURE::OnReceiveUnit, &Slots::SetReceiveUnit, adapter, enable);
}

u32 NalGetTxQueueCount(NAL_ADAPTER_HANDLE adapter) { return CallOr(0, 1, &Slots::GetTxQueueCount, adapter); }

u32 NalGetRxQueueCount(NAL_ADAPTER_HANDLE adapter) { return CallOr(0, 1, &Slots::GetRxQueueCount, adapter); }

NAL_STATUS NalSetCurrentTxQueue(NAL_ADAPTER_HANDLE adapter, u32 queue) {
  return SelectQueue(&Slots::SetCurrentTxQueue, adapter, queue);
}

NAL_STATUS NalSetCurrentRxQueue(NAL_ADAPTER_HANDLE adapter, u32 queue) {
  return SelectQueue(&Slots::SetCurrentRxQueue, adapter, queue);
}

u32 NalGetCurrentTxQueue(NAL_ADAPTER_HANDLE adapter) { return Ask(&Slots::GetCurrentTxQueue, adapter); }

u32 NalGetCurrentRxQueue(NAL_ADAPTER_HANDLE adapter) { return Ask(&Slots::GetCurrentRxQueue, adapter); }

NAL_STATUS NalEnableTxRoundRobinQueue(NAL_ADAPTER_HANDLE adapter) {
  return Call(&Slots::EnableTxRoundRobinQueue, adapter);
}

bool NalIsQueueEnabled(NAL_ADAPTER_HANDLE adapter, u32 queue, bool transmit) {
  return Ask(&Slots::IsQueueEnabled, adapter, queue, transmit);
}

NAL_STATUS NalSetTxDescriptorType(NAL_ADAPTER_HANDLE adapter, NAL_DESCRIPTOR_TYPE type) {
  return CallOr(NAL_SUCCESS, NotImplemented(), &Slots::SetTxDescriptorType, adapter, type);
}

NAL_STATUS NalSetRxDescriptorType(NAL_ADAPTER_HANDLE adapter, NAL_DESCRIPTOR_TYPE type) {
  return Call(&Slots::SetRxDescriptorType, adapter, type);
}

NAL_DESCRIPTOR_TYPE NalGetRxDescriptorType(NAL_ADAPTER_HANDLE adapter) {
  return Ask(&Slots::GetRxDescriptorType, adapter);
}

u32 NalGetCurrentResourceMethod(NAL_ADAPTER_HANDLE adapter, bool transmit) {
  if (!_NalIsHandleValidFunc(adapter)) return 0;
  return transmit ? adapter->TxResourceMethod : adapter->RxResourceMethod;
}

NAL_STATUS NalGetMaxPacketSize(NAL_ADAPTER_HANDLE adapter, u32* bytes) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  if (bytes == nullptr) return NAL_INVALID_PARAMETER;
  // The module gets the chance to bring MaxPacketSize up to date.
  Ask(&Slots::GetMaxPacketSize, adapter);
  *bytes = adapter->MaxPacketSize;
  return NAL_SUCCESS;
}

// Frames

NAL_STATUS NalTransmitData(NAL_ADAPTER_HANDLE adapter, const u8* data, u32 length, u32* flags) {
  return NalTransmitDataOnQueue(adapter, NalGetCurrentTxQueue(adapter), data, length, flags);
}

NAL_STATUS NalTransmitDataAndConfirm(NAL_ADAPTER_HANDLE adapter, const u8* data, u32 length, u32 timeout,
                                     u32* flags) {
  return NalTransmitDataOnQueueAndConfirm(adapter, NalGetCurrentTxQueue(adapter), data, length, timeout,
                                          flags);
}

NAL_STATUS NalTransmitDataOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, const u8* data, u32 length,
                                  u32* flags) {
  return Transmit(&Slots::TransmitDataOnQueue, adapter, queue, data, length, flags);
}

NAL_STATUS NalTransmitDataOnQueueAndConfirm(NAL_ADAPTER_HANDLE adapter, u32 queue, const u8* data, u32 length,
                                            u32 timeout, u32* flags) {
  if (timeout == 0) timeout = NAL_DEFAULT_CONFIRM_TIMEOUT;
  return Transmit(&Slots::TransmitDataOnQueueAndConfirm, adapter, queue, data, length, timeout, flags);
}

NAL_STATUS NalTransmitDataAndDescriptorOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, const u8* data,
                                               u32 length, u32* flags,
                                               const NAL_GENERIC_DESCRIPTOR* descriptor) {
  return Transmit(&Slots::TransmitDataAndDescriptorOnQueue, adapter, queue, data, length, flags, descriptor);
}

NAL_STATUS NalTransmitDataAndDescOnQueueAndConfirm(NAL_ADAPTER_HANDLE adapter, u32 queue, const u8* data,
                                                   u32 length, u32 timeout, u32* flags,
                                                   const NAL_GENERIC_DESCRIPTOR* descriptor) {
  if (timeout == 0) timeout = NAL_DEFAULT_CONFIRM_TIMEOUT;
  return Transmit(&Slots::TransmitDataAndDescOnQueueAndConfirm, adapter, queue, data, length, timeout, flags,
                  descriptor);
}

NAL_STATUS NalTransmitDescriptorOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue,
                                        const NAL_GENERIC_DESCRIPTOR* descriptor) {
  return Transmit(&Slots::TransmitDescriptorOnQueue, adapter, queue, descriptor);
}

NAL_STATUS NalReceiveData(NAL_ADAPTER_HANDLE adapter, u8* buffer, u32* length, u32* flags) {
  return NalReceiveDataOnQueue(adapter, NalGetCurrentRxQueue(adapter), buffer, length, flags);
}

NAL_STATUS NalReceiveDataOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, u8* buffer, u32* length, u32* flags) {
  return Receive(&Slots::ReceiveDataOnQueue, adapter, queue, buffer, length, flags);
}

NAL_STATUS NalReceiveDataAndDescriptorOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, u8* buffer, u32* length,
                                              u32* flags, NAL_GENERIC_DESCRIPTOR* descriptor) {
  return Receive(&Slots::ReceiveDataAndDescriptorOnQueue, adapter, queue, buffer, length, flags, descriptor);
}

NAL_STATUS NalGetTransmitResourceCountOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, u32* count) {
  const bool acceptable = count != nullptr && queue < NalGetTxQueueCount(adapter);
  return CallIf(acceptable, &Slots::GetTransmitResourceCountOnQueue, adapter, queue, count);
}

NAL_STATUS NalGetReceiveResourceCountOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, u32* count) {
  const bool acceptable = count != nullptr && queue < NalGetRxQueueCount(adapter);
  return CallIf(acceptable, &Slots::GetReceiveResourceCountOnQueue, adapter, queue, count);
}

// Statistics

NAL_STATUS NalGetAdapterStatistics(NAL_ADAPTER_HANDLE adapter, void* buffer, u32 size) {
  return CallFor(buffer, &Slots::GetAdapterStatistics, adapter, buffer, size);
}

NAL_STATUS NalClearAdapterStatistics(NAL_ADAPTER_HANDLE adapter) {
  return Call(&Slots::ClearAdapterStatistics, adapter);
}

NAL_STATUS NalUpdateTxRxStatistics(NAL_ADAPTER_HANDLE adapter, bool transmit, bool receive) {
  return Call(&Slots::UpdateTxRxStatistics, adapter, transmit, receive);
}

u32 NalGetHwStatFailures(NAL_ADAPTER_HANDLE adapter) { return Ask(&Slots::GetHwStatFailures, adapter); }

// Filters

u32 NalGetFilterCount(NAL_ADAPTER_HANDLE adapter, u32 kind) {
  return Ask(&Slots::GetFilterCount, adapter, kind);
}

bool NalIsVlanIdEnabled(NAL_ADAPTER_HANDLE adapter, u32 vlanId) {
  return Ask(&Slots::IsVlanIdEnabled, adapter, vlanId);
}

bool NalCheckMacAdrForQueue(NAL_ADAPTER_HANDLE adapter, const u8* address, u32 queue) {
  return Ask(&Slots::CheckMacAdrForQueue, adapter, address, queue);
}

u32 NalGetNumberOfRarEntries(NAL_ADAPTER_HANDLE adapter) {
  return Ask(&Slots::GetNumberOfRarEntries, adapter);
}

NAL_STATUS NalGetRarEntry(NAL_ADAPTER_HANDLE adapter, u32 index, u8* address, u64* pools, bool* valid) {
  return CallIf(address != nullptr, &Slots::GetRarEntry, adapter, index, address, pools, valid);
}

NAL_STATUS NalGetNoOfVmdqPoolsSupported(NAL_ADAPTER_HANDLE adapter, u32* pools, u32* queuesPerPool,
                                        bool* byQueueNumber) {
  if (pools != nullptr) *pools = 1;
  if (queuesPerPool != nullptr) *queuesPerPool = 1;
  if (byQueueNumber != nullptr) *byQueueNumber = true;
  return Ask(&Slots::GetNoOfVmdqPoolsSupported, adapter, pools, queuesPerPool, byQueueNumber);
}

u32 NalGetIpSecMaxSecurityAssociations(NAL_ADAPTER_HANDLE adapter) {
  return Ask(&Slots::GetIpSecMaxSecurityAssociations, adapter);
}
