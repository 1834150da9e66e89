// The transmit half of the data path.
#include "intel/adapters/module3/ixgbe_offload.h"
#include "intel/adapters/module3/ixgbe_ring.h"
#include "intel/adapters/module3/ixgbe_stats.h"
#include "intel/adapters/module3/ixgbe_txrx.h"
#include "intel/adapters/module3/ixgbe_virt.h"

using namespace ixgbe;

namespace {

bool IsOfType(const TxDescriptor& descriptor, u32 type) {
  return (descriptor.command & (tx::kExtended | tx::kTypeMask)) == (tx::kExtended | type);
}

TxDescriptor DescriptorAt(Form form, const NAL_IXGBE_TX_QUEUE& queue, u32 index) {
  return std::bit_cast<TxDescriptor>(LoadDescriptor(form, queue, index));
}

// Segmented and FCoE frames come with a payload length of their own.
bool KeepsPayloadLength(NAL_ADAPTER_HANDLE adapter) {
  const NAL_PACKET_CONTEXT& packet = adapter->PacketContext;
  return Is82598Revision0(adapter) ||
         ((adapter->OffloadMode & NAL_OFFLOAD_TSO) && (packet.Flags & NAL_PACKET_TCP)) ||
         ((adapter->OffloadMode & NAL_OFFLOAD_FCOE) && !packet.IsFcoe);
}

// Copies the frame into a pool buffer and points the descriptor at it.
bool AttachFrame(NAL_ADAPTER_HANDLE adapter, u32 q, const u8* data, u32 length, TxDescriptor* descriptor) {
  NAL_IXGBE_TX_QUEUE& queue = Block(adapter).TxQueues[q];
  const u32 index = _NalGetNextAvailableTransmitBuffer(adapter, q);
  if (index == NAL_NO_TRANSMIT_BUFFER) return false;
  queue.BufferIndex[queue.NextToUse] = index;
  const NAL_TRANSMIT_BUFFER& buffer = adapter->TransmitBuffers[index];
  NalUtoKMemcpy(buffer.VirtualAddress, data, length);

  descriptor->address = buffer.PhysicalAddress;
  descriptor->command = (descriptor->command & ~tx::kLengthMask) | length;
  if (!IsOfType(*descriptor, tx::kTypeData)) {
    descriptor->status &= ~tx::kLegacyStatusMask;
    return true;
  }
  descriptor->status &= ~tx::kAdvancedStatusMask;
  if (!KeepsPayloadLength(adapter)) {
    descriptor->status = (descriptor->status & ~tx::kPayloadLengthMask) | length << tx::kPayloadLengthShift;
  }
  return true;
}

// For the controllers that have no counters of their own.
void CountTransmit(NAL_ADAPTER_HANDLE adapter, u32 length) {
  if (!IsPrototype82599(adapter) && !IsVirtualFunction(adapter)) return;
  auto& counters = Block(adapter).Statistics;
  counters[counter::kGoodBytesSent] += length;
  counters[counter::kGoodPacketsSent] += IsVirtualFunction(adapter) ? 2 : 1;
}

NAL_STATUS _NalIxgbeConfirmTransmit(NAL_ADAPTER_HANDLE adapter, u32 q, u32 timeout) {
  // Revision 0 has no variant of its own for a frame that comes with its descriptor.
  const Form form = Is82598Revision0(adapter) ? Form::kInverted : Form::kUpright;
  NAL_IXGBE_TX_QUEUE& queue = Block(adapter).TxQueues[q];
  const u32 last = NalPreviousIndex(queue, queue.NextToUse);
  const u32 tail = Read(Hw(adapter), queue.TailRegister);
  const bool sent = NalPoll(timeout, Microseconds{1}, [&] {
    if (adapter->TxResourceMethod == kByHeadWriteBack)
      return NalReadDma<u32>(queue.HeadWriteBack.Address()) == tail;
    return (DescriptorAt(form, queue, last).status & tx::kDone) != 0;
  });
  if (!sent) return TransmitTimedOut();
  _NalReleaseTransmitBufferAt(adapter, &queue.BufferIndex[last], q);
  return NAL_SUCCESS;
}

NAL_STATUS _NalIxgbe82598Rev0ConfirmTransmit(NAL_ADAPTER_HANDLE adapter, u32 q, u32 timeout) {
  _NalIxgbeConfirmTransmit(adapter, q, timeout);  // Whether the frame left shows when it is received.
  return NAL_SUCCESS;
}

// One descriptor always stays unused, so that a full ring differs from an empty one.
u32 CountByDescriptors(Form form, NAL_ADAPTER_HANDLE adapter, u32 q) {
  NAL_IXGBE_TX_QUEUE& queue = Block(adapter).TxQueues[q];
  u32 passed = 0;
  for (; passed < queue.DescriptorCount; ++passed) {
    const u32 index = (queue.NextToUse + passed) % queue.DescriptorCount;
    const TxDescriptor descriptor = DescriptorAt(form, queue, index);
    const bool unused = descriptor.address == 0 && descriptor.command == 0 && descriptor.status == 0;
    if (unused || IsOfType(descriptor, tx::kTypeContext)) continue;
    if (!(descriptor.status & tx::kDone)) break;
    if (queue.BufferIndex[index] != NAL_NO_TRANSMIT_BUFFER) {
      _NalReleaseTransmitBufferAt(adapter, &queue.BufferIndex[index], q);
    }
  }
  return passed == 0 ? 0 : passed - 1;
}

u32 CountByHead(NAL_ADAPTER_HANDLE adapter, u32 q, u32 head) {
  NAL_IXGBE_TX_QUEUE& queue = Block(adapter).TxQueues[q];
  const u32 tail = Read(Hw(adapter), queue.TailRegister);
  const u32 idle = NalCountFromTailToHead(queue, head, tail);
  const u32 usable = idle == 0 ? 0 : idle - 1;
  // Not only back to the first gap: a context descriptor leaves one between two frames.
  u32 index = head;
  for (u32 i = 0; i < usable; ++i) {
    index = NalPreviousIndex(queue, index);
    _NalReleaseTransmitBufferAt(adapter, &queue.BufferIndex[index], q);
  }
  return usable;
}

NAL_STATUS CountUsableDescriptors(Form form, NAL_ADAPTER_HANDLE adapter, u32 q, u32* count) {
  if (count == nullptr) return NAL_INVALID_PARAMETER;
  const NAL_IXGBE_TX_QUEUE& queue = Block(adapter).TxQueues[q];
  // A ring that was allocated but never programmed has no tail register yet.
  if (queue.TailRegister == 0) {
    *count = 0;
  } else if (adapter->TxResourceMethod == kByHeadRegister) {
    *count = CountByHead(adapter, q, Read(Hw(adapter), queue.HeadRegister));
  } else if (adapter->TxResourceMethod == kByHeadWriteBack) {
    *count = CountByHead(adapter, q, NalReadDma<u32>(queue.HeadWriteBack.Address()));
  } else {
    *count = CountByDescriptors(form, adapter, q);
  }
  return NAL_SUCCESS;
}

NAL_STATUS Transmit(Form form, NAL_ADAPTER_HANDLE adapter, u32 q, const u8* data, u32 length,
                    const NAL_GENERIC_DESCRIPTOR* descriptor) {
  if (descriptor == nullptr) return NAL_INVALID_PARAMETER;
  if (length > kBufferSize) return PacketTooLarge();
  NAL_IXGBE_TX_QUEUE& queue = Block(adapter).TxQueues[q];
  auto entry = std::bit_cast<TxDescriptor>(*descriptor);

  if (data == nullptr) {
    CountUsableDescriptors(form, adapter, q, &queue.FreeCount);
  } else {
    _NalGetTransmitResourceCountOnQueue(adapter, q, &queue.FreeCount);
  }
  // A frame that is not yet complete must leave room for its end.
  if (queue.FreeCount < (entry.command & tx::kEndOfPacket ? 3 : 4)) return ResourceUnavailable();
  const bool carries_frame = data != nullptr && !IsOfType(entry, tx::kTypeContext);
  if (carries_frame && !AttachFrame(adapter, q, data, length, &entry)) return ResourceUnavailable();

  StoreDescriptor(form, queue, queue.NextToUse, std::bit_cast<NAL_GENERIC_DESCRIPTOR>(entry));
  queue.NextToUse = NalNextIndex(queue, queue.NextToUse);
  // A write that fails shows as a frame that does not leave.
  const auto write = IsVirtualFunction(adapter) ? _NalIxgbeVirtWriteMacRegister32 : NalWriteMacRegister32;
  write(adapter, queue.TailRegister, queue.NextToUse);
  CountTransmit(adapter, length);
  return NAL_SUCCESS;
}

}  // namespace

