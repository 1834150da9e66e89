// Transmit offloads in descriptors: checksum insertion and TCP segmentation, told to the controller by
// a context descriptor that goes before the frame's own.
#include "intel/adapters/module0/i8254x_tx_offload.h"

#include "intel/adapters/module0/i8254x_txrx.h"

using namespace e1000;
using namespace i8254x;

namespace {

using Descriptor = NAL_I8254X_TX_DESCRIPTOR;

// Bits of the two forms of context descriptor, and what a data descriptor adds to use one.
namespace context {
inline constexpr u32 kPayloadLengthMask = 0x000FFFFF;  // Extended form: the TCP payload to segment.
inline constexpr u32 kExtendedTcp = 1u << 24;          // Else UDP.
inline constexpr u32 kExtendedIpv4 = 1u << 25;
inline constexpr u32 kExtendedSegment = 1u << 26;  // In the data descriptor too.
inline constexpr u32 kAdvancedIpv4 = 1u << 10;
inline constexpr u32 kAdvancedTcp = 1u << 11;  // The layer-4 type: 0 UDP, 1 TCP.
inline constexpr u32 kAdvancedIpLengthMask = 0x000001FF;
inline constexpr u32 kAdvancedMacLengthMask = 0x0000FE00;
inline constexpr u32 kHeaderLengthMask = 0x0000FF00;  // Extended: all headers. Advanced: layer 4's.
inline constexpr u32 kSegmentSizeMask = 0xFFFF0000;
}  // namespace context

namespace data {
inline constexpr u32 kAdvancedSegment = 1u << 31;
inline constexpr u32 kAdvancedCheckContext = 1u << 7;
inline constexpr u32 kInsertIpChecksum = 1u << 8;
inline constexpr u32 kInsertLayer4Checksum = 1u << 9;
}  // namespace data

// Where the checksums lie in the headers.
constexpr u32 kIpv4ChecksumAt = 10;
constexpr u32 kTcpChecksumAt = 16;
constexpr u32 kUdpChecksumAt = 6;

struct Wanted {
  bool segment;
  bool ipChecksum;
  bool layer4Checksum;
  bool tcp;
  bool ipv4;
  bool Any() const { return segment || ipChecksum || layer4Checksum; }
};

// What the frame asks for of the offloads that are on. Segmentation implies both checksums.
Wanted WantedOffloads(NAL_ADAPTER_HANDLE adapter) {
  const u32 mode = adapter->OffloadMode;
  const u64 packet = adapter->PacketContext.Flags;
  Wanted wanted{.tcp = (packet & NAL_PACKET_TCP) != 0, .ipv4 = (packet & NAL_PACKET_IPV4) != 0};
  const bool layer4 = wanted.tcp || (packet & NAL_PACKET_UDP);
  wanted.segment = (mode & NAL_OFFLOAD_TSO) && wanted.tcp;
  wanted.ipChecksum = ((mode & NAL_OFFLOAD_TX_IPV4_CHECKSUM) || wanted.segment) && wanted.ipv4;
  wanted.layer4Checksum =
      ((mode & (NAL_OFFLOAD_TX_TCP_CHECKSUM | NAL_OFFLOAD_TX_OTHER_CHECKSUM)) && layer4) || wanted.segment;
  return wanted;
}

// Start, place of the checksum and end (0: to the end of the frame) of one checksum's span.
u32 ChecksumSpan(u32 start, u32 at, u32 end) {
  return (start & 0xFF) | (at & 0xFF) << 8 | (end & 0xFFFF) << 16;
}

}  // namespace

