// The EEPROM and the flash of an 8259x adapter.
#include "intel/adapters/module2/i8259x_i.h"
#include "intel/src/nalwindow.h"

using namespace ixgb;

namespace {

// The size of the flash window: the smallest unless a sound EEPROM says otherwise.
u32 FlashWindowSize(NAL_ADAPTER_HANDLE adapter) {
  constexpr u32 kSmallest = 0x10000;
  ixgb_hw* hw = Hw(adapter);
  if (ixgb_calculate_eeprom_checksum(hw) != ixgb_read_eeprom(hw, eeprom::kChecksumWord)) return kSmallest;
  return kSmallest << eeprom::FlashSizeCode(ixgb_read_eeprom(hw, eeprom::kFlashSizeWord));
}

}  // namespace

NAL_STATUS NalI8259xReadAdapterMacAddress(NAL_ADAPTER_HANDLE adapter, u8* address) {
  if (address == nullptr) return NAL_INVALID_PARAMETER;
  return ixgb_get_ee_mac_addr(Hw(adapter), address) ? NAL_SUCCESS : EepromBadImage();
}

NAL_STATUS NalI8259xGetEepromSize(NAL_ADAPTER_HANDLE, u32* words) {
  *words = eeprom::kWords;
  return NAL_SUCCESS;
}

NAL_STATUS NalI8259xReadEeprom16(NAL_ADAPTER_HANDLE adapter, u32 index, u16* word) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  if (word == nullptr) return NAL_INVALID_PARAMETER;
  if (index >= eeprom::kWords) return EepromBadIndex();
  *word = ixgb_read_eeprom(Hw(adapter), index);
  return NAL_SUCCESS;
}

NAL_STATUS NalI8259xWriteEeprom16(NAL_ADAPTER_HANDLE adapter, u32 index, u16 word) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  if (index >= eeprom::kWords) return EepromBadIndex();
  ixgb_write_eeprom(Hw(adapter), index, word);
  return NAL_SUCCESS;
}

NAL_STATUS NalI8259xUpdateEepromChecksum(NAL_ADAPTER_HANDLE adapter) {
  ixgb_update_eeprom_checksum(Hw(adapter));
  return NAL_SUCCESS;
}

NAL_STATUS NalI8259xCalculateEepromChecksum(NAL_ADAPTER_HANDLE adapter, u16* checksum) {
  *checksum = ixgb_calculate_eeprom_checksum(Hw(adapter));
  return NAL_SUCCESS;
}

NAL_STATUS _NalI8259xEnableFlashWrites(NAL_ADAPTER_HANDLE adapter) {
  return NalWriteMacRegister32(adapter, reg::kEepromControl, eeprom_control::kFlashWriteEnable);
}

NAL_STATUS _NalI8259xDisableFlashWrites(NAL_ADAPTER_HANDLE adapter) {
  return NalWriteMacRegister32(adapter, reg::kEepromControl, eeprom_control::kFlashWriteDisable);
}

NAL_STATUS _NalI8259xDetectFlash(NAL_ADAPTER_HANDLE adapter, const NAL_DEVICE* device) {
  adapter->FlashInfo.FlashBarAddress = NalGetMemoryResource(device, 1, NAL_RESOURCE_MEMORY);
  return adapter->FlashInfo.FlashBarAddress != 0 ? NAL_SUCCESS : FlashDoesNotExist();
}

NAL_STATUS _NalI8259xMapAndIdFlash(NAL_ADAPTER_HANDLE adapter) {
  if (adapter->FlashInfo.FlashBarAddress == 0) return FlashDoesNotExist();
  const NAL_STATUS status = NalMapAndIdParallelFlash(adapter, FlashWindowSize(adapter));
  if (status == NAL_SUCCESS) adapter->FlashInfo.FlashMappedSpare = 0;
  return status;
}
