// The layouts of the descriptors, which std::bit_cast turns into NAL_GENERIC_DESCRIPTOR and back.
#pragma once

#include <bit>

#include "intel/shared/ixgbe/ixgbe_regs.h"

namespace ixgbe {

// The legacy and the advanced data descriptor.
struct TxDescriptor {
  u64 address;
  u32 command;  // the length is its low half
  u32 status;
};

struct TxContextDescriptor {
  u32 header_lengths;  // MAC header << 9 | IP header
  u32 reserved;
  u32 command;
  u32 segmentation;  // segment size << 16 | layer-4 header length << 8
};

namespace tx {
// `command`
inline constexpr u32 kLengthMask = 0xFFFF;
inline constexpr u32 kIpv4 = Bit(10);  // context
inline constexpr u32 kTcp = Bit(11);
inline constexpr u32 kOtherLayer4 = Bit(12);
inline constexpr u32 kTypeMask = 0xF << 20;
inline constexpr u32 kTypeContext = 2 << 20;
inline constexpr u32 kTypeData = 3 << 20;
inline constexpr u32 kEndOfPacket = Bit(24);
inline constexpr u32 kInsertFcs = Bit(25);
inline constexpr u32 kReportStatus = Bit(27);
inline constexpr u32 kExtended = Bit(29);
inline constexpr u32 kInsertVlan = Bit(30);
inline constexpr u32 kSegment = Bit(31);

// `status`
inline constexpr u32 kDone = Bit(0);
inline constexpr u32 kLegacyStatusMask = 0xFF;
inline constexpr u32 kVlanTagMask = 0xFFFF0000;
inline constexpr u32 kAdvancedStatusMask = 0xF;
inline constexpr u32 kInsertIpChecksum = Bit(8);
inline constexpr u32 kInsertLayer4Checksum = Bit(9);
inline constexpr u32 kPayloadLengthShift = 14;
inline constexpr u32 kPayloadLengthMask = kAllBits << kPayloadLengthShift;
}  // namespace tx

// As the controller writes them back.
struct LegacyRxDescriptor {
  u64 address;
  u16 length;
  u16 checksum;
  u8 status;
  u8 errors;
  u16 vlan_tag;
};

struct AdvancedRxDescriptor {
  u32 packet_type;
  u32 rss_hash;
  u32 status;  // the errors are its top byte
  u16 length;
  u16 vlan_tag;
};

namespace rx {
// `status`
inline constexpr u32 kDone = Bit(0);
inline constexpr u32 kEndOfPacket = Bit(1);
inline constexpr u32 kVlanPacket = Bit(3);
inline constexpr u32 kSecurityProcessed = Bit(17);
inline constexpr u32 kErrorsShift = 24;
inline constexpr u32 kFirstSecurityError = Bit(27);
inline constexpr u32 kSecondSecurityError = Bit(28);

// `packet_type`
inline constexpr u32 kRssTypeMask = 0xF;
inline constexpr u32 kExtraTypeShift = 4;
inline constexpr u32 kExtraTypeMask = 0x7;
inline constexpr u32 kIpSecPacket = Bit(12) | Bit(13);
inline constexpr u32 kHasExtraType = Bit(15);
}  // namespace rx

}  // namespace ixgbe
