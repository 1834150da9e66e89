// Offload capabilities, defaults and mode of a gigabit adapter.
#include "intel/adapters/module0/i8254x_offload.h"

#include "intel/adapters/module0/i8254x_i.h"

using namespace e1000;
using namespace i8254x;

namespace {

constexpr u32 kTcpUdpChecksums = NAL_OFFLOAD_RX_TCP_CHECKSUM | NAL_OFFLOAD_RX_UDP_CHECKSUM;

constexpr u32 CapabilitiesOf(NAL_MAC_TYPE type) {
  constexpr u32 kCommon = NAL_OFFLOAD_TX_IPV4_CHECKSUM | NAL_OFFLOAD_TX_TCP_CHECKSUM |
                          NAL_OFFLOAD_RX_IPV4_CHECKSUM | NAL_OFFLOAD_RX_TCP_CHECKSUM | NAL_OFFLOAD_TSO;
  constexpr u32 kFullTimesync = NAL_OFFLOAD_TIMESYNC | Bit(27);
  switch (type) {
    case NAL_MAC_82574:
      return kCommon | NAL_OFFLOAD_TIMESYNC;
    case NAL_MAC_ICH10:
      return kCommon | NAL_OFFLOAD_MACSEC | NAL_OFFLOAD_TIMESYNC;
    case NAL_MAC_PCH:
      return kCommon | NAL_OFFLOAD_MACSEC;
    case NAL_MAC_82576:
      return kCommon | kFullTimesync | NAL_OFFLOAD_MACSEC | NAL_OFFLOAD_IPSEC | NAL_OFFLOAD_CM_TAG;
    case NAL_MAC_82580:
      return kCommon | kFullTimesync | NAL_OFFLOAD_RX_FILTERS | NAL_OFFLOAD_TX_OTHER_CHECKSUM |
             NAL_OFFLOAD_RX_SCTP_CHECKSUM | NAL_OFFLOAD_RSS | NAL_OFFLOAD_TUPLE;
    default:
      return IsExpress(type) ? kCommon : 0;
  }
}

void _NalI8254xSetupMacSecDefaults(NAL_ADAPTER_HANDLE adapter) {
  u8 address[NAL_MAC_ADDRESS_LENGTH] = {};
  NalReadAdapterMacAddress(adapter, address);
  _NalSetupMacSecDefaults(adapter, address);
}

void _NalI8254xSetupTupleDefaults(NAL_ADAPTER_HANDLE adapter) { _NalSetupTupleDefaults(adapter); }

void _NalI8254xSetupTimesyncDefaults(NAL_ADAPTER_HANDLE adapter) {
  const NAL_TIMESYNC_PARAMETERS parameters{{0, 1, adapter->MacType >= NAL_MAC_82580 ? 2u : 0u}};
  NalSetTimesyncParams(adapter, &parameters);
}

void _NalI8254xEnableTsoOffloadMode(NAL_ADAPTER_HANDLE adapter) {
  NalSetMacRegisterBits(adapter, reg::TCTL, tctl::kPadShortPackets);
}

void _NalI8254xEnableTcpUdpRxChecksumOffloadMode(NAL_ADAPTER_HANDLE adapter) {
  NalSetMacRegisterBits(adapter, reg::RXCSUM, rxcsum::kTcpUdp);
}

void _NalI8254xDisableTcpUdpRxChecksumOffloadMode(NAL_ADAPTER_HANDLE adapter) {
  NalClearMacRegisterBits(adapter, reg::RXCSUM, rxcsum::kTcpUdp);
}

void _NalI8254xEnableIpVer4RxChecksumOffloadMode(NAL_ADAPTER_HANDLE adapter) {
  NalSetMacRegisterBits(adapter, reg::RXCSUM, rxcsum::kIpV4);
}

void _NalI8254xDisableIpVer4RxChecksumOffloadMode(NAL_ADAPTER_HANDLE adapter) {
  NalClearMacRegisterBits(adapter, reg::RXCSUM, rxcsum::kIpV4);
}

constexpr u32 kWithoutSetUp =
    NAL_OFFLOAD_RX_IPV6_CHECKSUM | NAL_OFFLOAD_RX_SCTP_CHECKSUM | NAL_OFFLOAD_MACSEC | NAL_OFFLOAD_IPSEC |
    NAL_OFFLOAD_TIMESYNC | NAL_OFFLOAD_CM_TAG | NAL_OFFLOAD_RSS | NAL_OFFLOAD_TUPLE | NAL_OFFLOAD_RX_FILTERS;

}  // namespace

void _NalI8254xInitializeOffloadCapabilities(NAL_ADAPTER_HANDLE adapter) {
  adapter->OffloadCapabilities = CapabilitiesOf(adapter->MacType);
}

// An adapter works without these, so a lack of memory for one is no failure.
void _NalI8254xInitOffloadDefaults(NAL_ADAPTER_HANDLE adapter) {
  if (NalIsOffloadCapable(adapter, NAL_OFFLOAD_TSO)) _NalSetupTsoDefaults(adapter);
  if (NalIsOffloadCapable(adapter, NAL_OFFLOAD_MACSEC)) _NalI8254xSetupMacSecDefaults(adapter);
  if (NalIsOffloadCapable(adapter, NAL_OFFLOAD_IPSEC)) _NalSetupIpSecDefaults(adapter);
  if (NalIsOffloadCapable(adapter, NAL_OFFLOAD_TUPLE)) _NalI8254xSetupTupleDefaults(adapter);
  if (NalIsOffloadCapable(adapter, NAL_OFFLOAD_TIMESYNC)) _NalI8254xSetupTimesyncDefaults(adapter);
}

NAL_STATUS _NalI8254xSetOffloadMode(NAL_ADAPTER_HANDLE adapter, u32 mode) {
  const u32 added = mode & ~adapter->OffloadMode;
  const u32 removed = adapter->OffloadMode & ~mode;
  if (!IsExpress(adapter->MacType)) return FeatureNotSupported();
  if ((added & NAL_OFFLOAD_IPSEC) && (mode & NAL_OFFLOAD_MACSEC)) return FeatureNotSupported();
  if (added & kWithoutSetUp) return NotImplemented();

  // The transmit checksums need no register, and neither does the end of segmentation.
  if (added & NAL_OFFLOAD_TSO) _NalI8254xEnableTsoOffloadMode(adapter);
  if (added & kTcpUdpChecksums) _NalI8254xEnableTcpUdpRxChecksumOffloadMode(adapter);
  if (added & NAL_OFFLOAD_RX_IPV4_CHECKSUM) _NalI8254xEnableIpVer4RxChecksumOffloadMode(adapter);
  if (removed & kTcpUdpChecksums) _NalI8254xDisableTcpUdpRxChecksumOffloadMode(adapter);
  if (removed & NAL_OFFLOAD_RX_IPV4_CHECKSUM) _NalI8254xDisableIpVer4RxChecksumOffloadMode(adapter);
  return NAL_SUCCESS;
}

u32 _NalI8254xGetIpSecMaxSaCount(NAL_ADAPTER_HANDLE adapter) {
  return adapter->MacType >= NAL_MAC_82576 ? 256 : 0;
}
