// The descriptors as a gigabit controller reads and writes them, and their way into and out of a ring.
#pragma once

#include <bit>

#include "intel/adapters/module0/i8254x_i.h"

struct NAL_I8254X_TX_DESCRIPTOR {
  u64 Buffer;
  u32 Command;  // With the length and the form; see i8254x::txd.
  u32 Status;   // With the VLAN tag, or in the advanced form the payload's length.
};

// As written back. The bits are in i8254x::rxd.
struct NAL_I8254X_RX_DESCRIPTOR {
  u32 PacketInfo;  // These two in the extended and advanced forms only.
  u32 RssHash;
  u32 Third;   // Legacy: length and checksum. Otherwise: status and errors.
  u32 Fourth;  // Legacy: status, errors and VLAN tag. Otherwise: the length.
};

namespace i8254x {

namespace txd {
inline constexpr u32 kLengthMask = 0x0000FFFF;
inline constexpr u32 kEndOfPacket = 1u << 24;
inline constexpr u32 kInsertFcs = 1u << 25;
inline constexpr u32 kReportStatus = 1u << 27;
inline constexpr u32 kInsertVlan = 1u << 30;

// Anything else under the mask is the legacy form. The advanced forms are the 82575 family's.
inline constexpr u32 kFormMask = 0x20F00000;
inline constexpr u32 kExtendedContext = 0x20000000;
inline constexpr u32 kExtendedData = 0x20100000;
inline constexpr u32 kAdvancedContext = 0x20200000;
inline constexpr u32 kAdvancedData = 0x20300000;

inline constexpr u32 kDone = 1u << 0;
inline constexpr u32 kShortStatusMask = 0x0000000F;
inline constexpr u32 kStatusMask = 0x000000FF;
inline constexpr u32 kPayloadLengthMask = 0xFFFFC000;
inline constexpr u32 kVlanMask = 0xFFFF0000;
}  // namespace txd

namespace rxd {
inline constexpr u32 kLengthMask = 0x0000FFFF;

// In the dword that has the status.
inline constexpr u32 kDone = 1u << 0;
inline constexpr u32 kEndOfPacket = 1u << 1;
inline constexpr u32 kHasVlan = 1u << 3;
inline constexpr u32 kLegacyErrorsMask = 0x0000FF00;
inline constexpr u32 kLegacyVlanMask = 0xFFFF0000;
inline constexpr u32 kSecurityProcessed = 1u << 17;
inline constexpr u32 kSecurityErrorMask = 0x18000000;
inline constexpr u32 kErrorsMask = 0xFF000000;

// In PacketInfo.
inline constexpr u32 kRssTypeMask = 0x0000000F;
inline constexpr u32 kPacketTypeMask = 0x00000070;
inline constexpr u32 kIpSecTypes = 0x00003000;
inline constexpr u32 kHasPacketType = 1u << 15;
inline constexpr u32 kChipsetLinkSec = 1u << 24;
inline constexpr u32 kChipsetLinkSecErrorMask = 0x60000000;
}  // namespace rxd

// Values of the adapter's TxResourceMethod and RxResourceMethod.
inline constexpr u32 kDefaultMethod = 0;  // Transmit: by head and tail. Receive: by the descriptors.
inline constexpr u32 kByDescriptors = 1;
inline constexpr u32 kByHeadAndTail = 2;
inline constexpr u32 kByHeadWriteBack = 4;

// The record of a queue whose ring the controller has been given, or null.
inline NAL_I8254X_TX_QUEUE* ReadyTxQueue(NAL_ADAPTER_HANDLE adapter, u32 queue) {
  NAL_I8254X_ADAPTER_STRUCTURE& family = Family(adapter);
  return queue < family.TxQueueCount && family.TxQueues[queue].TailRegister ? &family.TxQueues[queue]
                                                                            : nullptr;
}
inline NAL_I8254X_RX_QUEUE* ReadyRxQueue(NAL_ADAPTER_HANDLE adapter, u32 queue) {
  NAL_I8254X_ADAPTER_STRUCTURE& family = Family(adapter);
  return queue < family.RxQueueCount && family.RxQueues[queue].TailRegister ? &family.RxQueues[queue]
                                                                            : nullptr;
}

template <typename Descriptor, typename Queue>
Descriptor ReadDescriptor(const Queue& queue, u32 index) {
  NAL_GENERIC_DESCRIPTOR copy{};
  return std::bit_cast<Descriptor>(
      *_NalFetchGenericDescriptor(queue.Ring + index * sizeof copy, &copy, queue.DescriptorType, false));
}
template <typename Descriptor, typename Queue>
void WriteDescriptor(const Queue& queue, u32 index, const Descriptor& descriptor) {
  const auto copy = std::bit_cast<NAL_GENERIC_DESCRIPTOR>(descriptor);
  _NalReturnGenericDescriptor(queue.Ring + index * sizeof copy, &copy, queue.DescriptorType, false);
}

// What offers buffer `index` to the controller. The advanced form also names a place for the header.
inline NAL_GENERIC_DESCRIPTOR EmptyReceiveDescriptor(NAL_ADAPTER_HANDLE adapter,
                                                     const NAL_I8254X_RX_QUEUE& rx, u32 index) {
  const u64 buffer = rx.BufferPhysicalAddresses[index];
  const bool advanced = Is82575Family(adapter->MacType) && rx.DescriptorType == NAL_DESCRIPTOR_ADVANCED;
  return {buffer, advanced ? buffer : 0};
}

// Gives the buffer of descriptor `index` back to the pool; false when it has none.
inline bool ReleaseBuffer(NAL_ADAPTER_HANDLE adapter, NAL_I8254X_TX_QUEUE& tx, u32 queue, u32 index) {
  return _NalReleaseTransmitBufferAt(adapter, &tx.BufferIndexes[index], queue) == NAL_SUCCESS;
}

inline bool UsesHeadWriteBack(NAL_ADAPTER_HANDLE adapter, const NAL_I8254X_TX_QUEUE& tx) {
  return adapter->TxResourceMethod == kByHeadWriteBack && tx.HeadWriteBack != 0;
}

}  // namespace i8254x
