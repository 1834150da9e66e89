// The receive half of the data path.
#include "intel/adapters/module3/ixgbe_descriptors.h"
#include "intel/adapters/module3/ixgbe_ring.h"
#include "intel/adapters/module3/ixgbe_stats.h"
#include "intel/adapters/module3/ixgbe_txrx.h"
#include "intel/adapters/module3/ixgbe_virt.h"

using namespace ixgbe;

namespace {

// The caller's flag for each bit of a descriptor's error byte.
constexpr u32 kErrorFlags[8] = {NAL_RX_FLAG_CRC_ERROR, 0x100, 0, 0x200, 0x400, 0x800, 0x20, 0x40};

// A security result is one of three flags in a row: passed, the first error, the second.
constexpr u32 kMacSecFlags = 0x1000;
constexpr u32 kIpSecFlags = 0x10000;
constexpr u32 kExtraTypeFlagShift = 16;
constexpr u32 kRssTypeFlagShift = 23;

struct Frame {
  u32 length;
  u32 flags;
};

bool IsDone(const NAL_IXGBE_RX_QUEUE& queue, NAL_GENERIC_DESCRIPTOR descriptor) {
  if (queue.DescriptorType == NAL_DESCRIPTOR_LEGACY) {
    return std::bit_cast<LegacyRxDescriptor>(descriptor).status & rx::kDone;
  }
  return queue.DescriptorType == NAL_DESCRIPTOR_ADVANCED &&
         (std::bit_cast<AdvancedRxDescriptor>(descriptor).status & rx::kDone);
}

u32 FlagsOfCompleteFrame(u8 errors) {
  u32 flags = NAL_RX_FLAG_END_OF_PACKET;
  for (u32 bit = 0; bit < std::size(kErrorFlags); ++bit) {
    if (errors & Bit(bit)) flags |= kErrorFlags[bit];
  }
  return flags;
}

u32 SecurityResult(const AdvancedRxDescriptor& descriptor, u32 passed) {
  if (!(descriptor.status & rx::kSecurityProcessed)) return 0;
  if (descriptor.status & rx::kFirstSecurityError) return passed << 1;
  return descriptor.status & rx::kSecondSecurityError ? passed << 2 : passed;
}

// These three give the caller's flags, or 0 when the feature has not touched the frame.
u32 _NalIxgbeCheckIpSecInRxDesc(const AdvancedRxDescriptor& descriptor) {
  return descriptor.packet_type & rx::kIpSecPacket ? SecurityResult(descriptor, kIpSecFlags) : 0;
}

u32 _NalIxgbeCheckLinkSecInRxDesc(const AdvancedRxDescriptor& descriptor) {
  return SecurityResult(descriptor, kMacSecFlags);
}

u32 _NalIxgbeCheckRssInRxDesc(NAL_ADAPTER_HANDLE adapter, const AdvancedRxDescriptor& descriptor) {
  const u32 type = descriptor.packet_type & rx::kRssTypeMask;
  if (type != 0) adapter->LastRssHash = descriptor.rss_hash;
  return type << kRssTypeFlagShift;
}

Frame Describe(const LegacyRxDescriptor& descriptor) {
  if (!(descriptor.status & rx::kEndOfPacket)) return {descriptor.length, 0};
  const u32 tag = descriptor.status & rx::kVlanPacket ? descriptor.vlan_tag : 0;
  return {descriptor.length, FlagsOfCompleteFrame(descriptor.errors) | tag << NAL_FLAGS_VLAN_SHIFT};
}

Frame Describe(NAL_ADAPTER_HANDLE adapter, const AdvancedRxDescriptor& descriptor) {
  if (!(descriptor.status & rx::kEndOfPacket)) return {descriptor.length, 0};
  u32 flags = FlagsOfCompleteFrame(descriptor.status >> rx::kErrorsShift);
  if (IsPhysical82599OrX540(adapter)) {
    if (descriptor.packet_type & rx::kHasExtraType) {
      flags |= (descriptor.packet_type >> rx::kExtraTypeShift & rx::kExtraTypeMask) << kExtraTypeFlagShift;
    }
    const u32 ipsec = _NalIxgbeCheckIpSecInRxDesc(descriptor);
    flags |= ipsec != 0 ? ipsec : _NalIxgbeCheckLinkSecInRxDesc(descriptor);
    flags |= _NalIxgbeCheckRssInRxDesc(adapter, descriptor);
  }
  return {descriptor.length, flags};
}

void GiveBack(Form form, NAL_ADAPTER_HANDLE adapter, u32 q, u32 index) {
  NAL_IXGBE_RX_QUEUE& queue = Block(adapter).RxQueues[q];
  RecycleReceiveDescriptor(form, queue, index);
  Write(Hw(adapter), queue.TailRegister, index);
}

void _NalIxgbeGiveRxDescToHardware(NAL_ADAPTER_HANDLE adapter, u32 q, u32 index) {
  GiveBack(Form::kUpright, adapter, q, index);
}

void _NalIxgbe82598Rev0GiveRxDescToHardware(NAL_ADAPTER_HANDLE adapter, u32 q, u32 index) {
  GiveBack(Form::kInverted, adapter, q, index);
}

// For the controllers that have no counters of their own.
void CountReceive(NAL_ADAPTER_HANDLE adapter, u32 length) {
  if (!IsPrototype82599(adapter) && !IsVirtualFunction(adapter)) return;
  auto& counters = Block(adapter).Statistics;
  counters[counter::kGoodPacketsReceived] += 1;
  counters[counter::kGoodBytesReceived] += length;
  counters[counter::kBytesReceived] = counters[counter::kGoodBytesReceived];
}

u32 CountWaitingFrames(Form form, NAL_ADAPTER_HANDLE adapter, const NAL_IXGBE_RX_QUEUE& queue) {
  const u32 size = queue.DescriptorCount;
  if (queue.TailRegister == 0) return 0;  // no ring, or one that was never programmed
  if (adapter->RxResourceMethod == kByHeadRegister) {
    const u32 head = Read(Hw(adapter), queue.HeadRegister);
    const u32 tail = Read(Hw(adapter), queue.TailRegister);
    return NalCountFromTailToHead(queue, head, tail);
  }
  u32 count = 0;
  while (count < size && IsDone(queue, LoadDescriptor(form, queue, (queue.NextToClean + count) % size)))
    ++count;
  return count;
}

NAL_STATUS Receive(Form form, NAL_ADAPTER_HANDLE adapter, u32 q, u8* buffer, u32* length, u32* flags,
                   NAL_GENERIC_DESCRIPTOR* descriptor) {
  NAL_IXGBE_RX_QUEUE& queue = Block(adapter).RxQueues[q];
  if (!queue.Ring) return ResourceUnavailable();
  const u32 index = queue.NextToClean;
  const NAL_GENERIC_DESCRIPTOR found = LoadDescriptor(form, queue, index);
  if (!IsDone(queue, found)) return ResourceUnavailable();

  const Frame frame = queue.DescriptorType == NAL_DESCRIPTOR_LEGACY
                          ? Describe(std::bit_cast<LegacyRxDescriptor>(found))
                          : Describe(adapter, std::bit_cast<AdvancedRxDescriptor>(found));
  if (buffer != nullptr && length != nullptr && *length != 0) {
    *length = std::min({*length, frame.length, kBufferSize});
    NalKtoUMemcpy(buffer, queue.Buffer[index].Address(), *length);
  }
  if (flags != nullptr) *flags = frame.flags;
  if (descriptor != nullptr) *descriptor = found;
  if (form == Form::kInverted) {
    _NalIxgbe82598Rev0GiveRxDescToHardware(adapter, q, index);
  } else if (IsVirtualFunction(adapter)) {
    _NalIxgbeVirtGiveRxDescToHardware(adapter, q, index);
  } else {
    _NalIxgbeGiveRxDescToHardware(adapter, q, index);
  }
  CountReceive(adapter, frame.length);
  return NAL_SUCCESS;
}

NAL_STATUS ReportWaitingFrames(Form form, NAL_ADAPTER_HANDLE adapter, u32 q, u32* count) {
  NAL_IXGBE_RX_QUEUE& queue = Block(adapter).RxQueues[q];
  *count = queue.ResourceCount = CountWaitingFrames(form, adapter, queue);
  return NAL_SUCCESS;
}

}  // namespace

