// Allocating, programming and switching the queues.
#include "intel/adapters/module3/ixgbe_queues.h"

#include <span>

#include "intel/adapters/module3/ixgbe_ring.h"

using namespace ixgbe;

namespace {

constexpr u32 kRingAlignment = 4096;
constexpr u32 kHeadWriteBackAlignment = 16;
constexpr u32 kLongestRing = 8192;  // what one DMA block holds

// Default counts. The tests use queue 0, so the others are kept small.
constexpr u32 kFirstTxRing = 32;
constexpr u32 kFirstRxRing = 64;
constexpr u32 kOtherRings = 8;
constexpr u32 kLeastPoolBuffers = 64;

std::span<NAL_IXGBE_TX_QUEUE> TxQueues(NAL_ADAPTER_HANDLE adapter) {
  return {Block(adapter).TxQueues.get(), Block(adapter).TxQueueCount};
}

template <typename Queue>
bool AllocateRing(Queue& queue, u32 count) {
  if (count > kLongestRing) return false;
  queue.DescriptorCount = NalRoundUpRingSize(count);
  queue.Ring = NalDmaBlock(queue.DescriptorCount * kDescriptorSize, kRingAlignment);
  return static_cast<bool>(queue.Ring);
}

// A queue keeps its descriptor type for its next ring.
void _NalIxgbeFreeTransmitResourcesPerQueue(NAL_IXGBE_TX_QUEUE& queue) {
  queue = {.DescriptorType = queue.DescriptorType};
}

void _NalIxgbeFreeReceiveResourcesPerQueue(NAL_IXGBE_RX_QUEUE& queue) {
  queue = {.DescriptorType = queue.DescriptorType};
}

// Shows the controller an empty ring; `block` is the queue's block of registers.
template <typename Queue>
void ProgramRing(ixgbe_hw* hw, Queue& queue, u32 block, u32 tail) {
  queue.HeadRegister = block + reg::kRingHead;
  queue.TailRegister = block + reg::kRingTail;
  Write(hw, block + reg::kRingBaseLow, NalLow32(queue.RingPhysical()));
  Write(hw, block + reg::kRingBaseHigh, NalHigh32(queue.RingPhysical()));
  Write(hw, block + reg::kRingLength, queue.DescriptorCount * kDescriptorSize);
  Write(hw, queue.HeadRegister, 0);
  Write(hw, queue.TailRegister, tail);
}

void ForgetPoolBuffers(NAL_IXGBE_TX_QUEUE& queue) {
  std::fill_n(queue.BufferIndex.get(), queue.DescriptorCount, NAL_NO_TRANSMIT_BUFFER);
}

NAL_STATUS _NalIxgbeAllocateTransmitResourcesPerQueue(NAL_IXGBE_TX_QUEUE& queue, u32 count) {
  if (queue.Ring) return NAL_SUCCESS;
  if (AllocateRing(queue, count)) {
    queue.BufferIndex = NalNewArray<u32>(queue.DescriptorCount);
    queue.HeadWriteBack = NalDmaBlock(sizeof(u32), kHeadWriteBackAlignment);
  }
  if (!queue.BufferIndex || !queue.HeadWriteBack) {
    _NalIxgbeFreeTransmitResourcesPerQueue(queue);
    return AllocationFailed();
  }
  ForgetPoolBuffers(queue);
  return NAL_SUCCESS;
}

bool AllocateReceiveBuffers(NAL_IXGBE_RX_QUEUE& queue) {
  queue.RingCopy = NalNewArray<NAL_GENERIC_DESCRIPTOR>(queue.DescriptorCount);
  queue.Buffer = NalNewArray<NalDmaBlock>(queue.DescriptorCount);
  if (!queue.RingCopy || !queue.Buffer) return false;
  for (u32 i = 0; i < queue.DescriptorCount; ++i) {
    queue.Buffer[i] = NalDmaBlock(kBufferSize, kRingAlignment);
    if (!queue.Buffer[i]) {
      NalMaskedDebugPrint(NAL_DBG_ERROR, "NalIxgbeAllocateReceiveResources: Rx Buffer Alloc Failed\n");
      return false;
    }
  }
  queue.BufferCount = queue.DescriptorCount;
  return true;
}

NAL_STATUS _NalIxgbeAllocateReceiveResourcesPerQueue(NAL_ADAPTER_HANDLE adapter, u32 q, u32 count) {
  NAL_IXGBE_RX_QUEUE& queue = Block(adapter).RxQueues[q];
  count = NalResourceCountOr(count, q == 0 ? kFirstRxRing : kOtherRings);
  if (queue.Ring || (AllocateRing(queue, count) && AllocateReceiveBuffers(queue))) return NAL_SUCCESS;
  _NalIxgbeFreeReceiveResourcesPerQueue(queue);
  return AllocationFailed();
}

void _NalIxgbeSetupRxDefaultsOnQueue(NAL_ADAPTER_HANDLE adapter, u32 q) {
  constexpr u32 kFilterDefaults = 0x702;
  constexpr u32 kPoolDefaults = 0x19000000;
  constexpr u32 kTypeShift = 25;
  constexpr u32 kSplitControlFields = 0x3F | 0x3F << 8 | 0x3 << kTypeShift;
  constexpr u32 kBufferKilobytes = kBufferSize % 1024 == 0 ? kBufferSize / 1024 : 2;

  ixgbe_hw* hw = Hw(adapter);
  SetBits(hw, reg::kFilterControl, kFilterDefaults);
  Modify(hw, reg::SRRCTL(q), kSplitControlFields,
         kBufferKilobytes | Block(adapter).RxQueues[q].DescriptorType << kTypeShift);
  if (!Is82598(adapter)) SetBits(hw, reg::VMOLR(q), kPoolDefaults);
}

NAL_STATUS SetUpReceiveRing(Form form, NAL_ADAPTER_HANDLE adapter, u32 q) {
  NAL_IXGBE_RX_QUEUE& queue = Block(adapter).RxQueues[q];
  if (!queue.Ring) return ResourceUnavailable();
  for (u32 i = 0; i < queue.DescriptorCount; ++i) {
    ArmReceiveDescriptor(form, queue, i);
    queue.RingCopy[i] = {};
  }
  queue.ResourceCount = 0;
  queue.NextToClean = 0;
  SetBits(Hw(adapter), reg::RxQueue(q) + reg::kQueueControl, kQueueEnable);
  _NalIxgbeSetupRxDefaultsOnQueue(adapter, q);
  ProgramRing(Hw(adapter), queue, reg::RxQueue(q), queue.DescriptorCount - 1);
  return NAL_SUCCESS;
}

NAL_STATUS _NalIxgbeSetupReceiveStructuresPerQueueEx(NAL_ADAPTER_HANDLE adapter, u32 q) {
  return SetUpReceiveRing(Form::kUpright, adapter, q);
}

NAL_STATUS _NalIxgbe82598Rev0SetupReceiveStructuresPerQueue(NAL_ADAPTER_HANDLE adapter, u32 q) {
  return SetUpReceiveRing(Form::kInverted, adapter, q);
}

void _NalIxgbeWriteTransmitRegisterDefaults(NAL_ADAPTER_HANDLE adapter, u32 q) {
  ProgramRing(Hw(adapter), Block(adapter).TxQueues[q], reg::TxQueue(q), 0);
}

// The prototype 82599 passes no frame until these bits, which are not documented, are set.
void OpenPrototypeReceivePath(ixgbe_hw* hw) {
  SetBits(hw, 0x2F00, Bit(16));
  Write(hw, 0x51E0, kAllBits);
  Write(hw, 0x51E4, kAllBits);
}

// `eight_buffer_mode` is the controller's packet-buffer mode with eight transmit buffers.
NAL_STATUS EnableRoundRobin(NAL_ADAPTER_HANDLE adapter, u32 arbiter_register, u32 eight_buffer_mode) {
  ixgbe_hw* hw = Hw(adapter);
  ClearBitsIfSet(hw, arbiter_register, Bit(0));
  if (Block(adapter).TxPacketBufferMode == eight_buffer_mode && AnySet(hw, reg::kTxBufferArbiter, Bit(5))) {
    Write(hw, reg::kTxBufferArbiter, 0);
  }
  return NAL_SUCCESS;
}

NAL_STATUS SelectTxQueue(NAL_ADAPTER_HANDLE adapter, u32 q) {
  NAL_IXGBE_ADAPTER_STRUCTURE& block = Block(adapter);
  if (q >= block.TxQueueCount) return NAL_INVALID_PARAMETER;
  block.CurrentTxQueue = q;
  if (!block.TxQueues[q].Ring) {
    if (const NAL_STATUS error = _NalIxgbeAllocateTransmitResources(adapter, 0)) return error;
    _NalIxgbeSetupTransmitStructuresPerQueue(adapter, q);
  }
  if (!_NalIxgbeIsQueueEnabled(adapter, q, true)) {
    SetBits(&block.hw, reg::TxQueue(q) + reg::kQueueControl, kQueueEnable);
    if (IsPrototypeX540(adapter)) NalDelayMicroseconds(100);
  }
  return NAL_SUCCESS;
}

}  // namespace

