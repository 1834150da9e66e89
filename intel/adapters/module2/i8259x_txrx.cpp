// The descriptor rings of an 8259x adapter, and sending and receiving frames through them.
#include <bit>

#include "intel/adapters/module2/i8259x_i.h"

using namespace ixgb;

namespace {

struct Descriptor {
  u64 buffer;
  u32 control;  // transmit: length, type and command; receive: length
  u8 status;
  u8 unused[3];
};

constexpr u32 kTypeMask = 0x00F00000;  // 0 for a descriptor that carries no data
constexpr u32 kTypeData = 0x00100000;
constexpr u32 kCommandEndOfPacket = 0x01000000;
constexpr u32 kCommandReportDone = 0x08000000;
constexpr u32 kReceivedLengthMask = 0xFFFF;
constexpr u8 kStatusDone = 1 << 0;
constexpr u8 kStatusEndOfPacket = 1 << 1;

constexpr u32 kDefaultDescriptors = 64;
constexpr u32 kMaxDescriptors = 0xFFF8;  // head and tail have 16 bits
constexpr u32 kRingAlignment = 4096;
constexpr u32 kFreeDescriptorsToSend = 3;

u64 Slot(const NAL_I8259X_QUEUE& queue, u32 index) {
  return queue.RingAddress() + index * sizeof(Descriptor);
}
Descriptor ReadSlot(const NAL_I8259X_QUEUE& queue, u32 index) {
  return NalReadDma<Descriptor>(Slot(queue, index));
}
bool IsDone(const NAL_I8259X_QUEUE& queue, u32 index) { return ReadSlot(queue, index).status & kStatusDone; }

void ArmReceiveSlot(const NAL_I8259X_QUEUE& queue, u32 index) {
  NalWriteDma(Slot(queue, index), Descriptor{.buffer = queue.BufferPhysicalAddresses(index)});
}

NAL_STATUS AllocateQueue(NAL_I8259X_QUEUE& queue, u32 count) {
  if (queue.Ring) return NAL_SUCCESS;
  count = NalResourceCountOr(count, kDefaultDescriptors);
  if (count > kMaxDescriptors) return AllocationFailed();
  count = NalRoundUpRingSize(count);

  NAL_I8259X_QUEUE made{.Ring = NalDmaBlock(count * sizeof(Descriptor), kRingAlignment),
                        .DescriptorCount = count,
                        .Buffers = NalNewArray<NalDmaBlock>(count)};
  if (!made.Ring || !made.Buffers) return AllocationFailed();
  for (u32 i = 0; i < count; ++i) {
    made.Buffers[i] = NalDmaBlock(kBufferSize, 0);
    if (!made.Buffers[i]) return AllocationFailed();
  }
  queue = std::move(made);
  return NAL_SUCCESS;
}

void ProgramRing(NAL_ADAPTER_HANDLE adapter, const reg::Ring& registers, NAL_I8259X_QUEUE& queue, u32 tail) {
  queue.NextToClean = queue.NextToUse = 0;
  NalWriteMacRegister32(adapter, registers.base_low, NalLow32(queue.RingPhysicalAddress()));
  NalWriteMacRegister32(adapter, registers.base_high, NalHigh32(queue.RingPhysicalAddress()));
  NalWriteMacRegister32(adapter, registers.length, queue.DescriptorCount * sizeof(Descriptor));
  NalWriteMacRegister32(adapter, registers.head, 0);
  NalWriteMacRegister32(adapter, registers.tail, tail);
}

void _NalI8259xSetupTransmitStructures(NAL_ADAPTER_HANDLE adapter) {
  NAL_I8259X_QUEUE& queue = Family(adapter).TxQueue;
  NalKMemset(queue.RingAddress(), 0, queue.DescriptorCount * sizeof(Descriptor));
  ProgramRing(adapter, reg::kTransmitRing, queue, 0);
  queue.FreeCount = queue.DescriptorCount;
}

void _NalI8259xSetupReceiveStructures(NAL_ADAPTER_HANDLE adapter) {
  NAL_I8259X_QUEUE& queue = Family(adapter).RxQueue;
  for (u32 i = 0; i < queue.DescriptorCount; ++i) ArmReceiveSlot(queue, i);
  ProgramRing(adapter, reg::kReceiveRing, queue, queue.DescriptorCount - 1);
}

void _NalI8259xGiveRxDescToHardware(NAL_ADAPTER_HANDLE adapter, NAL_I8259X_QUEUE& queue) {
  ArmReceiveSlot(queue, queue.NextToClean);
  NalWriteMacRegister32(adapter, reg::kReceiveRing.tail, queue.NextToClean);
  queue.NextToClean = NalNextIndex(queue, queue.NextToClean);
}

u32 FreeTransmitDescriptors(NAL_ADAPTER_HANDLE adapter) {
  const u32 tail = _NalReadMacReg(adapter, reg::kTransmitRing.tail);
  const u32 head = _NalReadMacReg(adapter, reg::kTransmitRing.head);
  return NalCountFromTailToHead(Family(adapter).TxQueue, head, tail);
}

NAL_STATUS SetUnit(NAL_ADAPTER_HANDLE adapter, u32 control, bool enable) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  return NalModifyMacRegister32(adapter, control, kUnitEnable, enable ? kUnitEnable : 0);
}

}  // namespace