NAL_STATUS _NalIxgbeReceiveDataOnQueue(NAL_ADAPTER_HANDLE adapter, u32 q, u8* buffer, u32* length,
                                       u32* flags) {
  return adapter->Dispatch.ReceiveDataAndDescriptorOnQueue(adapter, q, buffer, length, flags, nullptr);
}

NAL_STATUS _NalIxgbeReceiveDataAndDescriptorOnQueue(NAL_ADAPTER_HANDLE adapter, u32 q, u8* buffer,
                                                    u32* length, u32* flags,
                                                    NAL_GENERIC_DESCRIPTOR* descriptor) {
  return Receive(Form::kUpright, adapter, q, buffer, length, flags, descriptor);
}

NAL_STATUS _NalIxgbe82598Rev0ReceiveDataAndDescriptorOnQueue(NAL_ADAPTER_HANDLE adapter, u32 q, u8* buffer,
                                                             u32* length, u32* flags,
                                                             NAL_GENERIC_DESCRIPTOR* descriptor) {
  return Receive(Form::kInverted, adapter, q, buffer, length, flags, descriptor);
}

NAL_STATUS _NalIxgbeGetReceiveResourceCountOnQueue(NAL_ADAPTER_HANDLE adapter, u32 q, u32* count) {
  return ReportWaitingFrames(Form::kUpright, adapter, q, count);
}

NAL_STATUS _NalIxgbe82598Rev0GetReceiveResourceCountOnQueue(NAL_ADAPTER_HANDLE adapter, u32 q, u32* count) {
  return ReportWaitingFrames(Form::kInverted, adapter, q, count);
}