NAL_STATUS _NalIxgbeAllocateTransmitResources(NAL_ADAPTER_HANDLE adapter, u32 count) {
  const std::span<NAL_IXGBE_TX_QUEUE> queues = TxQueues(adapter);
  if (adapter->TransmitBufferCount == 0) {
    const u32 buffers = NalResourceCountOr(count, std::max<u32>(kLeastPoolBuffers, queues.size()));
    const NAL_STATUS pool = _NalAllocateTransmitBuffers(adapter, buffers, kBufferSize, kRingAlignment);
    if (pool != NAL_SUCCESS && pool != AllocatedLessThanRequested()) return pool;
  }
  for (u32 q = 0; q < queues.size(); ++q) {
    const u32 descriptors = NalResourceCountOr(count, q == 0 ? kFirstTxRing : kOtherRings);
    if (const NAL_STATUS error = _NalIxgbeAllocateTransmitResourcesPerQueue(queues[q], descriptors))
      return error;
  }
  return NAL_SUCCESS;
}

NAL_STATUS _NalIxgbeAllocateReceiveResources(NAL_ADAPTER_HANDLE adapter, u32 count) {
  return _NalIxgbeAllocateReceiveResourcesPerQueue(adapter, 0, count);
}

NAL_STATUS _NalIxgbeFreeTransmitResources(NAL_ADAPTER_HANDLE adapter) {
  for (NAL_IXGBE_TX_QUEUE& queue : TxQueues(adapter)) _NalIxgbeFreeTransmitResourcesPerQueue(queue);
  return _NalFreeTransmitBuffers(adapter);
}

