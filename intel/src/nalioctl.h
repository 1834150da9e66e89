// The requests that the iqvlinux driver takes through ioctl on /dev/nal, byte for byte.
//
// Every field is in host byte order. A field's initialiser is the value that it must hold when the
// request is sent, and therefore also the answer when no driver is there. Offsets in the
// assertions count from the start of the data part, which is byte 16 of the block.
#pragma once

#include <cstddef>
#include <cstdint>

// Tells a device record from a raw configuration header, and marks a virtual function's location.
inline constexpr std::uint32_t NAL_SIGNATURE = 0xA55A5AA5;

// The address of a PCI function. A physical function uses the first four bytes only.
struct NAL_DEVICE_LOCATION {
  std::uint8_t Bus = 0;
  std::uint8_t DeviceFunction = 0;  // device | function << 5
  std::uint8_t Reserved = 0;
  std::uint8_t Segment = 0;
  std::uint32_t Signature = 0;  // NAL_SIGNATURE for a virtual function
  std::uint32_t Parent = 0;     // the first four bytes of the parent's location
  std::uint16_t Module = 0;     // the module that drives the virtual function
  std::uint8_t IsVirtual = 0;
  std::uint8_t Unused = 0;

  static constexpr NAL_DEVICE_LOCATION At(unsigned segment, unsigned bus, unsigned device,
                                          unsigned function) {
    return {.Bus = static_cast<std::uint8_t>(bus),
            .DeviceFunction = static_cast<std::uint8_t>((device & 0x1F) | function << 5),
            .Segment = static_cast<std::uint8_t>(segment)};
  }
  constexpr unsigned Device() const { return DeviceFunction & 0x1F; }
  constexpr unsigned Function() const { return DeviceFunction >> 5; }
  constexpr bool IsSameFunction(const NAL_DEVICE_LOCATION& other) const {
    return Bus == other.Bus && DeviceFunction == other.DeviceFunction && Segment == other.Segment;
  }
};
static_assert(sizeof(NAL_DEVICE_LOCATION) == 16 && offsetof(NAL_DEVICE_LOCATION, IsVirtual) == 14);

// One decoded base address register.
inline constexpr std::uint32_t NAL_RESOURCE_IO = 1;
inline constexpr std::uint32_t NAL_RESOURCE_MEMORY = 2;
inline constexpr std::size_t NAL_MAX_RESOURCES = 6;

// One block: what is asked, how many bytes of data follow, and the data.
template <typename DataPart>
struct NAL_IOCTL_REQUEST {
  std::uint64_t Function = 0;
  std::uint32_t Size = sizeof(DataPart);
  std::uint32_t Unused = 0;
  DataPart Data;
};

// Written to DMA memory once for each opened adapter, for the driver to read.
struct NAL_KERNEL_DEVICE_CONTEXT {
  std::uint32_t Signature = 0xA5BABA5A;
  std::uint8_t InterruptOccurred = 0;
  std::uint8_t Unused[3] = {};
  std::uint64_t RegisterSet = 0;
  std::uint32_t InterruptLine = 0;
  std::uint32_t MacType = 0;
};
static_assert(sizeof(NAL_KERNEL_DEVICE_CONTEXT) == 24 &&
              offsetof(NAL_KERNEL_DEVICE_CONTEXT, RegisterSet) == 8 &&
              offsetof(NAL_KERNEL_DEVICE_CONTEXT, InterruptLine) == 16 &&
              offsetof(NAL_KERNEL_DEVICE_CONTEXT, MacType) == 20);

