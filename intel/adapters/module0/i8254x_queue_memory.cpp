// How many queues a gigabit adapter has, and the memory behind each.
#include <algorithm>

#include "intel/adapters/module0/i8254x_i.h"
#include "intel/adapters/module0/i8254x_registers.h"

using namespace e1000;
using namespace i8254x;

namespace {

constexpr u32 kRingAlignment = 4096;
constexpr u32 kReceiveBufferAlignment = 256;
constexpr u32 kHeadWriteBackAlignment = 16;
constexpr u32 kMostDescriptors = 8192;  // As many as one block of DMA memory holds.

// What a count of 0 stands for. Queue 0 does most of the work.
struct DefaultCounts {
  u32 firstQueue;
  u32 otherQueues;
  constexpr u32 Of(u32 queue) const { return queue == 0 ? firstQueue : otherQueues; }
};
constexpr DefaultCounts kTransmitDescriptors{32, 8};
constexpr DefaultCounts kReceiveDescriptors{64, 16};
constexpr u32 kTransmitBuffers = 64;

struct QueueCounts {
  u32 transmit;
  u32 receive;
};

// Whether an ICH8 or ICH9 may use its second pair of queues shows in its PHY.
bool HasSecondChipsetQueue(NAL_ADAPTER_HANDLE adapter) {
  if (!(adapter->InitFlags & NAL_INIT_HARDWARE) || Hw(adapter)->phy.type == e1000_phy_ife) return false;
  const u16 features = ReadPhy(adapter, Paged(776, 19));
  return features == 0x01FF || features == 0x03C7;
}

QueueCounts CountQueues(NAL_ADAPTER_HANDLE adapter) {
  constexpr u16 kSingleQueueDevices[] = {0x10DF, 0x10EA, 0x10EB};
  if (std::ranges::count(kSingleQueueDevices, adapter->DeviceId) != 0) return {1, 1};
  switch (adapter->MacType) {
    case NAL_MAC_82571:
    case NAL_MAC_82573:
    case NAL_MAC_80003ES2LAN:
      return {2, 1};
    case NAL_MAC_ICH8:
    case NAL_MAC_ICH9:
      return HasSecondChipsetQueue(adapter) ? QueueCounts{2, 2} : QueueCounts{1, 1};
    case NAL_MAC_82574:
    case NAL_MAC_ICH10:
    case NAL_MAC_PCH:
      return {2, 2};
    case NAL_MAC_82575:
      return {4, 4};
    case NAL_MAC_82576:
      return {16, 16};
    case NAL_MAC_82580:
      return {8, 8};
    default:
      return {1, 1};
  }
}

template <typename T>
bool AllocateArray(T*& array, u32 count) {
  array = static_cast<T*>(_NalAllocateMemory(count * sizeof(T)));
  return array != nullptr;
}

template <typename Queue>
bool AllocateRing(NAL_ADAPTER_HANDLE adapter, Queue& queue, u32 count) {
  if (count > kMostDescriptors) return false;
  queue.DescriptorCount = NalRoundUpRingSize(count);
  queue.Ring = _NalAllocateDeviceDmaMemory(adapter, queue.DescriptorCount * sizeof(NAL_GENERIC_DESCRIPTOR),
                                           kRingAlignment, &queue.RingPhysicalAddress);
  return queue.Ring != 0;
}

void _NalI8254xFreeTransmitResourcesPerQueue(NAL_ADAPTER_HANDLE adapter, NAL_I8254X_TX_QUEUE& queue) {
  _NalFreeDeviceDmaMemory(adapter, queue.Ring);
  _NalFreeDeviceDmaMemory(adapter, queue.HeadWriteBack);
  _NalFreeMemory(queue.BufferIndexes);
  queue = {.DescriptorType = queue.DescriptorType};
}

void _NalI8254xFreeReceiveResourcesPerQueue(NAL_ADAPTER_HANDLE adapter, NAL_I8254X_RX_QUEUE& queue) {
  _NalFreeDeviceDmaMemory(adapter, queue.Ring);
  for (u32 i = 0; i < queue.BufferCount; ++i) _NalFreeDeviceDmaMemory(adapter, queue.Buffers[i]);
  _NalFreeMemory(queue.Buffers);
  _NalFreeMemory(queue.BufferPhysicalAddresses);
  _NalFreeMemory(queue.ShadowRing);
  queue = {.DescriptorType = queue.DescriptorType};
}

NAL_STATUS _NalI8254xAllocateTransmitResourcesPerQueue(NAL_ADAPTER_HANDLE adapter, u32 count,
                                                       NAL_I8254X_TX_QUEUE& queue) {
  if (queue.Ring != 0) return NAL_SUCCESS;
  ScopeGuard undo([&] { _NalI8254xFreeTransmitResourcesPerQueue(adapter, queue); });
  if (!AllocateRing(adapter, queue, count) || !AllocateArray(queue.BufferIndexes, queue.DescriptorCount)) {
    return AllocationFailed();
  }
  std::fill_n(queue.BufferIndexes, queue.DescriptorCount, NAL_NO_TRANSMIT_BUFFER);
  if (Is82575Family(adapter->MacType)) {
    queue.HeadWriteBack = _NalAllocateDeviceDmaMemory(adapter, sizeof(u32), kHeadWriteBackAlignment,
                                                      &queue.HeadWriteBackPhysicalAddress);
    if (queue.HeadWriteBack == 0) return AllocationFailed();
  }
  undo.Dismiss();
  return NAL_SUCCESS;
}

}  // namespace

