// Receiving: taking a frame from a ring, and turning its descriptor into the caller's flags.
#include "intel/adapters/module0/i8254x_descriptors.h"
#include "intel/adapters/module0/i8254x_txrx.h"

using namespace e1000;
using namespace i8254x;

namespace {

using Descriptor = NAL_I8254X_RX_DESCRIPTOR;

// Receive flags. Each kind of security has three in a row: no error, its first error, its second.
constexpr u32 kFirstLinkSecFlag = 0x00001000;
constexpr u32 kFirstIpSecFlag = 0x00010000;
constexpr u32 kPacketTypeFlags = 0x00700000;
constexpr u32 kRssTypeFlags = 0x07800000;

bool IsLegacy(const NAL_I8254X_RX_QUEUE& rx) { return rx.DescriptorType == NAL_DESCRIPTOR_LEGACY; }

bool IsDone(const NAL_I8254X_RX_QUEUE& rx, const Descriptor& descriptor) {
  return (IsLegacy(rx) ? descriptor.Fourth : descriptor.Third) & rxd::kDone;
}

// Of the eight error bits, the fourth has no flag.
constexpr u32 LastDescriptorFlags(u32 errors) {
  return NAL_RX_FLAG_END_OF_PACKET | (errors & 0x07) << 1 | (errors & 0xF0);
}

constexpr u32 SecurityFlag(u32 firstFlag, u32 errorBits) {
  return firstFlag << (errorBits & 1 ? 1 : errorBits & 2 ? 2 : 0);
}

// These three give FeatureNotEnabled, and add no flag, when they do not apply to the frame.

NAL_STATUS _NalI8254xCheckIpSecInRxDesc(NAL_ADAPTER_HANDLE adapter, const Descriptor& descriptor,
                                        u32* flags) {
  if (adapter->MacType != NAL_MAC_82576 || !(descriptor.Third & rxd::kSecurityProcessed) ||
      !(descriptor.PacketInfo & rxd::kIpSecTypes)) {
    return FeatureNotEnabled();
  }
  *flags |= SecurityFlag(kFirstIpSecFlag, Field(descriptor.Third, rxd::kSecurityErrorMask));
  return NAL_SUCCESS;
}

NAL_STATUS _NalI8254xCheckLinkSecInRxDesc(NAL_ADAPTER_HANDLE adapter, const Descriptor& descriptor,
                                          u32* flags) {
  const NAL_MAC_TYPE type = adapter->MacType;
  if (type == NAL_MAC_82576 && (descriptor.Third & rxd::kSecurityProcessed)) {
    *flags |= SecurityFlag(kFirstLinkSecFlag, Field(descriptor.Third, rxd::kSecurityErrorMask));
  } else if ((type == NAL_MAC_ICH10 || type == NAL_MAC_PCH) &&
             (descriptor.PacketInfo & rxd::kChipsetLinkSec)) {
    *flags |= SecurityFlag(kFirstLinkSecFlag, Field(descriptor.PacketInfo, rxd::kChipsetLinkSecErrorMask));
  } else {
    return FeatureNotEnabled();
  }
  return NAL_SUCCESS;
}

NAL_STATUS _NalI8254xCheckRssInRxDesc(NAL_ADAPTER_HANDLE adapter, const Descriptor& descriptor, u32* flags) {
  const u32 rssType = descriptor.PacketInfo & rxd::kRssTypeMask;
  if (adapter->MacType != NAL_MAC_82580 || rssType == 0) return FeatureNotEnabled();
  *flags |= InField(rssType, kRssTypeFlags);
  adapter->LastRssHash = descriptor.RssHash;
  return NAL_SUCCESS;
}

void ReportLegacyFlags(const Descriptor& descriptor, u32* flags) {
  const u32 state = descriptor.Fourth;
  if (state & rxd::kEndOfPacket) *flags = LastDescriptorFlags(Field(state, rxd::kLegacyErrorsMask));
  if (state & rxd::kHasVlan) *flags |= state & rxd::kLegacyVlanMask;
}

void ReportExtendedFlags(NAL_ADAPTER_HANDLE adapter, const Descriptor& descriptor, u32* flags) {
  if (descriptor.Third & rxd::kEndOfPacket) {
    *flags = LastDescriptorFlags(Field(descriptor.Third, rxd::kErrorsMask));
    if (_NalI8254xCheckIpSecInRxDesc(adapter, descriptor, flags) == FeatureNotEnabled()) {
      _NalI8254xCheckLinkSecInRxDesc(adapter, descriptor, flags);
    }
  } else if (!Is82575Family(adapter->MacType)) {
    *flags = 0;
  }
  if (adapter->MacType == NAL_MAC_82576 && (descriptor.PacketInfo & rxd::kHasPacketType)) {
    *flags |= InField(Field(descriptor.PacketInfo, rxd::kPacketTypeMask), kPacketTypeFlags);
  }
  _NalI8254xCheckRssInRxDesc(adapter, descriptor, flags);
}

void _NalI8254xGiveRxDescToHardware(NAL_ADAPTER_HANDLE adapter, NAL_I8254X_RX_QUEUE& rx, u32 index,
                                    const NAL_GENERIC_DESCRIPTOR& writtenBack) {
  rx.ShadowRing[index] = writtenBack;
  WriteDescriptor(rx, index, EmptyReceiveDescriptor(adapter, rx, index));
  NalWriteMacRegister32(adapter, rx.TailRegister, index);
  rx.NextToClean = NalNextIndex(rx, index);
}

u32 CountReceived(NAL_ADAPTER_HANDLE adapter, const NAL_I8254X_RX_QUEUE& rx) {
  if (adapter->RxResourceMethod == kByHeadAndTail) {
    const u32 head = _NalReadMacReg(adapter, rx.HeadRegister);
    const u32 tail = _NalReadMacReg(adapter, rx.TailRegister);
    return NalCountFromTailToHead(rx, head, tail);
  }
  u32 count = 0;
  for (u32 i = rx.NextToClean; count < rx.DescriptorCount; i = NalNextIndex(rx, i), ++count) {
    if (!IsDone(rx, ReadDescriptor<Descriptor>(rx, i))) break;
  }
  return count;
}

}  // namespace