namespace nalioctl {

// Each enumeration is the functions of one request number; the comments name their data parts.
inline constexpr unsigned long kOsRequest = 0x801;
enum class OsFunction : std::uint64_t {
  kReadPort8 = 1,  // PortRead
  kReadPort16 = 2,
  kReadPort32 = 3,
  kWritePort8 = 7,  // PortWrite
  kWritePort32 = 9,
  kReadRegister8 = 13,  // RegisterRead
  kReadRegister16 = 14,
  kReadRegister32 = 15,
  kWriteRegister8 = 19,  // RegisterWrite
  kWriteRegister16 = 20,
  kWriteRegister32 = 21,
  kMap = 25,  // Mapping
  kUnmap = 26,
  kDelay = 36,         // Delay
  kAllocateDma = 38,   // DmaAllocation
  kFreeDma = 39,       // DmaRelease
  kFill = 48,          // Fill
  kCopyToUser = 49,    // Copy
  kCopyToKernel = 51,  // Copy
};

inline constexpr unsigned long kPciRequest = 0x802;
enum class PciFunction : std::uint64_t {
  kReadDword = 4,  // ConfigDword
  kWriteDword = 5,
  kWriteMasked = 6,  // ConfigMaskedWrite
};

inline constexpr unsigned long kDeviceRequest = 0x804;
enum class DeviceFunction : std::uint64_t {
  kIsInUse = 1,  // Claim
  kMarkInUse = 2,
  kRequestRegions = 3,  // Regions
  kReleaseRegions = 4,
  kGetUserCount = 5,  // UserCount
  kAddUser = 6,
  kRemoveUser = 7,
  kGetVersion = 9,       // Version
  kReadConfigByte = 12,  // ConfigByte
  kWriteConfigByte = 13,
};

// Values narrower than their field, here and below, occupy its first bytes.
struct PortRead {
  std::uint32_t Value = 0;  // out
  std::uint32_t Unused1 = 0;
  std::uint16_t Port = 0;
  std::uint8_t Unused2[6] = {};
};
static_assert(sizeof(PortRead) == 16 && offsetof(PortRead, Port) == 8);

struct PortWrite {
  std::uint8_t Result = 0;  // out
  std::uint8_t Unused1 = 0;
  std::uint16_t Port = 0;
  std::uint32_t Unused2 = 0;
  std::uint32_t Value = 0;
  std::uint32_t Unused3 = 0;
};
static_assert(sizeof(PortWrite) == 16 && offsetof(PortWrite, Port) == 2 && offsetof(PortWrite, Value) == 8);

struct RegisterRead {
  std::uint32_t Value = 0;  // out
  std::uint32_t Unused = 0;
  std::uint64_t Address = 0;
};
static_assert(sizeof(RegisterRead) == 16 && offsetof(RegisterRead, Address) == 8);

struct RegisterWrite {
  std::uint8_t Result = 0;  // out
  std::uint8_t Unused1[7] = {};
  std::uint64_t Address = 0;
  std::uint32_t Value = 0;
  std::uint32_t Unused2 = 0;
};
static_assert(sizeof(RegisterWrite) == 24 && offsetof(RegisterWrite, Value) == 16);

struct Mapping {
  std::uint32_t Status = 1;  // out
  std::uint32_t Unused1 = 0;
  std::uint64_t VirtualAddress = 0;  // out when mapping
  std::uint64_t PhysicalAddress = 0;
  std::uint32_t Length = 0;  // when mapping also out: the bytes mapped
  std::uint8_t Unused2[12] = {};
};
static_assert(sizeof(Mapping) == 40 && offsetof(Mapping, VirtualAddress) == 8 &&
              offsetof(Mapping, PhysicalAddress) == 16 && offsetof(Mapping, Length) == 24);

struct Delay {
  std::uint32_t Microseconds = 0;
};
static_assert(sizeof(Delay) == 4);

struct DmaAllocation {
  std::uint64_t KernelAddress = 0;  // out; 0 is failure
  std::uint32_t Size = 0;
  std::uint32_t Alignment = 0;
  std::uint64_t PhysicalAddress = 0;  // out
  std::uint64_t Unused = 0;
};
static_assert(sizeof(DmaAllocation) == 32 && offsetof(DmaAllocation, Size) == 8 &&
              offsetof(DmaAllocation, Alignment) == 12 && offsetof(DmaAllocation, PhysicalAddress) == 16);

struct DmaRelease {
  std::uint64_t KernelAddress = 0;
  std::uint64_t Unused = 0;
};
static_assert(sizeof(DmaRelease) == 16);

struct Fill {
  std::uint32_t Value = 0;  // its low byte is written
  std::uint32_t Unused = 0;
  std::uint64_t Destination = 0;
  std::uint64_t Length = 0;
};
static_assert(sizeof(Fill) == 24 && offsetof(Fill, Destination) == 8 && offsetof(Fill, Length) == 16);

struct Copy {
  std::uint64_t Source = 0;
  std::uint64_t Destination = 0;
  std::uint64_t Length = 0;
};
static_assert(sizeof(Copy) == 24 && offsetof(Copy, Destination) == 8);

struct ConfigDword {
  std::uint32_t Status = 0;  // out
  std::uint32_t Unused = 0;
  NAL_DEVICE_LOCATION Location;
  std::uint32_t Index = 0;  // in dwords, up to 1,023
  std::uint32_t Value = 0;  // out when reading
};
static_assert(sizeof(ConfigDword) == 32 && offsetof(ConfigDword, Location) == 8 &&
              offsetof(ConfigDword, Index) == 24 && offsetof(ConfigDword, Value) == 28);

struct ConfigMaskedWrite {
  std::uint32_t Status = 0;  // out
  std::uint32_t Unused1 = 0;
  NAL_DEVICE_LOCATION Location;
  std::uint32_t Index = 0;
  std::uint8_t ByteMask = 0;  // bit n selects byte n of the dword
  std::uint8_t Unused2[3] = {};
  std::uint32_t Value = 0;
  std::uint32_t Unused3 = 0;
};
static_assert(sizeof(ConfigMaskedWrite) == 40 && offsetof(ConfigMaskedWrite, ByteMask) == 28 &&
              offsetof(ConfigMaskedWrite, Value) == 32);

struct ConfigByte {
  std::uint32_t Status = 0;  // out
  std::uint32_t Unused1 = 0;
  NAL_DEVICE_LOCATION Location;
  std::uint32_t Offset = 0;  // in bytes, up to 4,095
  std::uint8_t Value = 0;    // out when reading
  std::uint8_t Unused2[3] = {};
};
static_assert(sizeof(ConfigByte) == 32 && offsetof(ConfigByte, Offset) == 24 &&
              offsetof(ConfigByte, Value) == 28);

struct Claim {
  NAL_DEVICE_LOCATION Location;
  std::uint8_t Answer = 0;  // out: the adapter is claimed, or the mark was accepted
  std::uint8_t InUse = 0;   // 1 claims, 0 gives back
  std::uint8_t Unused[6] = {};
};
static_assert(sizeof(Claim) == 24 && offsetof(Claim, Answer) == 16 && offsetof(Claim, InUse) == 17);

struct [[gnu::packed]] Region {
  std::uint32_t Type = 0;  // NAL_RESOURCE_IO or NAL_RESOURCE_MEMORY
  std::uint64_t Address = 0;
};

struct Regions {
  std::uint32_t Status = 1;  // out
  std::uint32_t Unused = 0;
  NAL_DEVICE_LOCATION Location;
  Region Resources[NAL_MAX_RESOURCES];  // out when requesting
  std::uint64_t DeviceHandle = 0;       // out when requesting, in when releasing
};
static_assert(sizeof(Region) == 12 && sizeof(Regions) == 104 && offsetof(Regions, Location) == 8 &&
              offsetof(Regions, Resources) == 24 && offsetof(Regions, DeviceHandle) == 96);

struct UserCount {
  std::uint32_t Count = 0;  // out when asking
};
static_assert(sizeof(UserCount) == 4);

struct Version {
  char Text[32] = {};  // out
};
static_assert(sizeof(Version) == 32);

}  // namespace nalioctl

// The data part follows the 16-byte header whatever its own alignment.
static_assert(offsetof(NAL_IOCTL_REQUEST<nalioctl::Delay>, Data) == 16 &&
              offsetof(NAL_IOCTL_REQUEST<nalioctl::Regions>, Data) == 16 &&
              sizeof(NAL_IOCTL_REQUEST<nalioctl::Regions>) == 16 + 104);