NAL_STATUS _NalI8254xDetermineQueueCounts(NAL_ADAPTER_HANDLE adapter) {
  const QueueCounts counts = CountQueues(adapter);
  NAL_I8254X_ADAPTER_STRUCTURE& family = Family(adapter);
  family.TxQueues = NalNewArray<NAL_I8254X_TX_QUEUE>(counts.transmit);
  family.RxQueues = NalNewArray<NAL_I8254X_RX_QUEUE>(counts.receive);
  if (!family.TxQueues || !family.RxQueues) return AllocationFailed();
  family.TxQueueCount = counts.transmit;
  family.RxQueueCount = counts.receive;
  return NAL_SUCCESS;
}

NAL_STATUS NalI8254xAllocateTransmitResources(NAL_ADAPTER_HANDLE adapter, u32 count) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  const u32 buffers = NalResourceCountOr(count, kTransmitBuffers);
  if (buffers > kMostDescriptors) return AllocationFailed();
  if (adapter->TransmitBufferCount == 0) {
    const NAL_STATUS status = _NalAllocateTransmitBuffers(adapter, buffers, kFrameBufferBytes, 0);
    if (status != NAL_SUCCESS && status != AllocatedLessThanRequested()) return status;
  }
  for (u32 q = 0; q < Family(adapter).TxQueueCount; ++q) {
    const NAL_STATUS status = _NalI8254xAllocateTransmitResourcesPerQueue(
        adapter, NalResourceCountOr(count, kTransmitDescriptors.Of(q)), Family(adapter).TxQueues[q]);
    if (status != NAL_SUCCESS) return status;
  }
  return NAL_SUCCESS;
}

NAL_STATUS NalI8254xAllocateReceiveResources(NAL_ADAPTER_HANDLE adapter, u32 count) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  if (Family(adapter).RxQueueCount == 0) return NAL_SUCCESS;
  return _NalI8254xAllocateReceiveResourcesPerQueue(adapter, count, 0);
}

NAL_STATUS _NalI8254xAllocateReceiveResourcesPerQueue(NAL_ADAPTER_HANDLE adapter, u32 count, u32 queue) {
  NAL_I8254X_RX_QUEUE& rx = Family(adapter).RxQueues[queue];
  if (rx.Ring != 0) return NAL_SUCCESS;
  ScopeGuard undo([&] { _NalI8254xFreeReceiveResourcesPerQueue(adapter, rx); });
  if (!AllocateRing(adapter, rx, NalResourceCountOr(count, kReceiveDescriptors.Of(queue))) ||
      !AllocateArray(rx.ShadowRing, rx.DescriptorCount) ||
      !AllocateArray(rx.BufferPhysicalAddresses, rx.DescriptorCount) ||
      !AllocateArray(rx.Buffers, rx.DescriptorCount)) {
    return AllocationFailed();
  }
  rx.BufferCount = rx.DescriptorCount;
  for (u32 i = 0; i < rx.BufferCount; ++i) {
    rx.Buffers[i] = _NalAllocateDeviceDmaMemory(adapter, kFrameBufferBytes, kReceiveBufferAlignment,
                                                &rx.BufferPhysicalAddresses[i]);
    if (rx.Buffers[i] == 0) return AllocationFailed();
    NalKMemset(rx.Buffers[i], 0, kFrameBufferBytes);
  }
  undo.Dismiss();
  return NAL_SUCCESS;
}

NAL_STATUS NalI8254xFreeTransmitResources(NAL_ADAPTER_HANDLE adapter) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  for (u32 q = 0; q < Family(adapter).TxQueueCount; ++q) {
    _NalI8254xFreeTransmitResourcesPerQueue(adapter, Family(adapter).TxQueues[q]);
  }
  return _NalFreeTransmitBuffers(adapter);
}

NAL_STATUS NalI8254xFreeReceiveResources(NAL_ADAPTER_HANDLE adapter) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  for (u32 q = 0; q < Family(adapter).RxQueueCount; ++q) {
    _NalI8254xFreeReceiveResourcesPerQueue(adapter, Family(adapter).RxQueues[q]);
  }
  return NAL_SUCCESS;
}
