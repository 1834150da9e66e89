// Which devices module 3 claims, and as which controller.
#include "intel/adapters/module3/module3.h"

#include "intel/adapters/module3/ixgbe_i.h"
#include "intel/adapters/module3/ixgbe_virt.h"

using namespace ixgbe;

namespace {

constexpr u32 kModuleNumber = 3;

NAL_MAC_TYPE _NalIxgbeGetMacTypeFromSharedCode(ixgbe_hw* hw) {
  hw->mac.type = MacType::kUnknown;
  ixgbe_set_mac_type(hw);  // A refusal leaves the type unknown.
  switch (hw->mac.type) {
    case MacType::k82598:
      return NAL_MAC_82598;
    case MacType::k82599:
      return NAL_MAC_82599;
    case MacType::k82599Vf:
      return NAL_MAC_82599_VF;
    case MacType::kX540:
      return NAL_MAC_X540;
    default:
      return NAL_MAC_UNKNOWN;
  }
}

NAL_MAC_TYPE _NalIxgbeGetMacTypeFromPci(const PCI_DEVICE& pci) {
  ixgbe_hw hw = {.device_id = pci.DeviceId, .vendor_id = pci.VendorId};
  return _NalIxgbeGetMacTypeFromSharedCode(&hw);
}

bool _NalIsProIxgbeDevice(const PCI_DEVICE& pci) {
  return _NalIxgbeGetMacTypeFromPci(pci) != NAL_MAC_UNKNOWN;
}

}  // namespace

bool _NalIxgbeSetMacTypeFromPci(NAL_ADAPTER_HANDLE adapter) {
  adapter->MacType =
      _NalIxgbeGetMacTypeFromPci({.VendorId = adapter->VendorId, .DeviceId = adapter->DeviceId});
  return adapter->MacType != NAL_MAC_UNKNOWN;
}

bool NalIsSupportedDeviceModule3(const NAL_DEVICE_LOCATION* location) {
  PCI_DEVICE pci{};
  return NalReadPciHeader(location, &pci) && _NalIsProIxgbeDevice(pci);
}

NAL_STATUS NalInitializeAdapterModule3(NAL_DEVICE* device, NAL_ADAPTER_HANDLE* handle, u32 initFlags,
                                       NAL_DEVICE_LOCATION location) {
  if (!NalIsSupportedDeviceModule3(&location) || _NalIxgbeVirtIsVirtualDevice(&location)) {
    return DeviceNotSupported();
  }
  return _NalIxgbeInitializeAdapter(device, handle, initFlags, location);
}

u32 NalGetValidityCodeModule3() { return NAL_MODULE_VALIDITY_CODES[kModuleNumber]; }