NAL_STATUS NalI8259xAllocateTransmitResources(NAL_ADAPTER_HANDLE adapter, u32 count) {
  return AllocateQueue(Family(adapter).TxQueue, count);
}

NAL_STATUS NalI8259xAllocateReceiveResources(NAL_ADAPTER_HANDLE adapter, u32 count) {
  NalMaskedDebugPrint(NAL_DBG_INIT, "Allocating rx descriptor ring\n");
  NalMaskedDebugPrint(NAL_DBG_INIT, "Allocating %d receive resources\n", count);
  return AllocateQueue(Family(adapter).RxQueue, count);
}

NAL_STATUS NalI8259xFreeTransmitResources(NAL_ADAPTER_HANDLE adapter) {
  if (_NalIsHandleValidFunc(adapter)) Family(adapter).TxQueue = {};
  return NAL_SUCCESS;
}

NAL_STATUS NalI8259xFreeReceiveResources(NAL_ADAPTER_HANDLE adapter) {
  if (_NalIsHandleValidFunc(adapter)) Family(adapter).RxQueue = {};
  return NAL_SUCCESS;
}

NAL_STATUS _NalI8259xSetupTxRxResources(NAL_ADAPTER_HANDLE adapter) {
  _NalI8259xSetupReceiveStructures(adapter);
  _NalI8259xSetupTransmitStructures(adapter);
  return NAL_SUCCESS;
}

// What the single bits of these values do is not documented.
void _Nal8259xSetupTxRxDefaults(NAL_ADAPTER_HANDLE adapter) {
  NalWriteMacRegister32(adapter, reg::kTransmitControl, 0x00000005);
  NalSetMacRegisterBits(adapter, reg::kReceiveControl, 0x04038018);
  NalSetMacRegisterBits(adapter, reg::kDeviceControl0, 0x00000010);
  NalWriteMacRegister32(adapter, 0x0020, 0xFFFF0000);
}

NAL_STATUS NalI8259xSetTransmitUnit(NAL_ADAPTER_HANDLE adapter, bool enable) {
  return SetUnit(adapter, reg::kTransmitControl, enable);
}

NAL_STATUS NalI8259xSetReceiveUnit(NAL_ADAPTER_HANDLE adapter, bool enable) {
  return SetUnit(adapter, reg::kReceiveControl, enable);
}

NAL_STATUS NalI8259xSetInterrupts(NAL_ADAPTER_HANDLE adapter, bool enable) {
  return NalWriteMacRegister32(adapter, enable ? reg::kInterruptMaskSet : reg::kInterruptMaskClear,
                               kAllCauses);
}

NAL_STATUS _NalI8259xTransmitDataAndDescriptorOnQueue(NAL_ADAPTER_HANDLE adapter, u32, const u8* data,
                                                      u32 length, u32*,
                                                      const NAL_GENERIC_DESCRIPTOR* descriptor) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  if (descriptor == nullptr) return NAL_INVALID_PARAMETER;
  NAL_I8259X_QUEUE& queue = Family(adapter).TxQueue;
  queue.FreeCount = FreeTransmitDescriptors(adapter);
  if (queue.FreeCount < kFreeDescriptorsToSend) return ResourceUnavailable();

  auto entry = std::bit_cast<Descriptor>(*descriptor);
  if ((entry.control & kTypeMask) != 0 && data != nullptr) {
    if (length > kBufferSize) return PacketTooLarge();
    NalUtoKMemcpy(queue.BufferAddresses(queue.NextToUse), data, length);
    entry.buffer = queue.BufferPhysicalAddresses(queue.NextToUse);
    entry.control |= length;
  }
  NalWriteDma(Slot(queue, queue.NextToUse), entry);
  queue.NextToUse = NalNextIndex(queue, queue.NextToUse);
  return NalWriteMacRegister32(adapter, reg::kTransmitRing.tail, queue.NextToUse);
}

