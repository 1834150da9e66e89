// Transmitting: filling descriptors, waiting for them, and taking back what has been sent.
#include "intel/adapters/module0/i8254x_txrx.h"

#include "intel/adapters/module0/i8254x_descriptors.h"
#include "intel/adapters/module0/i8254x_tx_offload.h"

using namespace e1000;
using namespace i8254x;

namespace {

using Descriptor = NAL_I8254X_TX_DESCRIPTOR;

constexpr u32 Form(const Descriptor& descriptor) { return descriptor.Command & txd::kFormMask; }

constexpr bool IsContext(const Descriptor& descriptor) {
  return Form(descriptor) == txd::kExtendedContext || Form(descriptor) == txd::kAdvancedContext;
}

bool IsSegmented(NAL_ADAPTER_HANDLE adapter) {
  return (adapter->OffloadMode & NAL_OFFLOAD_TSO) && (adapter->PacketContext.Flags & NAL_PACKET_TCP);
}

void AttachData(NAL_ADAPTER_HANDLE adapter, Descriptor& descriptor, const NAL_TRANSMIT_BUFFER& buffer,
                const u8* data, u32 length) {
  const NAL_MAC_TYPE type = adapter->MacType;
  NalUtoKMemcpy(buffer.VirtualAddress, data, length);
  descriptor.Buffer = buffer.PhysicalAddress;
  // A length left in the caller's descriptor would make the controller read beyond the buffer.
  descriptor.Command = (descriptor.Command & ~txd::kLengthMask) | length;

  const bool legacy = Form(descriptor) != txd::kExtendedData && Form(descriptor) != txd::kAdvancedData;
  if (!legacy && Is82575Family(type) && !IsSegmented(adapter)) {
    descriptor.Status =
        (descriptor.Status & ~txd::kPayloadLengthMask) | InField(length, txd::kPayloadLengthMask);
  }
  descriptor.Status &=
      ~(type == NAL_MAC_82574 || type >= NAL_MAC_ICH10 ? txd::kShortStatusMask : txd::kStatusMask);
}

u32 ReadHead(NAL_ADAPTER_HANDLE adapter, const NAL_I8254X_TX_QUEUE& tx) {
  return UsesHeadWriteBack(adapter, tx) ? NalReadDma<u32>(tx.HeadWriteBack)
                                        : _NalReadMacReg(adapter, tx.HeadRegister);
}

NAL_STATUS _NalI8254xConfirmTransmit(NAL_ADAPTER_HANDLE adapter, NAL_I8254X_TX_QUEUE& tx, u32 timeout,
                                     u32 queue) {
  const u32 last = NalPreviousIndex(tx, tx.NextToUse);
  const u32 tail = _NalReadMacReg(adapter, tx.TailRegister);
  const bool sent = NalPoll(timeout, Microseconds{1}, [&] {
    if (UsesHeadWriteBack(adapter, tx)) return ReadHead(adapter, tx) == tail;
    return (ReadDescriptor<Descriptor>(tx, last).Status & txd::kDone) != 0;
  });
  if (!sent) return TransmitTimedOut();
  ReleaseBuffer(adapter, tx, queue, last);
  return NAL_SUCCESS;
}

NAL_STATUS ConfirmIfQueued(NAL_ADAPTER_HANDLE adapter, u32 queue, u32 timeout, NAL_STATUS queued) {
  if (queued != NAL_SUCCESS) return queued;
  return _NalI8254xConfirmTransmit(adapter, Family(adapter).TxQueues[queue], timeout, queue);
}

// The controller never marks a context descriptor as done.
bool NeedsNoWriteBack(NAL_MAC_TYPE type, const Descriptor& descriptor) {
  if (descriptor.Buffer == 0 && descriptor.Command == 0 && descriptor.Status == 0) return true;
  if (type <= NAL_MAC_82571) return false;
  return Form(descriptor) == (Is82575Family(type) ? txd::kAdvancedContext : txd::kExtendedContext);
}

// Both counts keep one descriptor back, so that a full ring differs from an empty one.
u32 CountFreeByDescriptors(NAL_ADAPTER_HANDLE adapter, NAL_I8254X_TX_QUEUE& tx, u32 queue) {
  u32 passed = 0;
  for (u32 i = tx.NextToUse; passed < tx.DescriptorCount; i = NalNextIndex(tx, i), ++passed) {
    const auto descriptor = ReadDescriptor<Descriptor>(tx, i);
    if (descriptor.Status & txd::kDone) {
      ReleaseBuffer(adapter, tx, queue, i);
    } else if (!NeedsNoWriteBack(adapter->MacType, descriptor)) {
      break;
    }
  }
  return passed == 0 ? 0 : passed - 1;
}

u32 CountFreeByHeadAndTail(NAL_ADAPTER_HANDLE adapter, NAL_I8254X_TX_QUEUE& tx, u32 queue) {
  const u32 head = ReadHead(adapter, tx);
  const u32 tail = _NalReadMacReg(adapter, tx.TailRegister);
  const u32 idle = NalCountFromTailToHead(tx, head, tail);
  const u32 count = idle == 0 ? 0 : idle - 1;
  for (u32 n = 0, i = head; n < count; ++n) {
    i = NalPreviousIndex(tx, i);
    if (!ReleaseBuffer(adapter, tx, queue, i)) break;
  }
  return count;
}

}  // namespace

