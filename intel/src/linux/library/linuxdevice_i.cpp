// The claim on an adapter: the driver's mark and regions, the interface, and the driver's record.
#include "intel/src/linux/library/linuxdevice_i.h"

#include "intel/src/linux/library/linuxinterface.h"
#include "intel/src/nal.h"
#include "intel/src/nalioctllib.h"

// What has been taken for one adapter.
struct NAL_OS_CONTEXT {
  bool InterfaceTakenDown;
  bool InUse;
  bool RegionsGranted;
  u64 KernelContext;  // a NAL_KERNEL_DEVICE_CONTEXT in DMA memory, or 0
  u64 DeviceHandle;
};

namespace {

bool _NalMarkAdapterInUse(NAL_ADAPTER_HANDLE adapter, bool inUse, NAL_DEVICE_LOCATION location) {
  const bool accepted = _NalMarkAdapterInUseIoctl(inUse, location);
  adapter->OsContext->InUse = inUse && accepted;
  return accepted;
}

NAL_STATUS _NalUnloadDeviceDriverOs(NAL_ADAPTER_HANDLE adapter) {
  char name[IFNAMSIZ];
  const NAL_STATUS status = _NalScanDevicesForMatchingLocation(name, adapter->DeviceLocation);
  if (status == InvalidPciSlot()) {
    NalMaskedDebugPrint(NAL_DBG_OS_INTERFACE, "No Device Driver loaded for this device\n");
    return NAL_SUCCESS;
  }
  if (status != NAL_SUCCESS) return status;
  NalMaskedDebugPrint(NAL_DBG_OS_INTERFACE, "Matching name found %s\n", name);
  if (!_NalIsLinuxDriverUp(name)) return NAL_SUCCESS;
  adapter->OsContext->InterfaceTakenDown = true;
  return _NalDownLinuxDriver(name);
}

// Nobody could act on a failure here, so the statuses are ignored.
void _NalReloadDeviceDriverOs(NAL_ADAPTER_HANDLE adapter) {
  if (!std::exchange(adapter->OsContext->InterfaceTakenDown, false)) return;
  char name[IFNAMSIZ];
  if (_NalScanDevicesForMatchingLocation(name, adapter->DeviceLocation) != NAL_SUCCESS) return;
  _NalUpLinuxDriver(name);
  _NalDownLinuxDriver(name);
  _NalUpLinuxDriver(name);
}

void ReplaceResources(NAL_DEVICE* device, const nalioctl::Regions& answer) {
  u32 count = 0;
  for (const nalioctl::Region& region : answer.Resources) {
    if (region.Address != 0) device->Resources[count++] = {region.Type, region.Address};
  }
  if (count != device->ResourceCount) {
    NalMaskedDebugPrint(NAL_DBG_ERROR | NAL_DBG_INIT,
                        "The PCi BAR resource count and the system resource count do not match\n");
  }
  device->ResourceCount = count;
}

NAL_STATUS RequestRegions(NAL_DEVICE* device, NAL_OS_CONTEXT* context, NAL_DEVICE_LOCATION location) {
  NalMaskedDebugPrint(NAL_DBG_INIT, "Always request region, doesn't matter if driver has done it or not.\n");
  const nalioctl::Regions answer = _NalRequestRegionsIoctl(location);
  for (const nalioctl::Region& region : answer.Resources) {
    NalMaskedDebugPrint(NAL_DBG_INIT, "The Ioresource returned %08x'%08x, of type %d",
                        NalHigh32(region.Address), NalLow32(region.Address), region.Type);
  }
  NalMaskedDebugPrint(NAL_DBG_INIT, "The Status from the ioctl returned  %d", answer.Status);
  if (answer.Status != NAL_SUCCESS) return answer.Status;

  context->RegionsGranted = true;
  context->DeviceHandle = answer.DeviceHandle;
  ReplaceResources(device, answer);
  if (answer.DeviceHandle == 0) {
    NalMaskedDebugPrint(
        NAL_DBG_ERROR | NAL_DBG_INIT,
        "The pDev from  request region ioctl is NULL, we may have memory allocation issues.\n");
  } else {
    NalMaskedDebugPrint(NAL_DBG_INIT, "The pdev from ioctl is not zero \n");
  }
  return NAL_SUCCESS;
}

void _NalFillDeviceContext(NAL_ADAPTER_HANDLE adapter, const NAL_OS_CONTEXT* context,
                           NAL_DEVICE_LOCATION location) {
  if (context->KernelContext == 0) return;
  u32 interrupt = 0;
  NalReadPciConfig32(NAL_PCI_DWORD_INTERRUPT, &interrupt, location);
  NalWriteDma(context->KernelContext, NAL_KERNEL_DEVICE_CONTEXT{.RegisterSet = adapter->RegisterSet,
                                                                .InterruptLine = interrupt & 0xFF,
                                                                .MacType = NalLow32(adapter->MacType)});
}

}  // namespace