NAL_STATUS _NalI8259xTransmitDataOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, const u8* data, u32 length,
                                         u32* flags) {
  const bool last = flags == nullptr || (*flags & NAL_TX_FLAG_END_OF_PACKET);
  const auto descriptor = std::bit_cast<NAL_GENERIC_DESCRIPTOR>(
      Descriptor{.control = kTypeData | kCommandReportDone | (last ? kCommandEndOfPacket : 0)});
  return _NalI8259xTransmitDataAndDescriptorOnQueue(adapter, queue, data, length, flags, &descriptor);
}

NAL_STATUS _NalI8259xTransmitDescriptorOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue,
                                               const NAL_GENERIC_DESCRIPTOR* descriptor) {
  return _NalI8259xTransmitDataAndDescriptorOnQueue(adapter, queue, nullptr, 0, nullptr, descriptor);
}

NAL_STATUS _NalI8259xTransmitDataOnQueueAndConfirm(NAL_ADAPTER_HANDLE adapter, u32 queue, const u8* data,
                                                   u32 length, u32 tries, u32* flags) {
  if (const NAL_STATUS status = _NalI8259xTransmitDataOnQueue(adapter, queue, data, length, flags))
    return status;
  const NAL_I8259X_QUEUE& ring = Family(adapter).TxQueue;
  const u32 sent = NalPreviousIndex(ring, ring.NextToUse);
  return NalPoll(tries, Microseconds{1}, [&] { return IsDone(ring, sent); }) ? NAL_SUCCESS
                                                                             : TransmitTimedOut();
}

NAL_STATUS _NalI8259xReceiveDataAndDescriptorOnQueue(NAL_ADAPTER_HANDLE adapter, u32, u8* buffer, u32* length,
                                                     u32* flags, NAL_GENERIC_DESCRIPTOR* descriptor) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  NAL_I8259X_QUEUE& queue = Family(adapter).RxQueue;
  if (!queue.Ring) return ResourceUnavailable();
  const Descriptor entry = ReadSlot(queue, queue.NextToClean);
  if (descriptor != nullptr) *descriptor = std::bit_cast<NAL_GENERIC_DESCRIPTOR>(entry);
  if (flags != nullptr) *flags = entry.status & kStatusEndOfPacket ? NAL_RX_FLAG_END_OF_PACKET : 0;
  if (!(entry.status & kStatusDone)) return ResourceUnavailable();

  if (buffer != nullptr && length != nullptr && *length != 0) {
    *length = std::min({*length, entry.control & kReceivedLengthMask, kBufferSize});
    NalKtoUMemcpy(buffer, queue.BufferAddresses(queue.NextToClean), *length);
  }
  _NalI8259xGiveRxDescToHardware(adapter, queue);
  return NAL_SUCCESS;
}

NAL_STATUS _NalI8259xReceiveDataOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, u8* buffer, u32* length,
                                        u32* flags) {
  return _NalI8259xReceiveDataAndDescriptorOnQueue(adapter, queue, buffer, length, flags, nullptr);
}

NAL_STATUS _NalI8259xGetTransmitResourceCountOnQueue(NAL_ADAPTER_HANDLE adapter, u32, u32* count) {
  if (count == nullptr) return NAL_INVALID_PARAMETER;
  *count = FreeTransmitDescriptors(adapter);
  return NAL_SUCCESS;
}

NAL_STATUS _NalI8259xGetReceiveResourceCountOnQueue(NAL_ADAPTER_HANDLE adapter, u32, u32* count) {
  if (count == nullptr) return NAL_INVALID_PARAMETER;
  NAL_I8259X_QUEUE& queue = Family(adapter).RxQueue;
  const u32 size = queue.DescriptorCount;
  u32 found = 0;
  while (found < size && IsDone(queue, (queue.NextToClean + found) % size)) ++found;
  *count = queue.NextToUse = found;
  return NAL_SUCCESS;
}
