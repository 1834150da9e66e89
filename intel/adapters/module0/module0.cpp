// The gigabit module's entry points, and the classification of a device.
#include "intel/adapters/module0/module0.h"

#include "intel/adapters/module0/i8254x_i.h"

using namespace i8254x;

namespace {

constexpr u16 kModuleNumber = 0;

// Devices that are driven as another one.
constexpr struct {
  u16 id;
  u16 drivenAs;
} kAliases[] = {{0x10BE, 0x10F5}, {0xFF20, e1000::device::k82575Fpga}};

constexpr struct {
  e1000_mac_type first;
  e1000_mac_type last;
  NAL_MAC_TYPE type;
} kMacTypes[] = {
    {e1000_82542, e1000_82542, NAL_MAC_82542},
    {e1000_82543, e1000_82543, NAL_MAC_82543},
    {e1000_82544, e1000_82544, NAL_MAC_82544},
    {e1000_82540, e1000_82540, NAL_MAC_82540},
    {e1000_82545, e1000_82546_rev_3, NAL_MAC_82545},
    {e1000_82541, e1000_82541_rev_2, NAL_MAC_82541},
    {e1000_82547, e1000_82547_rev_2, NAL_MAC_82547},
    {e1000_82571, e1000_82572, NAL_MAC_82571},
    {e1000_82573, e1000_82573, NAL_MAC_82573},
    {e1000_82574, e1000_82583, NAL_MAC_82574},
    {e1000_80003es2lan, e1000_80003es2lan, NAL_MAC_80003ES2LAN},
    {e1000_ich8lan, e1000_ich8lan, NAL_MAC_ICH8},
    {e1000_ich9lan, e1000_ich9lan, NAL_MAC_ICH9},
    {e1000_ich10lan, e1000_ich10lan, NAL_MAC_ICH10},
    {e1000_pchlan, e1000_pchlan, NAL_MAC_PCH},
    {e1000_82575, e1000_82575, NAL_MAC_82575},
    {e1000_82576, e1000_82576, NAL_MAC_82576},
    {e1000_82580, e1000_82580, NAL_MAC_82580},
    {e1000_vfadapt, e1000_vfadapt, NAL_MAC_82576_VF},
};

}  // namespace

NAL_MAC_TYPE _NalI8254xGetMacIdFromPci(const PCI_DEVICE* header, e1000_hw* hw) {
  e1000_hw scratch{};
  if (!hw) hw = &scratch;
  hw->device_id = header->DeviceId;
  hw->subsystem_vendor_id = header->SubsystemVendorId;
  hw->subsystem_device_id = header->SubsystemId;
  hw->vendor_id = header->VendorId;
  hw->revision_id = header->RevisionId;
  for (const auto& alias : kAliases) {
    if (hw->device_id == alias.id) hw->device_id = alias.drivenAs;
  }

  e1000_set_mac_type(hw);  // An unknown device leaves the type unset, which no row has.
  for (const auto& row : kMacTypes) {
    if (hw->mac.type >= row.first && hw->mac.type <= row.last) return row.type;
  }
  return NAL_MAC_UNKNOWN;
}

bool _NalI8254xSetMacIdFromPci(NAL_ADAPTER_HANDLE adapter) {
  const PCI_DEVICE header{.VendorId = adapter->VendorId,
                          .DeviceId = adapter->DeviceId,
                          .RevisionId = adapter->RevisionId,
                          .SubsystemVendorId = adapter->SubsystemVendorId,
                          .SubsystemId = adapter->SubsystemId};
  adapter->MacType = _NalI8254xGetMacIdFromPci(&header, Hw(adapter));
  return adapter->MacType != NAL_MAC_UNKNOWN;
}

bool NalIsPro1000Device(const PCI_DEVICE* header) {
  return header && header->VendorId == NAL_INTEL_VENDOR_ID &&
         _NalI8254xGetMacIdFromPci(header, nullptr) != NAL_MAC_UNKNOWN;
}

bool _NalI8254xVirtIsVirtualDevice(const NAL_DEVICE_LOCATION* location) {
  return NalIsDeviceLocationANalDeviceLocation(location) && location->IsVirtual == 1;
}

bool NalIsSupportedDeviceModule0(const NAL_DEVICE_LOCATION* location) {
  if (location && location->IsVirtual == 1) return location->Module == kModuleNumber;
  PCI_DEVICE header{};
  return NalReadPciHeader(location, &header) && NalIsPro1000Device(&header);
}

NAL_STATUS NalInitializeAdapterModule0(NAL_DEVICE* device, NAL_ADAPTER_HANDLE* handle, u32 initFlags,
                                       NAL_DEVICE_LOCATION location) {
  if (!NalIsSupportedDeviceModule0(&location) || _NalI8254xVirtIsVirtualDevice(&location)) {
    return DeviceNotSupported();
  }
  return NalI8254xInitializeAdapter(device, handle, initFlags, location);
}

u32 NalGetValidityCodeModule0() { return NAL_MODULE_VALIDITY_CODES[kModuleNumber]; }
