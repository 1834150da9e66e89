// The record of one PCI function, decoded from its configuration header.
#include <cstring>

#include "intel/src/nalmodule.h"
#include "intel/src/nalpci.h"
#include "intel/src/nalstatus.h"

std::array<NAL_SUBSTITUTED_DEVICE, 128> Global_SubstDeviceTable;

namespace {

constexpr u32 kBarIoFlags = 0x3;
constexpr u32 kBarMemoryFlags = 0xF;

void DecodeResources(const PCI_DEVICE& header, NAL_DEVICE* device) {
  for (u32 i = 0; i < NAL_MAX_RESOURCES; ++i) {
    const u32 bar = header.Bar[i];
    if (bar == 0) continue;
    NAL_DEVICE_RESOURCE& resource = device->Resources[device->ResourceCount++];
    if (bar & NAL_PCI_BAR_IS_IO) {
      resource = {NAL_RESOURCE_IO, bar & ~kBarIoFlags};
      continue;
    }
    resource = {NAL_RESOURCE_MEMORY, bar & ~kBarMemoryFlags};
    if (i % 2 == 0 && (bar & NAL_PCI_BAR_TYPE) == NAL_PCI_BAR_TYPE_64_BIT)
      resource.Address |= u64{header.Bar[++i]} << 32;
  }
}

NAL_STATUS DescribePhysicalFunction(NAL_DEVICE* device, NAL_DEVICE_LOCATION location) {
  PCI_DEVICE header;
  const NAL_STATUS status = NalGetPciDeviceInformation(&header, NAL_PCI_HEADER_DWORDS, location);
  if (status != NAL_SUCCESS) return status;
  *device = {.Signature = NAL_SIGNATURE,
             .VendorId = header.VendorId,
             .DeviceId = header.DeviceId,
             .SubsystemId = header.SubsystemId,
             .SubsystemVendorId = header.SubsystemVendorId,
             .RevisionId = header.RevisionId,
             .BaseClass = header.BaseClass,
             .SubClass = header.SubClass,
             .IsPci = true,
             .InterruptLine = header.InterruptLine,
             .Location = location};
  DecodeResources(header, device);
  return NAL_SUCCESS;
}

NAL_STATUS DescribeVirtualFunction(NAL_DEVICE* device, NAL_DEVICE_LOCATION location) {
  if (location.Module >= NAL_MODULE_COUNT) return NAL_INVALID_PARAMETER;
  const auto describe = Global_NalModules[location.Module].GetDeviceInformation;
  const NAL_STATUS status = describe != nullptr ? describe(device, location) : NAL_INVALID_PARAMETER;
  if (status == NAL_SUCCESS && NalGetSubstitutedDeviceId(&location, &device->DeviceId) == NAL_SUCCESS) {
    device->VendorId = NAL_INTEL_VENDOR_ID;
  }
  return status;
}

}  // namespace

bool NalIsDeviceANalDevice(const void* record) {
  return record != nullptr && std::memcmp(record, &NAL_SIGNATURE, sizeof NAL_SIGNATURE) == 0;
}

bool NalIsDeviceLocationANalDeviceLocation(const NAL_DEVICE_LOCATION* location) {
  return location != nullptr && location->Signature == NAL_SIGNATURE;
}

NAL_STATUS NalGetDeviceInformation(NAL_DEVICE* device, NAL_DEVICE_LOCATION location) {
  if (device == nullptr) return NAL_INVALID_PARAMETER;
  return location.IsVirtual == 1 ? DescribeVirtualFunction(device, location)
                                 : DescribePhysicalFunction(device, location);
}

NAL_STATUS NalGetPciDeviceFromNalDevice(const NAL_DEVICE* device, PCI_DEVICE* header) {
  if (!NalIsDeviceANalDevice(device)) return NAL_INVALID_PARAMETER;
  return NalGetPciDeviceInformation(header, NAL_PCI_HEADER_DWORDS, device->Location);
}

bool NalReadPciHeader(const NAL_DEVICE_LOCATION* location, PCI_DEVICE* header) {
  if (location == nullptr) return false;
  if (!NalIsDeviceLocationANalDeviceLocation(location)) {
    return NalGetPciDeviceInformation(header, NAL_PCI_HEADER_DWORDS, *location) == NAL_SUCCESS;
  }
  NAL_DEVICE device{};
  return NalGetDeviceInformation(&device, *location) == NAL_SUCCESS &&
         NalGetPciDeviceFromNalDevice(&device, header) == NAL_SUCCESS;
}

u64 NalGetMemoryResource(const NAL_DEVICE* device, u32 index, u32 type) {
  if (!NalIsDeviceANalDevice(device)) return 0;
  for (u32 i = 0; i < device->ResourceCount && i < NAL_MAX_RESOURCES; ++i) {
    if (device->Resources[i].Type == type && index-- == 0) return device->Resources[i].Address;
  }
  return 0;
}

NAL_STATUS NalGetSubstitutedDeviceId(const NAL_DEVICE_LOCATION* location, u16* deviceId) {
  if (location == nullptr || deviceId == nullptr) return NAL_INVALID_PARAMETER;
  for (const NAL_SUBSTITUTED_DEVICE& entry : Global_SubstDeviceTable) {
    if (entry.DeviceId != 0 && entry.Location.IsSameFunction(*location)) {
      *deviceId = entry.DeviceId;
      return NAL_SUCCESS;
    }
  }
  return NotAValidPciSlot();
}