NAL_STATUS _NalI8254xTransmitDataOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, const u8* data, u32 length,
                                         u32* flags) {
  const NAL_I8254X_TX_QUEUE* tx = ReadyTxQueue(adapter, queue);
  if (!tx) return ResourceUnavailable();
  const u32 wishes = flags ? *flags : NAL_TX_FLAG_END_OF_PACKET;

  Descriptor descriptor{.Command = txd::kInsertFcs | txd::kReportStatus};
  if (wishes & NAL_TX_FLAG_END_OF_PACKET) descriptor.Command |= txd::kEndOfPacket;
  if (tx->DescriptorType == NAL_DESCRIPTOR_ADVANCED) {
    descriptor.Command |= Is82575Family(adapter->MacType) ? txd::kAdvancedData : txd::kExtendedData;
    if (const NAL_STATUS status = _NalI8254xSetupHwOffloadInDesc(adapter, queue, descriptor)) return status;
  } else if (wishes & NAL_TX_FLAG_INSERT_VLAN) {
    descriptor.Command |= txd::kInsertVlan;
    descriptor.Status = wishes & txd::kVlanMask;
  }
  const auto generic = std::bit_cast<NAL_GENERIC_DESCRIPTOR>(descriptor);
  return _NalI8254xTransmitDataAndDescriptorOnQueue(adapter, queue, data, length, flags, &generic);
}

NAL_STATUS _NalI8254xTransmitDataAndDescriptorOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, const u8* data,
                                                      u32 length, u32* /*flags*/,
                                                      const NAL_GENERIC_DESCRIPTOR* descriptor) {
  if (!descriptor) return InvalidHandle();
  NAL_I8254X_TX_QUEUE* tx = ReadyTxQueue(adapter, queue);
  if (!tx) return ResourceUnavailable();
  auto entry = std::bit_cast<Descriptor>(*descriptor);
  const bool carriesData = data && !IsContext(entry);
  if (carriesData && length > adapter->TransmitBufferSize) return PacketTooLarge();

  // A frame that goes on in a further descriptor must leave room for that.
  const auto count = data ? _NalGetTransmitResourceCountOnQueue : _NalI8254xGetTransmitDescriptorCountOnQueue;
  if (const NAL_STATUS status = count(adapter, queue, &tx->FreeCount)) return status;
  if (tx->FreeCount < (entry.Command & txd::kEndOfPacket ? 3u : 4u)) return ResourceUnavailable();

  // The count stops taking buffers back at the first descriptor without one, so one may be left here.
  ReleaseBuffer(adapter, *tx, queue, tx->NextToUse);
  if (carriesData) {
    const u32 buffer = _NalGetNextAvailableTransmitBuffer(adapter, queue);
    if (buffer == NAL_NO_TRANSMIT_BUFFER) return ResourceUnavailable();
    tx->BufferIndexes[tx->NextToUse] = buffer;
    AttachData(adapter, entry, adapter->TransmitBuffers[buffer], data, length);
  }
  WriteDescriptor(*tx, tx->NextToUse, entry);
  tx->NextToUse = NalNextIndex(*tx, tx->NextToUse);
  return NalWriteMacRegister32(adapter, tx->TailRegister, tx->NextToUse);
}

NAL_STATUS _NalI8254xTransmitDescriptorOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue,
                                               const NAL_GENERIC_DESCRIPTOR* descriptor) {
  return _NalI8254xTransmitDataAndDescriptorOnQueue(adapter, queue, nullptr, 0, nullptr, descriptor);
}

NAL_STATUS _NalI8254xTransmitDataOnQueueAndConfirm(NAL_ADAPTER_HANDLE adapter, u32 queue, const u8* data,
                                                   u32 length, u32 timeout, u32* flags) {
  return ConfirmIfQueued(adapter, queue, timeout,
                         _NalI8254xTransmitDataOnQueue(adapter, queue, data, length, flags));
}

NAL_STATUS _NalI8254xTransmitDataAndDescOnQueueAndConfirm(NAL_ADAPTER_HANDLE adapter, u32 queue,
                                                          const u8* data, u32 length, u32 timeout, u32* flags,
                                                          const NAL_GENERIC_DESCRIPTOR* descriptor) {
  return ConfirmIfQueued(
      adapter, queue, timeout,
      _NalI8254xTransmitDataAndDescriptorOnQueue(adapter, queue, data, length, flags, descriptor));
}

NAL_STATUS _NalI8254xGetTransmitDescriptorCountOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, u32* count) {
  if (!count) return NAL_INVALID_PARAMETER;
  if (Is82573Family(adapter->MacType) && adapter->TxResourceMethod == kDefaultMethod) {
    adapter->TxResourceMethod = kByDescriptors;
  }
  NAL_I8254X_TX_QUEUE* tx = ReadyTxQueue(adapter, queue);
  const auto countFree =
      adapter->TxResourceMethod == kByDescriptors ? CountFreeByDescriptors : CountFreeByHeadAndTail;
  *count = tx ? countFree(adapter, *tx, queue) : 0;
  return NAL_SUCCESS;
}

void _NalI8254xResetAllTransmitBuffers(NAL_ADAPTER_HANDLE adapter) {
  _NalResetAllTransmitBuffers(adapter);  // Before the first start there is no pool.
  for (u32 q = 0; q < Family(adapter).TxQueueCount; ++q) {
    const NAL_I8254X_TX_QUEUE& tx = Family(adapter).TxQueues[q];
    std::fill_n(tx.BufferIndexes, tx.DescriptorCount, NAL_NO_TRANSMIT_BUFFER);
  }
}
