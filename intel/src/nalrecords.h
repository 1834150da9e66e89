// The constants and records that pass between the access core, the adapter modules and their callers.
#pragma once

#include "intel/src/naltypes.h"

struct NAL_ADAPTER_STRUCTURE;
// An open adapter: valid from NalInitializeAdapter until NalReleaseAdapter.
using NAL_ADAPTER_HANDLE = NAL_ADAPTER_STRUCTURE*;

inline constexpr u32 NAL_MAC_ADDRESS_LENGTH = 6;

// What an EEPROM's checksum word and the words that it covers add up to, in every family.
inline constexpr u16 NAL_EEPROM_SUM = 0xBABA;

// The controller generation. Within a module the numbers are ordered, and compared as ranges.
using NAL_MAC_TYPE = u64;
inline constexpr NAL_MAC_TYPE NAL_MAC_UNKNOWN = 0;
inline constexpr NAL_MAC_TYPE NAL_MAC_82542 = 1;
inline constexpr NAL_MAC_TYPE NAL_MAC_82543 = 3;
inline constexpr NAL_MAC_TYPE NAL_MAC_82544 = 6;
inline constexpr NAL_MAC_TYPE NAL_MAC_82540 = 7;
inline constexpr NAL_MAC_TYPE NAL_MAC_82545 = 8;  // and 82546
inline constexpr NAL_MAC_TYPE NAL_MAC_82541 = 11;
inline constexpr NAL_MAC_TYPE NAL_MAC_82547 = 13;
inline constexpr NAL_MAC_TYPE NAL_MAC_82571 = 20;  // and 82572
inline constexpr NAL_MAC_TYPE NAL_MAC_82573 = 30;
inline constexpr NAL_MAC_TYPE NAL_MAC_82574 = 31;  // and 82583
inline constexpr NAL_MAC_TYPE NAL_MAC_80003ES2LAN = 40;
inline constexpr NAL_MAC_TYPE NAL_MAC_ICH8 = 50;
inline constexpr NAL_MAC_TYPE NAL_MAC_ICH9 = 51;
inline constexpr NAL_MAC_TYPE NAL_MAC_ICH10 = 52;
inline constexpr NAL_MAC_TYPE NAL_MAC_PCH = 53;
inline constexpr NAL_MAC_TYPE NAL_MAC_82575 = 60;
inline constexpr NAL_MAC_TYPE NAL_MAC_82576 = 62;
inline constexpr NAL_MAC_TYPE NAL_MAC_82576_VF = 63;
inline constexpr NAL_MAC_TYPE NAL_MAC_82580 = 64;
inline constexpr NAL_MAC_TYPE NAL_MAC_I8255X = 0x10000;  // plus the PCI revision
inline constexpr NAL_MAC_TYPE NAL_MAC_I8255X_ICH = 0x10011;
inline constexpr NAL_MAC_TYPE NAL_MAC_I8259X = 0x20001;
inline constexpr NAL_MAC_TYPE NAL_MAC_82598 = 0x30001;
inline constexpr NAL_MAC_TYPE NAL_MAC_82599 = 0x30002;
inline constexpr NAL_MAC_TYPE NAL_MAC_X540 = 0x30003;
inline constexpr NAL_MAC_TYPE NAL_MAC_82599_VF = 0x30064;
inline constexpr NAL_MAC_TYPE NAL_MAC_IXGOL = 0x40001;

// InitFlags: what opening an adapter does.
inline constexpr u32 NAL_INIT_IO_REGISTERS = 1u << 1;    // reach the registers through the I/O BAR
inline constexpr u32 NAL_INIT_IO_FLASH = 1u << 3;        // and the flash
inline constexpr u32 NAL_INIT_PCI_COMMAND = 1u << 27;    // set up the PCI command register
inline constexpr u32 NAL_INIT_UNLOAD_DRIVER = 1u << 28;  // claim the adapter and take its interface down
inline constexpr u32 NAL_INIT_EEPROM = 1u << 29;
inline constexpr u32 NAL_INIT_FLASH = 1u << 30;
inline constexpr u32 NAL_INIT_HARDWARE = 1u << 31;  // claim the adapter, initialise it, make its rings
inline constexpr u32 NAL_INIT_FULL = 0xFF000000;

