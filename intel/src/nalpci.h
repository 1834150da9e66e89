// PCI configuration space, the bus scan, and the record that describes one PCI function.
//
// An index or offset out of range and a null pointer give 1; any other failure is the driver's.
#pragma once

#include <array>

#include "intel/src/nalioctl.h"
#include "intel/src/naltypes.h"

inline constexpr u16 NAL_INTEL_VENDOR_ID = 0x8086;
inline constexpr u32 NAL_PCI_CLASS_NETWORK = 2;

inline constexpr u32 NAL_PCI_HEADER_DWORDS = 16;
inline constexpr u32 NAL_PCI_CONFIG_DWORDS = 64;
inline constexpr u32 NAL_PCIEX_CONFIG_DWORDS = 1024;
inline constexpr u32 NAL_PCIEX_CONFIG_BYTES = 4096;

// Dwords of the header.
inline constexpr u32 NAL_PCI_DWORD_ID = 0;
inline constexpr u32 NAL_PCI_DWORD_COMMAND = 1;
inline constexpr u32 NAL_PCI_DWORD_HEADER_TYPE = 3;
inline constexpr u32 NAL_PCI_DWORD_BAR0 = 4;
inline constexpr u32 NAL_PCI_DWORD_EXPANSION_ROM = 12;
inline constexpr u32 NAL_PCI_DWORD_INTERRUPT = 15;

// Bits of a base address register.
inline constexpr u32 NAL_PCI_BAR_IS_IO = 0x1;
inline constexpr u32 NAL_PCI_BAR_TYPE = 0x6;  // of a memory BAR
inline constexpr u32 NAL_PCI_BAR_TYPE_64_BIT = 0x4;

// The standard configuration header.
struct PCI_DEVICE {
  u16 VendorId;
  u16 DeviceId;
  u16 Command;
  u16 Status;
  u8 RevisionId;
  u8 ProgrammingInterface;
  u8 SubClass;
  u8 BaseClass;
  u8 CacheLineSize;
  u8 LatencyTimer;
  u8 HeaderType;
  u8 Bist;
  u32 Bar[NAL_MAX_RESOURCES];
  u32 CardBusCis;
  u16 SubsystemVendorId;
  u16 SubsystemId;
  u32 ExpansionRom;
  u8 CapabilitiesPointer;
  u8 Reserved[7];
  u8 InterruptLine;
  u8 InterruptPin;
  u8 MinimumGrant;
  u8 MaximumLatency;
};
static_assert(sizeof(PCI_DEVICE) == 4 * NAL_PCI_HEADER_DWORDS);

struct NAL_DEVICE_RESOURCE {
  u32 Type;  // NAL_RESOURCE_IO or NAL_RESOURCE_MEMORY
  u64 Address;
};

// One PCI function, decoded.
struct NAL_DEVICE {
  u32 Signature;  // NAL_SIGNATURE; first, so that the record can be told from a PCI_DEVICE
  u16 VendorId;
  u16 DeviceId;
  u16 SubsystemId;
  u16 SubsystemVendorId;
  u8 RevisionId;
  u32 BaseClass;
  u8 SubClass;
  u32 ResourceCount;
  NAL_DEVICE_RESOURCE Resources[NAL_MAX_RESOURCES];
  bool IsPci;  // filled from configuration space
  u32 InterruptLine;
  NAL_DEVICE_LOCATION Location;
};

// The first 256 bytes, by dword index. Bit n of a byte mask selects byte n.

NAL_STATUS NalReadPciConfig32(u32 index, u32* value, NAL_DEVICE_LOCATION location);
NAL_STATUS NalWritePciConfig32(u32 index, u32 value, NAL_DEVICE_LOCATION location);
// The bytes that are not selected read as 0.
NAL_STATUS NalReadPciConfigVariable(u32 index, u32 byteMask, u32* value, NAL_DEVICE_LOCATION location);
NAL_STATUS NalWritePciConfigVariable(u32 index, u32 byteMask, u32 value, NAL_DEVICE_LOCATION location);
// By byte offset. A high word is handed over in both halves, since a driver may take it from either.
NAL_STATUS _NalWritePciConfig16(u32 offset, u16 value, NAL_DEVICE_LOCATION location);
// Reads the first `dwords` dwords (1 to 64); after a failed read the rest are 0.
NAL_STATUS NalGetPciDeviceInformation(void* buffer, u32 dwords, NAL_DEVICE_LOCATION location);
// Turns on memory space and bus mastering, and I/O space if asked.
NAL_STATUS NalSetUpCommandRegister(const NAL_DEVICE_LOCATION* location, bool enableIo);

