// Mapping and unmapping an adapter's registers and parallel flash.
#include "intel/src/nalwindow.h"

#include <algorithm>

namespace {

// The identification commands go to offsets up to and including 0x5555.
constexpr u32 kFlashProbeSize = 0x5556;

// The mapped address, or 0.
u64 Map(u64 physical, u32 size) {
  u64 address = 0;
  if (physical == 0 || size == 0 || NalMmapAddress(&address, physical, &size) != NAL_SUCCESS) return 0;
  return address;
}

bool MapFlash(NAL_FLASH_INFO& flash, u32 size) {
  flash.FlashMappedAddress = Map(flash.FlashBarAddress, size);
  flash.FlashSize = flash.FlashMappedAddress != 0 ? size : 0;
  return flash.FlashMappedAddress != 0;
}

void UnmapFlash(NAL_FLASH_INFO& flash) {
  if (flash.FlashMappedAddress == 0) return;
  NalUnmapAddress(flash.FlashMappedAddress, flash.FlashBarAddress, flash.FlashSize);
  flash.FlashMappedAddress = 0;
  flash.FlashSize = 0;
}

}  // namespace

bool NalMapRegisterWindow(NAL_ADAPTER_HANDLE adapter, const NAL_DEVICE* device, u32 size) {
  adapter->RegisterSetPhysical = NalGetMemoryResource(device, 0, NAL_RESOURCE_MEMORY);
  adapter->RegisterSet = Map(adapter->RegisterSetPhysical, size);
  return adapter->RegisterSet != 0;
}

NAL_STATUS NalMapAndIdParallelFlash(NAL_ADAPTER_HANDLE adapter, u32 limit) {
  NAL_FLASH_INFO& flash = adapter->FlashInfo;
  if (flash.FlashBarAddress == 0) return FlashDoesNotExist();
  UnmapFlash(flash);
  flash.FlashId = 0;
  flash.FlashPhysicalSize = 0;
  if (!MapFlash(flash, kFlashProbeSize)) return MemoryMappingFailed();

  u16 id = 0;
  _NalGetFlashIdAndSize(adapter, &flash.FlashPhysicalSize, &id);
  UnmapFlash(flash);
  if (flash.FlashPhysicalSize == 0 || MapFlash(flash, std::min(flash.FlashPhysicalSize, limit))) {
    flash.FlashId = id;
  }
  return NAL_SUCCESS;
}

void NalUnmapWindows(NAL_ADAPTER_HANDLE adapter, u32 registerWindowSize) {
  if (adapter->RegisterSet != 0) {
    NalUnmapAddress(adapter->RegisterSet, adapter->RegisterSetPhysical, registerWindowSize);
    adapter->RegisterSet = 0;
  }
  UnmapFlash(adapter->FlashInfo);
}
