// Mapping and unmapping an adapter's registers and flash.
#include "intel/src/nalwindow.h"

#include <algorithm>
#include <utility>

namespace {

// The identification commands go to offsets up to and including 0x5555.
constexpr u32 kFlashProbeSize = 0x5556;

void UnmapFlash(NAL_FLASH_INFO& flash) {
  if (flash.FlashMappedAddress == 0) return;
  NalUnmapWindow(&flash.FlashMappedAddress, flash.FlashBarAddress, std::exchange(flash.FlashSize, 0));
}

}  // namespace

u64 NalMapWindow(u64 physical, u32 size) {
  u64 address = 0;
  if (physical == 0 || size == 0 || NalMmapAddress(&address, physical, &size) != NAL_SUCCESS) return 0;
  return address;
}

void NalUnmapWindow(u64* mapped, u64 physical, u32 size) {
  if (*mapped != 0) NalUnmapAddress(std::exchange(*mapped, 0), physical, size);
}

bool NalMapFlashWindow(NAL_FLASH_INFO& flash, u32 size) {
  flash.FlashMappedAddress = NalMapWindow(flash.FlashBarAddress, size);
  flash.FlashSize = flash.FlashMappedAddress != 0 ? size : 0;
  return flash.FlashMappedAddress != 0;
}

bool NalMapRegisterWindow(NAL_ADAPTER_HANDLE adapter, const NAL_DEVICE* device, u32 size) {
  adapter->RegisterSetPhysical = NalGetMemoryResource(device, 0, NAL_RESOURCE_MEMORY);
  adapter->RegisterSet = NalMapWindow(adapter->RegisterSetPhysical, size);
  return adapter->RegisterSet != 0;
}

NAL_STATUS NalMapAndIdParallelFlash(NAL_ADAPTER_HANDLE adapter, u32 limit) {
  NAL_FLASH_INFO& flash = adapter->FlashInfo;
  if (flash.FlashBarAddress == 0) return FlashDoesNotExist();
  UnmapFlash(flash);
  flash.FlashId = 0;
  flash.FlashPhysicalSize = 0;
  if (!NalMapFlashWindow(flash, kFlashProbeSize)) return MemoryMappingFailed();

  u16 id = 0;
  _NalGetFlashIdAndSize(adapter, &flash.FlashPhysicalSize, &id);
  UnmapFlash(flash);
  if (flash.FlashPhysicalSize == 0 || NalMapFlashWindow(flash, std::min(flash.FlashPhysicalSize, limit))) {
    flash.FlashId = id;
  }
  return NAL_SUCCESS;
}

void NalUnmapWindows(NAL_ADAPTER_HANDLE adapter, u32 registerWindowSize) {
  NalUnmapWindow(&adapter->RegisterSet, adapter->RegisterSetPhysical, registerWindowSize);
  UnmapFlash(adapter->FlashInfo);
}