// All 4,096 bytes of PCI Express configuration space.

// Reads the first `dwords` dwords (1 to 1,024).
NAL_STATUS NalGetPciExDeviceInformation(void* buffer, u32 dwords, NAL_DEVICE_LOCATION location);
// A range of four bytes or more must start at a multiple of 4. A part that cannot be read or
// written is not reported.
NAL_STATUS NalReadPciExConfigspace(u32 offset, u32 length, void* buffer, NAL_DEVICE_LOCATION location);
NAL_STATUS NalWritePciExConfigSpace(u32 offset, u32 length, const void* buffer, NAL_DEVICE_LOCATION location);
NAL_STATUS NalWritePciExConfig16(u32 offset, u16 value, NAL_DEVICE_LOCATION location);
// Finds a capability in a copy of configuration space (256 bytes at least): its first byte, or null.
// Its offset goes to `offset` unless that is null.
const u8* NalFindPciExCapability(const void* configuration, u8 id, u32* offset);

// The bus scan

// Lists the functions present, in order of segment, bus, device and function. `*count` is the room
// in `locations` on entry and the number found on return. Without an array it only counts, and then
// the status is NotEnoughSpace.
NAL_STATUS NalScanPciBus(NAL_DEVICE_LOCATION* locations, u32* count);
// The same, but 0 whenever something was found.
NAL_STATUS NalScanForDevices(NAL_DEVICE_LOCATION* locations, u32* count);
NAL_STATUS NalScanForPhysicalDevices(NAL_DEVICE_LOCATION* locations, u32* count);
u32 NalGetDeviceCount();
// The scanned location at `address`, or NotAValidPciSlot and nothing written.
NAL_STATUS NalGetDeviceLocationFromPciSlot(const NAL_DEVICE_LOCATION* address, NAL_DEVICE_LOCATION* location);
// `slot` is bus | (device | function << 5) << 8. Without a match it writes nothing, and still gives 0.
NAL_STATUS NalGetDeviceLocationFromPciExpressSlot(u32 slot, NAL_DEVICE_LOCATION* location);

// Device records

// `record` is a NAL_DEVICE, a PCI_DEVICE or null.
bool NalIsDeviceANalDevice(const void* record);
// True for the location of a virtual function.
bool NalIsDeviceLocationANalDeviceLocation(const NAL_DEVICE_LOCATION* location);
// On failure `device` stays as it was.
NAL_STATUS NalGetDeviceInformation(NAL_DEVICE* device, NAL_DEVICE_LOCATION location);
NAL_STATUS NalGetPciDeviceFromNalDevice(const NAL_DEVICE* device, PCI_DEVICE* header);
// The header at either form of location, for a module to decide whether the device is its own.
// False for a null location and when the header cannot be read.
bool NalReadPciHeader(const NAL_DEVICE_LOCATION* location, PCI_DEVICE* header);
// The address of the `index`-th resource of `type`, or 0.
u64 NalGetMemoryResource(const NAL_DEVICE* device, u32 index, u32 type);

// Makes the function at `Location` report Intel's vendor ID and `DeviceId`; an ID of 0 is a free entry.
struct NAL_SUBSTITUTED_DEVICE {
  u16 DeviceId;
  NAL_DEVICE_LOCATION Location;
};
// Emptied by NalInitializeOs.
extern std::array<NAL_SUBSTITUTED_DEVICE, 128> Global_SubstDeviceTable;
// The Intel device ID that a function is made to report in place of its own, or NotAValidPciSlot.
NAL_STATUS NalGetSubstitutedDeviceId(const NAL_DEVICE_LOCATION* location, u16* deviceId);
