// Offload capabilities, modes and descriptor fields.
#include "intel/adapters/module3/ixgbe_offload.h"

#include "intel/adapters/module3/ixgbe_i.h"

using namespace ixgbe;

namespace {

constexpr u32 kTxChecksums = NAL_OFFLOAD_TX_IPV4_CHECKSUM | NAL_OFFLOAD_TX_TCP_CHECKSUM |
                             NAL_OFFLOAD_TX_UDP_CHECKSUM | NAL_OFFLOAD_TX_OTHER_CHECKSUM;
constexpr u32 kRxChecksums = NAL_OFFLOAD_RX_IPV4_CHECKSUM | NAL_OFFLOAD_RX_IPV6_CHECKSUM |
                             NAL_OFFLOAD_RX_TCP_CHECKSUM | NAL_OFFLOAD_RX_UDP_CHECKSUM;

constexpr u32 kBasicCapabilities = 0x0010205D;  // IPv4, TCP and UDP checksums, and segmentation
constexpr u32 kLaterCapabilities = 0x0FFFE05D;  // and every feature from MACsec up

NAL_STATUS _NalIxgbeSetupMacSecDefaults(NAL_ADAPTER_HANDLE adapter) {
  u8 address[kMacAddressSize] = {};
  ixgbe_get_mac_addr(Hw(adapter), address);
  return _NalSetupMacSecDefaults(adapter, address);
}

constexpr auto _NalIxgbeSetupTupleDefaults = _NalSetupTupleDefaults;

NAL_STATUS _NalIxgbeSetupTimeSyncDefaults(NAL_ADAPTER_HANDLE adapter) {
  const NAL_TIMESYNC_PARAMETERS parameters = {{0, 1}};
  return NalSetTimesyncParams(adapter, &parameters);
}

constexpr struct {
  u32 feature;
  NAL_STATUS (*install)(NAL_ADAPTER_HANDLE);
} kDefaults[] = {{NAL_OFFLOAD_TSO, _NalSetupTsoDefaults},
                 {NAL_OFFLOAD_MACSEC, _NalIxgbeSetupMacSecDefaults},
                 {NAL_OFFLOAD_IPSEC, _NalSetupIpSecDefaults},
                 {NAL_OFFLOAD_TUPLE, _NalIxgbeSetupTupleDefaults},
                 {NAL_OFFLOAD_TIMESYNC, _NalIxgbeSetupTimeSyncDefaults}};

NAL_STATUS EnableInMac(NAL_ADAPTER_HANDLE adapter, u32 bits) {
  const NAL_STATUS result = NalSetMacRegisterBits(adapter, reg::kMacControl, bits);
  NalDelayMilliseconds(100);
  return result;
}

NAL_STATUS _NalIxgbeEnableTsoOffloadMode(NAL_ADAPTER_HANDLE adapter) {
  return EnableInMac(adapter, mac_control::kForSegmentation);
}

NAL_STATUS _NalIxgbeEnableTxChecksumOffloadMode(NAL_ADAPTER_HANDLE adapter) {
  return EnableInMac(adapter, mac_control::kForChecksums);
}

bool AddSegmentation(u32 mode, const NAL_PACKET_CONTEXT& packet, TxDescriptor* data,
                     TxContextDescriptor* context) {
  if (!(mode & (NAL_OFFLOAD_TSO | NAL_OFFLOAD_RSC)) || !(packet.Flags & NAL_PACKET_TCP)) return false;
  data->command |= tx::kSegment;
  data->status |=
      tx::kInsertIpChecksum | tx::kInsertLayer4Checksum | packet.PayloadLength << tx::kPayloadLengthShift;
  context->segmentation = u32{packet.SegmentSize} << 16 | u32{packet.Layer4HeaderLength} << 8;
  return true;
}

bool AddChecksums(u32 mode, const NAL_PACKET_CONTEXT& packet, TxDescriptor* data) {
  const bool layer4 = ((mode & NAL_OFFLOAD_TX_TCP_CHECKSUM) && (packet.Flags & NAL_PACKET_TCP)) ||
                      ((mode & NAL_OFFLOAD_TX_UDP_CHECKSUM) && (packet.Flags & NAL_PACKET_UDP));
  const bool ip =
      (mode & NAL_OFFLOAD_TX_IPV4_CHECKSUM) && (packet.Flags & (NAL_PACKET_IPV4 | NAL_PACKET_IPV6));
  data->status |= (layer4 ? tx::kInsertLayer4Checksum : 0) | (ip ? tx::kInsertIpChecksum : 0);
  return layer4 || ip;
}

}  // namespace

NAL_STATUS _NalIxgbeInitializeOffloadCapabilities(NAL_ADAPTER_HANDLE adapter) {
  adapter->OffloadCapabilities = IsPhysical82599OrX540(adapter) ? kLaterCapabilities : kBasicCapabilities;
  return NAL_SUCCESS;
}

void _NalIxgbeInitOffloadDefaults(NAL_ADAPTER_HANDLE adapter) {
  for (const auto& row : kDefaults) {
    if (adapter->OffloadCapabilities & row.feature) row.install(adapter);
  }
}

u32 _NalIxgbeGetIpSecMaxSaCount(NAL_ADAPTER_HANDLE adapter) { return Is82598(adapter) ? 0 : 1024; }

NAL_STATUS _NalIxgbeSetOffloadMode(NAL_ADAPTER_HANDLE adapter, u32 mode) {
  const u32 added = mode & ~adapter->OffloadMode;
  const u32 removed = adapter->OffloadMode & ~mode;
  NAL_STATUS result = FeatureNotSupported();
  if (added & NAL_OFFLOAD_TSO) result = _NalIxgbeEnableTsoOffloadMode(adapter);
  if (added & kTxChecksums) result = _NalIxgbeEnableTxChecksumOffloadMode(adapter);
  // The controller checks received frames whether or not it is asked to.
  if ((added & (kRxChecksums | NAL_OFFLOAD_RX_OTHER_CHECKSUM)) || (removed & kRxChecksums))
    result = NAL_SUCCESS;
  if ((added & NAL_OFFLOAD_IPSEC) && (mode & NAL_OFFLOAD_MACSEC)) result = InitializationFailed();
  return result;
}

NAL_STATUS _NalIxgbeSetupHwOffloadInDesc(NAL_ADAPTER_HANDLE adapter, u32 queue, TxDescriptor* data,
                                         TxContextDescriptor* context, bool* needContext) {
  *needContext = true;
  if (Block(adapter).TxQueues[queue].DescriptorType != NAL_DESCRIPTOR_ADVANCED) return NotImplemented();
  const NAL_PACKET_CONTEXT& packet = adapter->PacketContext;
  const u32 mode = adapter->OffloadMode;
  if (!AddSegmentation(mode, packet, data, context) && !AddChecksums(mode, packet, data))
    return NotImplemented();

  data->command |= tx::kInsertFcs;
  context->command = tx::kExtended | tx::kTypeContext | (packet.Flags & NAL_PACKET_IPV4 ? tx::kIpv4 : 0) |
                     (packet.Flags & NAL_PACKET_TCP ? tx::kTcp : tx::kOtherLayer4);
  context->header_lengths = u32{packet.MacHeaderLength} << 9 | packet.IpHeaderLength;
  return NAL_SUCCESS;
}