NAL_STATUS _NalIxgbeFreeReceiveResources(NAL_ADAPTER_HANDLE adapter) {
  NAL_IXGBE_ADAPTER_STRUCTURE& block = Block(adapter);
  for (u32 q = 0; q < block.RxQueueCount; ++q) _NalIxgbeFreeReceiveResourcesPerQueue(block.RxQueues[q]);
  return NAL_SUCCESS;
}

void _NalIxgbeResetAllTransmitBuffers(NAL_ADAPTER_HANDLE adapter) {
  _NalResetAllTransmitBuffers(adapter);  // There is no pool before the first start.
  for (NAL_IXGBE_TX_QUEUE& queue : TxQueues(adapter)) ForgetPoolBuffers(queue);
}

NAL_STATUS _NalIxgbeSetupTxRxResources(NAL_ADAPTER_HANDLE adapter) {
  if (const NAL_STATUS error = _NalIxgbeSetupReceiveStructuresPerQueue(adapter, 0)) return error;
  for (u32 q = 0; q < Block(adapter).TxQueueCount; ++q) {
    if (const NAL_STATUS error = _NalIxgbeSetupTransmitStructuresPerQueue(adapter, q)) return error;
  }
  return NAL_SUCCESS;
}

NAL_STATUS _NalIxgbeSetupReceiveStructuresPerQueue(NAL_ADAPTER_HANDLE adapter, u32 q) {
  return Is82598Revision0(adapter) ? _NalIxgbe82598Rev0SetupReceiveStructuresPerQueue(adapter, q)
                                   : _NalIxgbeSetupReceiveStructuresPerQueueEx(adapter, q);
}

