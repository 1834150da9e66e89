// Sending the driver's requests.
#include "intel/src/nalioctllib.h"

#include <sys/ioctl.h>

#include <cstring>

#include "intel/src/naldebug.h"
#include "intel/src/nalpci.h"
#include "intel/src/nalstatus.h"
#include "intel/src/nalutil.h"

using namespace nalioctl;

int Global_NalDeviceFileDescriptor = -1;

namespace {

constexpr unsigned long RequestNumber(OsFunction) { return kOsRequest; }
constexpr unsigned long RequestNumber(PciFunction) { return kPciRequest; }
constexpr unsigned long RequestNumber(DeviceFunction) { return kDeviceRequest; }

// Returns the data part as the driver left it.
template <typename Function, typename Data>
Data Send(Function function, const Data& data) {
  NAL_IOCTL_REQUEST<Data> request{.Function = static_cast<u64>(function), .Data = data};
  // The call's own result is ignored on purpose: the driver answers in the data part alone.
  if (Global_NalDeviceFileDescriptor != -1)
    ioctl(Global_NalDeviceFileDescriptor, RequestNumber(function), &request);
  return request.Data;
}

u32 ReadPort(OsFunction function, u16 port) { return Send(function, PortRead{.Port = port}).Value; }

u8 WritePort(OsFunction function, u16 port, u32 value) {
  return Send(function, PortWrite{.Port = port, .Value = value}).Result;
}

u32 ReadRegister(OsFunction function, u64 address) {
  return Send(function, RegisterRead{.Address = address}).Value;
}

u8 WriteRegister(OsFunction function, u64 address, u32 value) {
  return Send(function, RegisterWrite{.Address = address, .Value = value}).Result;
}

}  // namespace

u8 NalReadPort8Ioctl(u16 port) { return static_cast<u8>(ReadPort(OsFunction::kReadPort8, port)); }
u16 NalReadPort16Ioctl(u16 port) { return static_cast<u16>(ReadPort(OsFunction::kReadPort16, port)); }
u32 NalReadPort32Ioctl(u16 port) { return ReadPort(OsFunction::kReadPort32, port); }
u8 NalWritePort8Ioctl(u16 port, u8 value) { return WritePort(OsFunction::kWritePort8, port, value); }
u8 NalWritePort32Ioctl(u16 port, u32 value) { return WritePort(OsFunction::kWritePort32, port, value); }

u8 NalReadRegister8Ioctl(u64 address) {
  return static_cast<u8>(ReadRegister(OsFunction::kReadRegister8, address));
}

u16 NalReadRegister16Ioctl(u64 address) {
  return static_cast<u16>(ReadRegister(OsFunction::kReadRegister16, address));
}

u32 NalReadRegister32Ioctl(u64 address) { return ReadRegister(OsFunction::kReadRegister32, address); }

u8 NalWriteRegister8Ioctl(u64 address, u8 value) {
  return WriteRegister(OsFunction::kWriteRegister8, address, value);
}

u8 NalWriteRegister16Ioctl(u64 address, u16 value) {
  return WriteRegister(OsFunction::kWriteRegister16, address, value);
}

u8 NalWriteRegister32Ioctl(u64 address, u32 value) {
  return WriteRegister(OsFunction::kWriteRegister32, address, value);
}

NAL_STATUS NalMmapAddressIoctl(u64* virtualAddress, u64 physical, const u32* length) {
  if (virtualAddress == nullptr || length == nullptr) return NAL_INVALID_PARAMETER;
  const Mapping answer = Send(OsFunction::kMap, Mapping{.PhysicalAddress = physical, .Length = *length});
  *virtualAddress = answer.VirtualAddress;
  NalMaskedDebugPrint(NAL_DBG_DRIVER_MAPPING,
                      "Mapped VirtualAddress = %08X, PhysAddr = %08X, Req Len: %d, Actual Len: %d\n",
                      NalLow32(answer.VirtualAddress), NalLow32(physical), *length, answer.Length);
  return answer.Status;
}

NAL_STATUS NalUnmapAddressIoctl(u64 virtualAddress, u64 physical, u32 length) {
  if (virtualAddress == 0) return NAL_INVALID_PARAMETER;
  const Mapping mapping{.VirtualAddress = virtualAddress, .PhysicalAddress = physical, .Length = length};
  return Send(OsFunction::kUnmap, mapping).Status;
}

void NalDelayMicrosecondsIoctl(u32 microseconds) { Send(OsFunction::kDelay, Delay{microseconds}); }

u64 _NalAllocateMemoryNonPagedIoctl(u32 size, u32 alignment, u64* physical) {
  const DmaAllocation answer =
      Send(OsFunction::kAllocateDma, DmaAllocation{.Size = size, .Alignment = alignment});
  if (physical != nullptr) *physical = answer.PhysicalAddress;
  return answer.KernelAddress;
}