// Speed and duplex: one bit names a mode, several a set.
inline constexpr u32 NAL_SPEED_10_HALF = 0x1;
inline constexpr u32 NAL_SPEED_10_FULL = 0x2;
inline constexpr u32 NAL_SPEED_100_HALF = 0x4;
inline constexpr u32 NAL_SPEED_100_FULL = 0x8;
inline constexpr u32 NAL_SPEED_1000_HALF = 0x10;
inline constexpr u32 NAL_SPEED_1000_FULL = 0x20;
inline constexpr u32 NAL_SPEED_10G_FULL = 0x80;
inline constexpr u32 NAL_SPEED_MAXIMUM = 0x8000;     // the highest at which the PHY can loop back
inline constexpr u32 NAL_SPEED_ALL = 0xFFFF;         // as an advertisement
inline constexpr u32 NAL_SPEED_NOT_FORCED = 0xFFFF;  // as a forced speed

inline constexpr u32 NAL_LOOPBACK_MODE_NONE = 0;
inline constexpr u32 NAL_LOOPBACK_MODE_MAC = 1;
inline constexpr u32 NAL_LOOPBACK_MODE_PHY = 2;
inline constexpr u32 NAL_LOOPBACK_MODE_TRANSCEIVER = 3;
inline constexpr u32 NAL_LOOPBACK_MODE_EXTERNAL = 4;
inline constexpr u32 NAL_LOOPBACK_MODE_UNCHANGED = 0xFFFF;

inline constexpr u32 NAL_MEDIA_COPPER = 0;
inline constexpr u32 NAL_MEDIA_FIBER = 1;
inline constexpr u32 NAL_MEDIA_SERDES = 2;
inline constexpr u32 NAL_MEDIA_UNKNOWN = 0xFFFF;

struct NAL_LINK_SETTINGS {
  u32 RecordSize = sizeof(NAL_LINK_SETTINGS);
  bool AutoNegEnabled = false;
  u32 AutoNegAdvertisedSpeedDuplex = 0;
  u32 AutoNegAdvertisedFlowControl = 0;
  u32 ForcedSpeedDuplex = 0;
  u32 LoopbackMode = NAL_LOOPBACK_MODE_NONE;
  bool AutoNegWaitToComplete = false;
};

struct NAL_LINK_STATE {
  u32 RecordSize = sizeof(NAL_LINK_STATE);
  bool LinkEstablished = false;
  u32 LinkSpeedDuplex = 0;
  u32 LinkFlowControl = 0;
  bool MediaPresent = false;
  u32 MediaType = NAL_MEDIA_COPPER;
  u32 LoopbackMode = NAL_LOOPBACK_MODE_NONE;
};

inline constexpr u32 NAL_EEPROM_MICROWIRE = 0;
inline constexpr u32 NAL_EEPROM_SPI = 1;
inline constexpr u32 NAL_EEPROM_FLASH = 2;
inline constexpr u32 NAL_EEPROM_NONE = 3;

struct NAL_EEPROM_INFO {
  u32 EepromSize;  // in words; 0 until the module has set it
  u32 EepromType;
  u16 AddressBits;
  bool EepromPresent;
  bool EepromInfoValid;  // detection has run
  u16 PageSize;          // in bytes
  bool EepromTypeDetermined;
};

// The flags of a transmitted and of a received frame. The upper half of both is a VLAN tag.
inline constexpr u32 NAL_TX_FLAG_END_OF_PACKET = 0x1;
inline constexpr u32 NAL_TX_FLAG_INSERT_VLAN = 0x4;
inline constexpr u32 NAL_RX_FLAG_END_OF_PACKET = 0x1;
inline constexpr u32 NAL_RX_FLAG_CRC_ERROR = 0x2;
inline constexpr u32 NAL_FLAGS_VLAN_SHIFT = 16;

// Asks a resource allocation for the module's default count, as 0 does.
inline constexpr u32 NAL_DEFAULT_RESOURCE_COUNT = 0xFFFFFFFF;

using NAL_DESCRIPTOR_TYPE = u32;
inline constexpr NAL_DESCRIPTOR_TYPE NAL_DESCRIPTOR_LEGACY = 0;
inline constexpr NAL_DESCRIPTOR_TYPE NAL_DESCRIPTOR_ADVANCED = 1;

// A ring entry of any family; std::bit_cast turns it into the family's own type.
struct NAL_GENERIC_DESCRIPTOR {
  u64 Low;
  u64 High;
};
static_assert(sizeof(NAL_GENERIC_DESCRIPTOR) == 16);
