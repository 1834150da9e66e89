// Finding the parallel flash of a 10/100 adapter, and its write gate.
#include <algorithm>

#include "intel/adapters/module1/i8255x_i.h"
#include "intel/src/nalwindow.h"

using namespace i8255x;

namespace {

constexpr u32 kFlashWindowSize = 0x10000;
constexpr u32 kFlashBarDword = NAL_PCI_DWORD_BAR0 + 2;
constexpr u32 kExpansionRomOn = 1;

bool _NalI8255xIsMiniPciComboDevice(NAL_ADAPTER_HANDLE adapter) {
  constexpr u16 kSubsystemIds[] = {0x2010, 0x2012, 0x2013, 0x2014, 0x2017, 0x2019, 0x2200, 0x2201,
                                   0x2202, 0x2205, 0x2206, 0x2207, 0x2208, 0x3013, 0x3014, 0x3016};
  return std::count(std::begin(kSubsystemIds), std::end(kSubsystemIds), adapter->SubsystemId) != 0;
}

// 0 when it cannot be read.
u32 ConfigDword(NAL_ADAPTER_HANDLE adapter, u32 index) {
  u32 value = 0;
  NalReadPciConfig32(index, &value, adapter->DeviceLocation);
  return value;
}

void EnableExpansionRom(NAL_ADAPTER_HANDLE adapter) {
  NAL_FLASH_INFO& flash = adapter->FlashInfo;
  flash.SavedExpansionRomBar = ConfigDword(adapter, NAL_PCI_DWORD_EXPANSION_ROM);
  if (flash.SavedExpansionRomBar & kExpansionRomOn) return;
  flash.ExpansionRomEnabled = true;
  NalWritePciConfig32(NAL_PCI_DWORD_EXPANSION_ROM, ConfigDword(adapter, kFlashBarDword) | kExpansionRomOn,
                      adapter->DeviceLocation);
  NalDelayMilliseconds(100);
}

}  // namespace

NAL_STATUS _NalI8255xDetectFlash(NAL_ADAPTER_HANDLE adapter, const NAL_DEVICE* device) {
  NAL_FLASH_INFO& flash = adapter->FlashInfo;
  flash.ExpansionRomEnabled = false;
  if (_NalI8255xIsMiniPciComboDevice(adapter) && (adapter->InitFlags & NAL_INIT_PCI_COMMAND)) {
    EnableExpansionRom(adapter);
  }

  // A controller on the motherboard has a flash only if it was also given an expansion ROM address.
  u16 options = 0;
  NalReadEeprom16(adapter, eeprom::kOptionsWord, &options);
  const bool fitted = !(options & eeprom::kLanOnMotherboard) ||
                      (ConfigDword(adapter, NAL_PCI_DWORD_EXPANSION_ROM) & ~kExpansionRomOn) != 0;
  flash.FlashBarAddress = fitted ? NalGetMemoryResource(device, 1, NAL_RESOURCE_MEMORY) : 0;
  return flash.FlashBarAddress != 0 ? NAL_SUCCESS : FlashDoesNotExist();
}

NAL_STATUS _NalI8255xMapAndIdFlash(NAL_ADAPTER_HANDLE adapter) {
  return NalMapAndIdParallelFlash(adapter, kFlashWindowSize);
}

void _NalI8255xRestoreExpansionRom(NAL_ADAPTER_HANDLE adapter) {
  const NAL_FLASH_INFO& flash = adapter->FlashInfo;
  if (!flash.ExpansionRomEnabled) return;
  NalWritePciConfig32(NAL_PCI_DWORD_EXPANSION_ROM, flash.SavedExpansionRomBar & ~kExpansionRomOn,
                      adapter->DeviceLocation);
}

NAL_STATUS _NalI8255xEnableFlashWrite(NAL_ADAPTER_HANDLE adapter) {
  Modify(adapter, csr::kFlashControl, kFlashWriteDisable, kFlashWriteEnable);
  return NAL_SUCCESS;
}

NAL_STATUS _NalI8255xDisableFlashWrite(NAL_ADAPTER_HANDLE adapter) {
  Modify(adapter, csr::kFlashControl, kFlashWriteEnable, kFlashWriteDisable);
  return NAL_SUCCESS;
}
