// The offload features of an adapter: which it has, which are on, and their parameters.
#pragma once

#include "intel/src/nalrecords.h"

// Bits of the capabilities and of the mode.
inline constexpr u32 NAL_OFFLOAD_TX_IPV4_CHECKSUM = 0x1;
inline constexpr u32 NAL_OFFLOAD_TX_TCP_CHECKSUM = 0x4;
inline constexpr u32 NAL_OFFLOAD_TX_UDP_CHECKSUM = 0x8;
inline constexpr u32 NAL_OFFLOAD_RX_IPV4_CHECKSUM = 0x10;
inline constexpr u32 NAL_OFFLOAD_RX_IPV6_CHECKSUM = 0x20;
inline constexpr u32 NAL_OFFLOAD_RX_TCP_CHECKSUM = 0x40;
inline constexpr u32 NAL_OFFLOAD_RX_UDP_CHECKSUM = 0x80;
inline constexpr u32 NAL_OFFLOAD_TSO = 0x2000;
inline constexpr u32 NAL_OFFLOAD_MACSEC = 0x4000;
inline constexpr u32 NAL_OFFLOAD_IPSEC = 0x8000;
inline constexpr u32 NAL_OFFLOAD_TIMESYNC = 0x10000;
inline constexpr u32 NAL_OFFLOAD_RSC = 0x20000;
inline constexpr u32 NAL_OFFLOAD_RX_FILTERS = 0x40000;
inline constexpr u32 NAL_OFFLOAD_CM_TAG = 0x80000;
inline constexpr u32 NAL_OFFLOAD_RX_OTHER_CHECKSUM = 0x100000;
inline constexpr u32 NAL_OFFLOAD_TX_OTHER_CHECKSUM = 0x200000;
inline constexpr u32 NAL_OFFLOAD_RX_SCTP_CHECKSUM = 0x400000;
inline constexpr u32 NAL_OFFLOAD_FCOE = 0x800000;
inline constexpr u32 NAL_OFFLOAD_RSS = 0x1000000;
inline constexpr u32 NAL_OFFLOAD_FLOW_DIRECTOR = 0x2000000;
inline constexpr u32 NAL_OFFLOAD_TUPLE = 0x4000000;

// The kind that NalGetFilterCount takes for 5-tuple filters.
inline constexpr u32 NAL_FILTER_TUPLE = 1;

// Says which offloads the next frame wants; all zero asks for none.
struct NAL_PACKET_CONTEXT {
  u64 Flags;
  u32 PayloadLength;
  u16 SegmentSize;
  u8 MacHeaderLength;
  u16 IpHeaderLength;
  u8 Layer4HeaderLength;
  bool IsFcoe;
};
inline constexpr u64 NAL_PACKET_IPV4 = 0x1;
inline constexpr u64 NAL_PACKET_IPV6 = 0x2;
inline constexpr u64 NAL_PACKET_TCP = 0x10;
inline constexpr u64 NAL_PACKET_UDP = 0x20;

struct NAL_MACSEC_PARAMETERS {
  u32 StationAddressLow;   // bytes 0 to 3 of the MAC address
  u32 StationAddressHigh;  // bytes 4 and 5
  u32 Keys[2][4];
  u32 Words[8];  // the module's
  u8 Flags[3];   // the module's
};

struct NAL_IPSEC_ASSOCIATION {
  u32 Key[4];
  u32 Spi;
  u32 Words[3];  // the module's
  u8 Flags[2];   // the module's
};

struct NAL_IPSEC_PARAMETERS {
  const NAL_IPSEC_ASSOCIATION* Associations;  // NalGetIpSecMaxSecurityAssociations of them
  u16 Word;                                   // the module's
  u8 CurrentIndex;
  u8 Flags[4];  // the module's
};

struct NAL_TUPLE_FILTER {
  u32 FirstAddress;
  u32 SecondAddress;
  u16 FirstPort;
  u16 SecondPort;
  u8 Queue;
  u8 Flags[5];  // the module's
};

struct NAL_TUPLE_PARAMETERS {
  const NAL_TUPLE_FILTER* Filters;  // NalGetFilterCount(adapter, NAL_FILTER_TUPLE) of them
  u8 FiltersInUse;
  NAL_TUPLE_FILTER Derived[10];  // tuples that match none of the filters
};

struct NAL_TIMESYNC_PARAMETERS {
  u64 Words[7];  // the module's
};

// 0 and false for an invalid handle.
u32 NalGetOffloadCapabilities(NAL_ADAPTER_HANDLE adapter);
u32 NalGetOffloadMode(NAL_ADAPTER_HANDLE adapter);
bool NalIsOffloadCapable(NAL_ADAPTER_HANDLE adapter, u32 mask);

// 1 for an invalid handle or a bit that the adapter lacks. When the module fails, the mode is 0.
NAL_STATUS NalSetOffloadMode(NAL_ADAPTER_HANDLE adapter, u32 mode);

// These store a copy, tables included, which goes with the adapter: modules free nothing.
// 1 for an invalid handle, a null pointer or no memory.
NAL_STATUS NalSetTsoParams(NAL_ADAPTER_HANDLE adapter, const u32* maximumSegmentSize);
NAL_STATUS NalSetIpSecParams(NAL_ADAPTER_HANDLE adapter, const NAL_IPSEC_PARAMETERS* parameters);
NAL_STATUS NalSetTimesyncParams(NAL_ADAPTER_HANDLE adapter, const NAL_TIMESYNC_PARAMETERS* parameters);
// The filters are copied, and `Derived` is filled, only with `enable`.
NAL_STATUS NalSetTupleParams(NAL_ADAPTER_HANDLE adapter, const NAL_TUPLE_PARAMETERS* parameters, bool enable);

// The defaults that a module installs for the features its adapter has.
NAL_STATUS _NalSetupTsoDefaults(NAL_ADAPTER_HANDLE adapter);
NAL_STATUS _NalSetupIpSecDefaults(NAL_ADAPTER_HANDLE adapter);
NAL_STATUS _NalSetupTupleDefaults(NAL_ADAPTER_HANDLE adapter);
NAL_STATUS _NalSetupMacSecDefaults(NAL_ADAPTER_HANDLE adapter, const u8* macAddress);