NAL_STATUS _NalI8254xReceiveDataOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, u8* buffer, u32* length,
                                        u32* flags) {
  return _NalI8254xReceiveDataAndDescriptorOnQueue(adapter, queue, buffer, length, flags, nullptr);
}

NAL_STATUS _NalI8254xReceiveDataAndDescriptorOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, u8* buffer,
                                                     u32* length, u32* flags,
                                                     NAL_GENERIC_DESCRIPTOR* descriptor) {
  NAL_I8254X_RX_QUEUE* rx = ReadyRxQueue(adapter, queue);
  if (!rx) return ResourceUnavailable();
  const u32 index = rx->NextToClean;
  const auto generic = ReadDescriptor<NAL_GENERIC_DESCRIPTOR>(*rx, index);
  const auto entry = std::bit_cast<Descriptor>(generic);
  if (!IsDone(*rx, entry)) return ResourceUnavailable();

  if (flags && IsLegacy(*rx)) ReportLegacyFlags(entry, flags);
  if (flags && !IsLegacy(*rx)) ReportExtendedFlags(adapter, entry, flags);
  if (buffer && length && *length != 0) {
    const u32 claimed = (IsLegacy(*rx) ? entry.Third : entry.Fourth) & rxd::kLengthMask;
    *length = std::min({*length, claimed, kFrameBufferBytes});
    NalKtoUMemcpy(buffer, rx->Buffers[index], *length);
  }
  if (descriptor) *descriptor = generic;
  _NalI8254xGiveRxDescToHardware(adapter, *rx, index, generic);
  return NAL_SUCCESS;
}

NAL_STATUS _NalI8254xGetReceiveResourceCountOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, u32* count) {
  if (!count) return NAL_INVALID_PARAMETER;
  NAL_I8254X_RX_QUEUE* rx = ReadyRxQueue(adapter, queue);
  if (rx) rx->ReceivedCount = CountReceived(adapter, *rx);
  *count = rx ? rx->ReceivedCount : 0;
  return NAL_SUCCESS;
}