NAL_STATUS _NalIxgbeSetupTransmitStructuresPerQueue(NAL_ADAPTER_HANDLE adapter, u32 q) {
  constexpr u32 kWriteBackEnable = Bit(0);
  ixgbe_hw* hw = Hw(adapter);
  NAL_IXGBE_TX_QUEUE& queue = Block(adapter).TxQueues[q];
  if (!queue.Ring) return ResourceUnavailable();
  NalKMemset(queue.Ring.Address(), 0, queue.DescriptorCount * kDescriptorSize);
  queue.NextToUse = 0;
  queue.FreeCount = queue.DescriptorCount;
  // Frames that were still queued at a stop would otherwise keep their buffers for good.
  for (u32 i = 0; i < queue.DescriptorCount; ++i)
    _NalReleaseTransmitBufferAt(adapter, &queue.BufferIndex[i], q);
  ForgetPoolBuffers(queue);
  _NalIxgbeWriteTransmitRegisterDefaults(adapter, q);
  if (adapter->TxResourceMethod == kByHeadWriteBack) {
    NalWriteDma<u32>(queue.HeadWriteBack.Address(), 0);
    Write(hw, reg::TDWBAL(q), NalLow32(queue.HeadWriteBackPhysical()) | kWriteBackEnable);
    Write(hw, reg::TDWBAH(q), NalHigh32(queue.HeadWriteBackPhysical()));
  }
  return NAL_SUCCESS;
}

void _NalIxgbeSetupTxDefaults(NAL_ADAPTER_HANDLE adapter) {
  constexpr u32 kLongestFrameShift = 16;
  constexpr u32 kFcsSize = 4;
  SetBits(Hw(adapter), reg::kMacControl, mac_control::kTransmitDefaults);
  Modify(Hw(adapter), reg::MHADD, kAllBits << kLongestFrameShift,
         (kBufferSize + kFcsSize) << kLongestFrameShift);
}

void _NalIxgbeSetupRxDefaults(NAL_ADAPTER_HANDLE adapter) { _NalIxgbeSetupRxDefaultsOnQueue(adapter, 0); }

NAL_STATUS _NalIxgbeSetTransmitUnit(NAL_ADAPTER_HANDLE adapter, bool enable) {
  NAL_IXGBE_ADAPTER_STRUCTURE& block = Block(adapter);
  if (enable) {
    NalSetCurrentTxQueue(adapter, block.CurrentTxQueue);  // A queue without a ring refuses every frame.
  } else {
    for (u32 q = 0; q < block.TxQueueCount; ++q) {
      ClearBitsIfSet(&block.hw, reg::TxQueue(q) + reg::kQueueControl, kQueueEnable);
    }
  }
  if (!Is82598(adapter)) Modify(&block.hw, reg::kTxDmaControl, kUnitEnable, enable ? kUnitEnable : 0);
  return NAL_SUCCESS;
}

