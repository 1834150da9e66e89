// For modules: the memory windows of an adapter, that is its registers and its flash.
#pragma once

#include "intel/src/naladapter.h"
#include "intel/src/nalstatus.h"

// The mapped address; 0 when there is no such window or it cannot be mapped.
u64 NalMapWindow(u64 physical, u32 size);
// Clears `*mapped`. Does nothing when that is 0.
void NalUnmapWindow(u64* mapped, u64 physical, u32 size);

// Maps `size` bytes at FlashBarAddress. False, with FlashMappedAddress and FlashSize 0, on failure.
bool NalMapFlashWindow(NAL_FLASH_INFO& flash, u32 size);

// Maps `size` bytes of the device's first memory resource as the adapter's RegisterSet. False, and
// RegisterSet 0, when there is no such resource or it cannot be mapped.
bool NalMapRegisterWindow(NAL_ADAPTER_HANDLE adapter, const NAL_DEVICE* device, u32 size);

// Identifies the parallel chip at FlashBarAddress through the adapter's flash slots, and leaves at
// most `limit` bytes of it mapped; nothing of a chip whose size is unknown. FlashDoesNotExist
// without an address, MemoryMappingFailed when the chip cannot be asked.
NAL_STATUS NalMapAndIdParallelFlash(NAL_ADAPTER_HANDLE adapter, u32 limit);

// Unmaps the registers and the flash, each if it is mapped.
void NalUnmapWindows(NAL_ADAPTER_HANDLE adapter, u32 registerWindowSize);

// One access, as wide as T, to a register window of `size` bytes. InvalidHandle, 1 for a null
// pointer, or InvalidMacRegister for a register that does not lie wholly inside.
template <typename T>
NAL_STATUS NalReadRegisterWindow(NAL_ADAPTER_HANDLE adapter, u32 size, u32 offset, T* value) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  if (value == nullptr) return NAL_INVALID_PARAMETER;
  if (offset > size - sizeof(T)) return InvalidMacRegister();
  const u64 address = adapter->RegisterSet + offset;
  if constexpr (sizeof(T) == 1) *value = NalReadRegister8(address);
  if constexpr (sizeof(T) == 2) *value = NalReadRegister16(address);
  if constexpr (sizeof(T) == 4) *value = NalReadRegister32(address);
  return NAL_SUCCESS;
}

template <typename T>
NAL_STATUS NalWriteRegisterWindow(NAL_ADAPTER_HANDLE adapter, u32 size, u32 offset, T value) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  if (offset > size - sizeof(T)) return InvalidMacRegister();
  const u64 address = adapter->RegisterSet + offset;
  if constexpr (sizeof(T) == 1) NalWriteRegister8(address, value);
  if constexpr (sizeof(T) == 2) NalWriteRegister16(address, value);
  if constexpr (sizeof(T) == 4) NalWriteRegister32(address, value);
  return NAL_SUCCESS;
}