NAL_STATUS _NalInitializeAdapterOs(NAL_DEVICE* device, NAL_ADAPTER_HANDLE adapter, u32 initFlags,
                                   NAL_DEVICE_LOCATION location) {
  NalMaskedDebugPrint(NAL_DBG_ENTRY | NAL_DBG_INIT, "Entering Linux _NalInitializeAdapterOs\n");
  const bool exclusive = (initFlags & (NAL_INIT_HARDWARE | NAL_INIT_UNLOAD_DRIVER)) != 0;
  if (exclusive && _NalIsAdapterInUse(location)) {
    NalMaskedDebugPrint(NAL_DBG_INIT, "_NalInitializeAdapterOs: Adapter is already in use\n");
    return AdapterInUse();
  }

  adapter->OsContext = NalNew<NAL_OS_CONTEXT>().release();
  if (adapter->OsContext == nullptr) return InitializationFailed();
  // The adapter works without the driver's record, so this may fail.
  adapter->OsContext->KernelContext =
      _NalAllocateMemoryNonPaged(sizeof(NAL_KERNEL_DEVICE_CONTEXT), 0, nullptr);

  if (exclusive) {
    const bool claimed = _NalMarkAdapterInUse(adapter, true, location);
    NalMaskedDebugPrint(NAL_DBG_INIT, "Adapter Can be used: %s\n", claimed ? "TRUE" : "FALSE");
    if (!claimed) return AdapterInUse();
  }
  if (initFlags & NAL_INIT_UNLOAD_DRIVER) {
    NalMaskedDebugPrint(NAL_DBG_INIT, "Downing the driver\n");
    if (const NAL_STATUS status = _NalUnloadDeviceDriverOs(adapter); status != NAL_SUCCESS) {
      NalMaskedDebugPrint(NAL_DBG_INIT, "_NalInitializeAdapterOs: Cannot unload driver\n");
      return status;
    }
  }
  return RequestRegions(device, adapter->OsContext, location);
}

NAL_STATUS _NalPostInitializeAdapterOs(NAL_ADAPTER_HANDLE adapter) {
  _NalFillDeviceContext(adapter, adapter->OsContext, adapter->DeviceLocation);
  return NAL_SUCCESS;
}

NAL_STATUS _NalReleaseAdapterOs(NAL_ADAPTER_HANDLE adapter) {
  if (adapter == nullptr) return NAL_SUCCESS;
  const std::unique_ptr<NAL_OS_CONTEXT> context(adapter->OsContext);
  if (context == nullptr) return NAL_SUCCESS;

  // Where there is an interface, the regions are its network driver's and stay requested.
  char name[IFNAMSIZ];
  const NAL_STATUS search = _NalScanDevicesForMatchingLocation(name, adapter->DeviceLocation);
  if (search == InvalidPciSlot() && context->RegionsGranted) {
    NalMaskedDebugPrint(NAL_DBG_RELEASE, "sending release region request since no mathcing location found\n");
    _NalReleaseRegionsIoctl(context->DeviceHandle, adapter->DeviceLocation);
  }
  if (context->InUse) {
    NalMaskedDebugPrint(NAL_DBG_RELEASE, "Marking the adapter no longer in use!\n");
    _NalMarkAdapterInUse(adapter, false, adapter->DeviceLocation);
    _NalReloadDeviceDriverOs(adapter);
  }
  if (context->KernelContext != 0) {
    NalMaskedDebugPrint(NAL_DBG_RELEASE, "before freeing kernel mode context\n");
    _NalFreeMemoryNonPaged(context->KernelContext);
    NalMaskedDebugPrint(NAL_DBG_RELEASE, "After freeing kernel mode context\n");
  }
  adapter->OsContext = nullptr;
  return NAL_SUCCESS;
}