NAL_STATUS _NalIxgbeSetReceiveUnit(NAL_ADAPTER_HANDLE adapter, bool enable) {
  ixgbe_hw* hw = Hw(adapter);
  const u32 control = Read(hw, reg::kRxControl);
  if (!enable) return NalWriteMacRegister32(adapter, reg::kRxControl, control & ~kUnitEnable);

  const u32 q = Block(adapter).CurrentRxQueue;
  const NAL_IXGBE_RX_QUEUE& queue = Block(adapter).RxQueues[q];
  if (!queue.Ring) return ResourceUnavailable();
  if (IsPrototype82599(adapter)) OpenPrototypeReceivePath(hw);
  SetBits(hw, reg::RxQueue(q) + reg::kQueueControl, kQueueEnable);
  Write(hw, reg::RxQueue(q) + reg::kRingTail, queue.DescriptorCount - 1);
  if (adapter->MacType == NAL_MAC_82599) return ixgbe_enable_rx_dma(hw, control | kUnitEnable);
  return NalWriteMacRegister32(adapter, reg::kRxControl, control | kUnitEnable);
}

NAL_STATUS _NalIxgbeSetCurrentTxQueue(NAL_ADAPTER_HANDLE adapter, u32 q) {
  const NAL_STATUS result = SelectTxQueue(adapter, q);
  if (adapter->OffloadMode == NAL_OFFLOAD_RX_OTHER_CHECKSUM) NalEnableTxRoundRobinQueue(adapter);
  return result;
}

NAL_STATUS _NalIxgbeSetCurrentRxQueue(NAL_ADAPTER_HANDLE adapter, u32 q) {
  NAL_IXGBE_ADAPTER_STRUCTURE& block = Block(adapter);
  if (q >= block.RxQueueCount) return InvalidHandle();
  block.CurrentRxQueue = q;
  if (block.RxQueues[q].Ring) return NAL_SUCCESS;
  if (const NAL_STATUS error = _NalIxgbeAllocateReceiveResourcesPerQueue(adapter, q, 0)) return error;
  return _NalIxgbeSetupReceiveStructuresPerQueue(adapter, q);
}

u32 _NalIxgbeGetCurrentTxQueue(NAL_ADAPTER_HANDLE adapter) { return Block(adapter).CurrentTxQueue; }
u32 _NalIxgbeGetCurrentRxQueue(NAL_ADAPTER_HANDLE adapter) { return Block(adapter).CurrentRxQueue; }
u32 _NalIxgbeGetTxQueueCount(NAL_ADAPTER_HANDLE adapter) { return Block(adapter).TxQueueCount; }
u32 _NalIxgbeGetRxQueueCount(NAL_ADAPTER_HANDLE adapter) { return Block(adapter).RxQueueCount; }

bool _NalIxgbeIsQueueEnabled(NAL_ADAPTER_HANDLE adapter, u32 q, bool transmit) {
  if (q >= (transmit ? Block(adapter).TxQueueCount : Block(adapter).RxQueueCount)) return false;
  return AnySet(Hw(adapter), (transmit ? reg::TxQueue(q) : reg::RxQueue(q)) + reg::kQueueControl,
                kQueueEnable);
}

NAL_STATUS _NalIxgbe82598EnableRoundRobinTxQueue(NAL_ADAPTER_HANDLE adapter) {
  return EnableRoundRobin(adapter, reg::kTxArbiter82598, 3);
}

NAL_STATUS _NalIxgbe82599EnableRoundRobinTxQueue(NAL_ADAPTER_HANDLE adapter) {
  return EnableRoundRobin(adapter, reg::kTxArbiter82599, 2);
}

NAL_STATUS _NalIxgbeSetTxDescriptorType(NAL_ADAPTER_HANDLE adapter, NAL_DESCRIPTOR_TYPE type) {
  if (type > NAL_DESCRIPTOR_ADVANCED) return NAL_INVALID_PARAMETER;
  for (NAL_IXGBE_TX_QUEUE& queue : TxQueues(adapter)) queue.DescriptorType = type;
  return NAL_SUCCESS;
}

NAL_DESCRIPTOR_TYPE _NalIxgbeGetRxDescriptorType(NAL_ADAPTER_HANDLE adapter) {
  return Block(adapter).RxQueues[Block(adapter).CurrentRxQueue].DescriptorType;
}