NAL_STATUS _NalIxgbeTransmitDataOnQueue(NAL_ADAPTER_HANDLE adapter, u32 q, const u8* data, u32 length,
                                        u32* flags) {
  if (length > kBufferSize) return PacketTooLarge();
  const u32 wishes = flags != nullptr ? *flags : NAL_TX_FLAG_END_OF_PACKET;
  TxDescriptor descriptor = {.command = tx::kInsertFcs | tx::kReportStatus};
  if (wishes & NAL_TX_FLAG_END_OF_PACKET) descriptor.command |= tx::kEndOfPacket;

  if (Block(adapter).TxQueues[q].DescriptorType == NAL_DESCRIPTOR_ADVANCED) {
    descriptor.command |= tx::kExtended | tx::kTypeData;
    TxContextDescriptor context = {};
    bool needContext = false;
    if (adapter->OffloadMode != 0 && adapter->PacketContext.Flags != 0 &&
        _NalIxgbeSetupHwOffloadInDesc(adapter, q, &descriptor, &context, &needContext) == NAL_SUCCESS &&
        needContext) {
      const auto entry = std::bit_cast<NAL_GENERIC_DESCRIPTOR>(context);
      if (const NAL_STATUS error = _NalIxgbeTransmitDescriptorOnQueue(adapter, q, &entry)) return error;
    }
  } else if (wishes & NAL_TX_FLAG_INSERT_VLAN) {
    descriptor.command |= tx::kInsertVlan;
    descriptor.status = wishes & tx::kVlanTagMask;
  }
  const auto entry = std::bit_cast<NAL_GENERIC_DESCRIPTOR>(descriptor);
  return NalTransmitDataAndDescriptorOnQueue(adapter, q, data, length, flags, &entry);
}

