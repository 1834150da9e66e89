// Flash that is reached byte by byte: the mapped window, and the identification of parallel chips.
#include "intel/src/nalflash.h"

#include "intel/src/nal.h"

namespace {

constexpr u8 kEnterIdentification = 0x90;
constexpr u8 kLeaveIdentification = 0xF0;

// A failed access shows as an id that no table has, so the statuses are ignored.
void SendParallelCommand(NAL_ADAPTER_HANDLE adapter, u8 command) {
  NalWriteFlash8(adapter, 0x5555, 0xAA);  // two unlock cycles
  NalWriteFlash8(adapter, 0x2AAA, 0x55);
  NalWriteFlash8(adapter, 0x5555, command);
  NalDelayMicroseconds(10);
}

bool IsInWindow(NAL_ADAPTER_HANDLE adapter, u32 offset) {
  u32 size = 0;
  NalGetFlashSize(adapter, &size);  // gives the size also for a chip that is not identified yet
  return adapter->FlashInfo.FlashMappedAddress != 0 && offset < size;
}

}  // namespace

NAL_STATUS _NalGetFlashIdAndSize(NAL_ADAPTER_HANDLE adapter, u32* size, u16* id) {
  if (size == nullptr || id == nullptr) return NAL_INVALID_PARAMETER;
  u8 manufacturer = 0;
  u8 device = 0;
  NalFlashWriteEnable(adapter);
  SendParallelCommand(adapter, kEnterIdentification);
  NalReadFlash8(adapter, 0, &manufacturer);
  NalReadFlash8(adapter, 1, &device);
  SendParallelCommand(adapter, kLeaveIdentification);
  NalFlashWriteDisable(adapter);

  *id = static_cast<u16>(manufacturer << 8 | device);
  *size = _NalGetFlashSizeById(*id);
  return NAL_SUCCESS;
}

NAL_STATUS NalMemReadFlash8(NAL_ADAPTER_HANDLE adapter, u32 offset, u8* value) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  if (value == nullptr || !IsInWindow(adapter, offset)) return NAL_INVALID_PARAMETER;
  *value = NalReadRegister8(adapter->FlashInfo.FlashMappedAddress + offset);
  return NAL_SUCCESS;
}

NAL_STATUS NalMemWriteFlash8(NAL_ADAPTER_HANDLE adapter, u32 offset, u8 value) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  if (!IsInWindow(adapter, offset)) return NAL_INVALID_PARAMETER;
  NalDelayMicroseconds(2);
  NalWriteRegister8(adapter->FlashInfo.FlashMappedAddress + offset, value);
  return NAL_SUCCESS;
}