void _NalFreeMemoryNonPagedIoctl(u64 kernelAddress) {
  Send(OsFunction::kFreeDma, DmaRelease{.KernelAddress = kernelAddress});
}

u64 NalKMemsetIoctl(u64 kernelAddress, u32 value, u64 length) {
  const Fill fill{.Value = value, .Destination = kernelAddress, .Length = length};
  return Send(OsFunction::kFill, fill).Destination;
}

void* NalKtoUMemcpyIoctl(void* destination, u64 kernelSource, u64 length) {
  const Copy copy{kernelSource, reinterpret_cast<u64>(destination), length};
  return reinterpret_cast<void*>(Send(OsFunction::kCopyToUser, copy).Destination);
}

u64 NalUtoKMemcpyIoctl(u64 kernelDestination, const void* source, u64 length) {
  const Copy copy{reinterpret_cast<u64>(source), kernelDestination, length};
  return Send(OsFunction::kCopyToKernel, copy).Destination;
}

NAL_STATUS _NalOSReadPciConfig32Ioctl(u32 index, u32* value, NAL_DEVICE_LOCATION location) {
  if (value == nullptr) return NAL_INVALID_PARAMETER;
  const ConfigDword answer = Send(PciFunction::kReadDword, ConfigDword{.Location = location, .Index = index});
  *value = answer.Status == NAL_SUCCESS ? answer.Value : NAL_ALL_ONES;
  return answer.Status;
}

NAL_STATUS _NalOSWritePciConfig32Ioctl(u32 index, u32 value, NAL_DEVICE_LOCATION location) {
  const ConfigDword write{.Location = location, .Index = index, .Value = value};
  return Send(PciFunction::kWriteDword, write).Status;
}

NAL_STATUS _NalOSWritePciConfigVariableIoctl(u32 index, u8 byteMask, u32 value,
                                             NAL_DEVICE_LOCATION location) {
  const ConfigMaskedWrite write{.Location = location, .Index = index, .ByteMask = byteMask, .Value = value};
  return Send(PciFunction::kWriteMasked, write).Status;
}

NAL_STATUS _NalOsReadPciExByteIoctl(u32 offset, u8* value, NAL_DEVICE_LOCATION location) {
  if (value == nullptr) return NAL_INVALID_PARAMETER;
  NalMaskedDebugPrint(NAL_DBG_DIAGNOSTICS, "calling the Ioctl for Config space\n");
  const ConfigByte answer =
      Send(DeviceFunction::kReadConfigByte, ConfigByte{.Location = location, .Offset = offset});
  NalMaskedDebugPrint(NAL_DBG_DIAGNOSTICS, "back from the Ioctl for Config space 1\n");
  if (answer.Status == NAL_SUCCESS) *value = answer.Value;
  NalMaskedDebugPrint(NAL_DBG_DIAGNOSTICS, "bact from the Ioctl for Config space\n");
  return answer.Status;
}

NAL_STATUS _NalOsWritePciExByteIoctl(u32 offset, u8 value, NAL_DEVICE_LOCATION location) {
  if (offset >= NAL_PCIEX_CONFIG_BYTES) return NAL_INVALID_PARAMETER;
  const ConfigByte write{.Location = location, .Offset = offset, .Value = value};
  return Send(DeviceFunction::kWriteConfigByte, write).Status;
}

bool _NalIsAdapterInUse(NAL_DEVICE_LOCATION location) {
  return Send(DeviceFunction::kIsInUse, Claim{.Location = location}).Answer != 0;
}

bool _NalMarkAdapterInUseIoctl(bool inUse, NAL_DEVICE_LOCATION location) {
  return Send(DeviceFunction::kMarkInUse, Claim{.Location = location, .InUse = inUse}).Answer != 0;
}

Regions _NalRequestRegionsIoctl(NAL_DEVICE_LOCATION location) {
  return Send(DeviceFunction::kRequestRegions, Regions{.Location = location});
}

void _NalReleaseRegionsIoctl(u64 deviceHandle, NAL_DEVICE_LOCATION location) {
  Send(DeviceFunction::kReleaseRegions, Regions{.Location = location, .DeviceHandle = deviceHandle});
}

u32 _NalDriverGetReferenceCount() { return Send(DeviceFunction::kGetUserCount, UserCount{}).Count; }

void _NalDriverIncrementReferenceCount() {
  const auto traced = [](UserCount data) {
    NalDebugPrint("Return Value in function struct = %d", data.Count);
    return data;
  };
  traced(Send(DeviceFunction::kAddUser, traced({})));
}

void _NalDriverDecrementReferenceCount() { Send(DeviceFunction::kRemoveUser, UserCount{}); }

NAL_STATUS NalGetDriverVersion(char* version) {
  const Version answer = Send(DeviceFunction::kGetVersion, Version{});
  if (answer.Text[0] == '\0') return AdapterInitFailed();
  std::memcpy(version, answer.Text, sizeof answer.Text);
  version[sizeof answer.Text] = '\0';
  return NAL_SUCCESS;
}