NAL_STATUS _NalIxgbeTransmitDataAndDescriptorOnQueue(NAL_ADAPTER_HANDLE adapter, u32 q, const u8* data,
                                                     u32 length, u32* /*flags*/,
                                                     const NAL_GENERIC_DESCRIPTOR* descriptor) {
  return Transmit(Form::kUpright, adapter, q, data, length, descriptor);
}

NAL_STATUS _NalIxgbe82598Rev0TransmitDataAndDescriptorOnQueue(NAL_ADAPTER_HANDLE adapter, u32 q,
                                                              const u8* data, u32 length, u32* /*flags*/,
                                                              const NAL_GENERIC_DESCRIPTOR* descriptor) {
  return Transmit(Form::kInverted, adapter, q, data, length, descriptor);
}

NAL_STATUS _NalIxgbeTransmitDescriptorOnQueue(NAL_ADAPTER_HANDLE adapter, u32 q,
                                              const NAL_GENERIC_DESCRIPTOR* descriptor) {
  return adapter->Dispatch.TransmitDataAndDescriptorOnQueue(adapter, q, nullptr, 0, nullptr, descriptor);
}

NAL_STATUS _NalIxgbeTransmitDataOnQueueAndConfirm(NAL_ADAPTER_HANDLE adapter, u32 q, const u8* data,
                                                  u32 length, u32 timeout, u32* flags) {
  if (const NAL_STATUS error = _NalIxgbeTransmitDataOnQueue(adapter, q, data, length, flags)) return error;
  return _NalIxgbeConfirmTransmit(adapter, q, timeout);
}

NAL_STATUS _NalIxgbeTransmitDataAndDescOnQueueAndConfirm(NAL_ADAPTER_HANDLE adapter, u32 q, const u8* data,
                                                         u32 length, u32 timeout, u32* flags,
                                                         const NAL_GENERIC_DESCRIPTOR* descriptor) {
  const NAL_STATUS queued =
      adapter->Dispatch.TransmitDataAndDescriptorOnQueue(adapter, q, data, length, flags, descriptor);
  return queued != NAL_SUCCESS ? queued : _NalIxgbeConfirmTransmit(adapter, q, timeout);
}

NAL_STATUS _NalIxgbe82598Rev0TransmitDataOnQueueAndConfirm(NAL_ADAPTER_HANDLE adapter, u32 q, const u8* data,
                                                           u32 length, u32 timeout, u32* flags) {
  if (const NAL_STATUS error = _NalIxgbeTransmitDataOnQueue(adapter, q, data, length, flags)) return error;
  return _NalIxgbe82598Rev0ConfirmTransmit(adapter, q, timeout);
}

NAL_STATUS _NalIxgbeGetTransmitDescriptorCountOnQueue(NAL_ADAPTER_HANDLE adapter, u32 q, u32* count) {
  return CountUsableDescriptors(Form::kUpright, adapter, q, count);
}

NAL_STATUS _NalIxgbe82598Rev0GetTransmitDescriptorCountOnQueue(NAL_ADAPTER_HANDLE adapter, u32 q,
                                                               u32* count) {
  return CountUsableDescriptors(Form::kInverted, adapter, q, count);
}