bool _NalI8254xSetupExtDescTxOffload(NAL_ADAPTER_HANDLE adapter, Descriptor& data, Descriptor& context) {
  const Wanted wanted = WantedOffloads(adapter);
  if (!wanted.Any()) return false;
  const NAL_PACKET_CONTEXT& packet = adapter->PacketContext;
  const u32 ipStart = packet.MacHeaderLength;
  const u32 layer4Start = ipStart + packet.IpHeaderLength;
  const u32 headers = layer4Start + packet.Layer4HeaderLength;

  const u32 ipEnd = packet.IpHeaderLength != 0 ? layer4Start - 1 : 0;
  const u32 ipSpan = wanted.ipChecksum ? ChecksumSpan(ipStart, ipStart + kIpv4ChecksumAt, ipEnd) : 0;
  const u32 layer4Span =
      wanted.layer4Checksum
          ? ChecksumSpan(layer4Start, layer4Start + (wanted.tcp ? kTcpChecksumAt : kUdpChecksumAt), 0)
          : 0;
  context.Buffer = u64{layer4Span} << 32 | ipSpan;
  context.Command = txd::kExtendedContext | (wanted.tcp ? context::kExtendedTcp : 0) |
                    (wanted.ipv4 ? context::kExtendedIpv4 : 0);
  context.Status = 0;
  if (wanted.segment) {
    context.Command |= context::kExtendedSegment | (packet.PayloadLength & context::kPayloadLengthMask);
    context.Status =
        InField(headers, context::kHeaderLengthMask) | InField(packet.SegmentSize, context::kSegmentSizeMask);
    data.Command |= context::kExtendedSegment;
  }
  data.Status |= (wanted.ipChecksum ? data::kInsertIpChecksum : 0) |
                 (wanted.layer4Checksum ? data::kInsertLayer4Checksum : 0);
  return true;
}

bool _NalI8254xSetupAdvDescTxOffload(NAL_ADAPTER_HANDLE adapter, Descriptor& data, Descriptor& context) {
  const Wanted wanted = WantedOffloads(adapter);
  if (!wanted.Any()) return false;
  const NAL_PACKET_CONTEXT& packet = adapter->PacketContext;

  context.Buffer = InField(packet.IpHeaderLength, context::kAdvancedIpLengthMask) |
                   InField(packet.MacHeaderLength, context::kAdvancedMacLengthMask);
  context.Command = txd::kAdvancedContext | (wanted.ipv4 ? context::kAdvancedIpv4 : 0) |
                    (wanted.tcp ? context::kAdvancedTcp : 0);
  context.Status = 0;
  data.Status |= data::kAdvancedCheckContext | (wanted.ipChecksum ? data::kInsertIpChecksum : 0) |
                 (wanted.layer4Checksum ? data::kInsertLayer4Checksum : 0);
  if (wanted.segment) {
    context.Status = InField(packet.Layer4HeaderLength, context::kHeaderLengthMask) |
                     InField(packet.SegmentSize, context::kSegmentSizeMask);
    data.Command |= data::kAdvancedSegment;
    // A segmented frame names its payload, not its length, which the data path therefore leaves alone.
    data.Status =
        (data.Status & ~txd::kPayloadLengthMask) | InField(packet.PayloadLength, txd::kPayloadLengthMask);
  }
  return true;
}

bool _NalI8254xSetupTxOffloadInDesc(NAL_ADAPTER_HANDLE adapter, Descriptor& data, Descriptor& context) {
  if (!IsExpress(adapter->MacType)) return false;  // The legacy form has no context.
  return Is82575Family(adapter->MacType) ? _NalI8254xSetupAdvDescTxOffload(adapter, data, context)
                                         : _NalI8254xSetupExtDescTxOffload(adapter, data, context);
}

NAL_STATUS _NalI8254xSetupHwOffloadInDesc(NAL_ADAPTER_HANDLE adapter, u32 queue, Descriptor& data) {
  Descriptor context{};
  if (!_NalI8254xSetupTxOffloadInDesc(adapter, data, context)) return NAL_SUCCESS;
  // The frame must fit behind its context, or a context would be left in the ring without it.
  u32 room = 0;
  if (const NAL_STATUS status = _NalGetTransmitResourceCountOnQueue(adapter, queue, &room)) return status;
  if (room < (data.Command & txd::kEndOfPacket ? 3u : 4u) + 1) return ResourceUnavailable();
  const auto generic = std::bit_cast<NAL_GENERIC_DESCRIPTOR>(context);
  return _NalI8254xTransmitDescriptorOnQueue(adapter, queue, &generic);
}
