// The table of open adapters, and how an adapter gets into it and out of it.
#include "intel/src/naladapter.h"

#include <array>

#include "intel/src/linux/library/linuxdevice_i.h"
#include "intel/src/nal.h"

namespace {

using AdapterEntry = std::unique_ptr<NAL_ADAPTER_STRUCTURE>;

// Filled from the front, so that the one adapter of a test is found at the first look.
std::array<AdapterEntry, 128> Global_NalAdapters;

// With a null adapter, the first free entry.
AdapterEntry* FindEntry(const NAL_ADAPTER_STRUCTURE* adapter) {
  for (AdapterEntry& entry : Global_NalAdapters) {
    if (entry.get() == adapter) return &entry;
  }
  return nullptr;
}

// Puts a zeroed record into the table. AdapterInitFailed, and a null handle, when there is no room.
NAL_STATUS _NalFindAvailableAdapterStructure(NAL_ADAPTER_HANDLE* handle, NAL_DEVICE_LOCATION location) {
  AdapterEntry* entry = FindEntry(nullptr);
  if (entry != nullptr) *entry = NalNew<NAL_ADAPTER_STRUCTURE>();
  *handle = entry != nullptr ? entry->get() : nullptr;
  if (*handle == nullptr) return AdapterInitFailed();
  (*handle)->DeviceLocation = location;
  return NAL_SUCCESS;
}

void _NalInitAdapterDefaultFunctions(NAL_ADAPTER_HANDLE adapter) { adapter->Dispatch = {}; }

void SetInitialFields(NAL_ADAPTER_HANDLE adapter, const NAL_DEVICE& device, u32 initFlags) {
  adapter->InitFlags = initFlags;
  adapter->IsVirtualFunction = adapter->DeviceLocation.IsVirtual == 1;
  adapter->VendorId = device.VendorId;
  adapter->DeviceId = device.DeviceId;
  adapter->SubsystemVendorId = device.SubsystemVendorId;
  adapter->SubsystemId = device.SubsystemId;
  adapter->RevisionId = device.RevisionId;
  adapter->LinkSettings = {.AutoNegAdvertisedSpeedDuplex = NAL_SPEED_ALL,
                           .ForcedSpeedDuplex = NAL_SPEED_NOT_FORCED,
                           .LoopbackMode = NAL_LOOPBACK_MODE_UNCHANGED};
  _NalInitAdapterDefaultFunctions(adapter);
  // Makes this text the one of code 0x2002, which a module's failed initialisation may return.
  static_cast<void>(AdapterInitFailed());
  NalInitializeSpinLock(&adapter->TransmitBufferLock);
}

// Checks that there is a function at `location`, and describes it unless `given` already does.
NAL_STATUS ResolveDevice(const void* given, NAL_DEVICE_LOCATION* location, NAL_DEVICE* device) {
  if (!NalIsDeviceLocationANalDeviceLocation(location)) {
    const NAL_DEVICE_LOCATION address = *location;
    const NAL_STATUS status = NalGetDeviceLocationFromPciSlot(&address, location);
    if (status != NAL_SUCCESS) return status;
  }
  if (!NalIsDeviceANalDevice(given)) return NalGetDeviceInformation(device, *location);
  *device = *static_cast<const NAL_DEVICE*>(given);
  return NAL_SUCCESS;
}

}  // namespace

bool _NalIsHandleValidFunc(const NAL_ADAPTER_STRUCTURE* adapter, const char*, u32) {
  return adapter != nullptr && FindEntry(adapter) != nullptr;
}

void _NalForgetAdapters() {
  for (AdapterEntry& entry : Global_NalAdapters) entry.reset();
}

NAL_STATUS NalInitializeAdapter(const void* device, NAL_ADAPTER_HANDLE* handle, u32 initFlags,
                                NAL_DEVICE_LOCATION location) {
  if (handle == nullptr) return NAL_INVALID_PARAMETER;
  *handle = nullptr;

  NAL_DEVICE record{};
  NAL_STATUS status = ResolveDevice(device, &location, &record);
  if (status != NAL_SUCCESS) return status;
  u32 module = 0;
  const bool supported = NalDoesAnyModuleSupportDevice(&location, &module);
  if (supported && NalGetMemoryResource(&record, 0, NAL_RESOURCE_MEMORY) == 0) return NoMemoryResources();

  status = _NalFindAvailableAdapterStructure(handle, location);
  NAL_ADAPTER_HANDLE adapter = *handle;
  if (adapter == nullptr) return status;
  SetInitialFields(adapter, record, initFlags);
  // Before the claim, which would take down the interface of a device that nobody here can drive.
  if (!supported) return DeviceNotSupported();

  if (adapter->IsVirtualFunction) initFlags &= ~NAL_INIT_UNLOAD_DRIVER;
  status = _NalInitializeAdapterOs(&record, adapter, initFlags, location);
  if (status == NAL_SUCCESS)
    status = NalModuleInitializeAdapter(&record, handle, initFlags, module, location);
  if (status == NAL_SUCCESS) status = _NalPostInitializeAdapterOs(adapter);
  return status;
}

NAL_STATUS NalReleaseAdapter(NAL_ADAPTER_HANDLE adapter) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  // The adapter goes back to the system whatever the module answers.
  if (adapter->Dispatch.ReleaseAdapter != nullptr) adapter->Dispatch.ReleaseAdapter(adapter);
  _NalFreeTransmitBuffers(adapter);
  _NalReleaseAdapterOs(adapter);
  NalFreeSpinLock(&adapter->TransmitBufferLock);
  FindEntry(adapter)->reset();
  return NAL_SUCCESS;
}

u64 _NalAllocateDeviceDmaMemory(NAL_ADAPTER_HANDLE adapter, u32 size, u32 alignment, u64* physicalAddress,
                                const char*, u32) {
  return adapter != nullptr ? _NalAllocateMemoryNonPagedOs(adapter, size, alignment, physicalAddress) : 0;
}

void _NalFreeDeviceDmaMemory(NAL_ADAPTER_HANDLE adapter, u64 address, const char*, u32) {
  if (adapter != nullptr && address != 0) _NalFreeMemoryNonPagedOs(adapter, address);
}
