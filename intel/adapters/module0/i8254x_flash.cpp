// Finding, mapping and identifying the flash of a gigabit adapter.
#include "intel/adapters/module0/i8254x_flash.h"

#include "intel/adapters/module0/i8254x_flash_ich.h"
#include "intel/adapters/module0/i8254x_i.h"
#include "intel/shared/e1000/nvm_layout.h"
#include "intel/src/nalwindow.h"

using namespace e1000;
using namespace i8254x;

namespace {

constexpr u16 kChipsetFlashId = 0xA086;

// Up to and including 0x5555, where a parallel chip takes its commands.
constexpr u32 kIdentificationBytes = 0x5556;

u64 FindFlashBar(NAL_ADAPTER_HANDLE adapter, const NAL_DEVICE* device) {
  if (adapter->MacType >= NAL_MAC_82580) {
    const bool present = _NalReadMacReg(adapter, reg::FLASH_PRESENCE) & flash_presence::kAnyFlash;
    return present ? adapter->RegisterSetPhysical + kRegisterSetBytes : 0;
  }
  // With MSI-X, a second BAR that is also the last is the vector table's.
  if (HasMsiX(adapter->MacType) && NalGetMemoryResource(device, 2, NAL_RESOURCE_MEMORY) == 0) return 0;
  return NalGetMemoryResource(device, 1, NAL_RESOURCE_MEMORY);
}

// The size of the window that the EEPROM gives the flash.
u32 _NalI8254xGetEepromFlashSize(NAL_ADAPTER_HANDLE adapter) {
  constexpr u32 kSmallest = 0x10000;
  u16 control = 0;
  if (!_NalI8254xIsEepromValid(adapter) ||
      NalReadEeprom16(adapter, nvm::INIT_CONTROL_2, &control) != NAL_SUCCESS) {
    return kSmallest;
  }
  const u32 bytes =
      kSmallest << Field(control, IsExpress(adapter->MacType) ? nvm::kFlashSizeMask : nvm::kOldFlashSizeMask);
  if (adapter->MacType < NAL_MAC_82580 || (control & nvm::k82580WholeFlash)) return bytes;
  return bytes - std::min(bytes, kRegisterSetBytes);
}

// What the BAR shows here is the flash controller, not the flash.
void MapChipsetFlash(NAL_ADAPTER_HANDLE adapter) {
  NAL_FLASH_INFO& flash = adapter->FlashInfo;
  u64& window = Hw(adapter)->flash_address;
  if (window == 0) window = NalMapWindow(flash.FlashBarAddress, ich_flash::kWindowBytes);
  if (window == 0) return;
  flash.FlashMappedAddress = window;

  const u32 region = _NalE1000ReadIch8Reg(window, ich_flash::GFPREG);
  const u32 sectors =
      Field(region, ich_flash::kLastSectorMask) - Field(region, ich_flash::kFirstSectorMask) + 1;
  flash.FlashSize = sectors * ich_flash::kSectorBytes;
  NalIchFlashControlInitSwSeq(adapter);  // The hardware's sequencer also serves a chip that is not known.
  if (NalIchDetectFlashComponents(adapter) != NAL_SUCCESS) flash.FlashPhysicalSize = flash.FlashSize;
  flash.FlashId = kChipsetFlashId;
}

FlashIdentity IdentifyParallelChip(NAL_ADAPTER_HANDLE adapter) {
  FlashIdentity chip{};
  _NalGetFlashIdAndSize(adapter, &chip.bytes, &chip.id);
  return chip;
}

FlashIdentity IdentifyChip(NAL_ADAPTER_HANDLE adapter) {
  const NAL_MAC_TYPE type = adapter->MacType;
  if (type < NAL_MAC_82541 && type != NAL_MAC_82540) return IdentifyParallelChip(adapter);

  const bool holdsNvm = _NalI8254xIsTekoaOnboardNvmFlash(adapter);
  if (_NalSerialGetFlashInformation(adapter) == NAL_SUCCESS) {
    if (Is82575Family(type) || (holdsNvm && !_NalI8254xIsEepromValid(adapter))) {
      _NalI8254xSetFlashOpcodesInRegisterSet(adapter);
    }
  } else if (type == NAL_MAC_80003ES2LAN) {
    return IdentifyParallelChip(adapter);
  } else if (holdsNvm) {
    return IdentifyProtectedNvmFlash(adapter);
  }
  return {adapter->FlashInfo.FlashId, adapter->FlashInfo.FlashPhysicalSize};
}

bool MapFlash(NAL_FLASH_INFO& flash, u32 bytes) {
  flash.FlashMappedAddress = NalMapWindow(flash.FlashBarAddress, bytes);
  flash.FlashSize = flash.FlashMappedAddress != 0 ? bytes : 0;
  return flash.FlashMappedAddress != 0;
}

}  // namespace

NAL_STATUS _NalI8254xDetectFlash(NAL_ADAPTER_HANDLE adapter, const NAL_DEVICE* device) {
  adapter->FlashInfo.FlashBarAddress = FindFlashBar(adapter, device);
  return adapter->FlashInfo.FlashBarAddress != 0 ? NAL_SUCCESS : FlashDoesNotExist();
}

void _NalI8254xMapAndIdFlash(NAL_ADAPTER_HANDLE adapter) {
  NAL_FLASH_INFO& flash = adapter->FlashInfo;
  const NAL_MAC_TYPE type = adapter->MacType;
  if (flash.FlashMappedAddress != 0) return;
  if (Is82573Family(type) && !_NalI8254xIsTekoaOnboardNvmFlash(adapter)) {
    // On these controllers only a flash that holds the NVM is identified.
    flash.FlashId = 0;
    flash.FlashSize = flash.FlashPhysicalSize = 0;
    return;
  }
  if (IsChipsetLan(type) && (!Hw(adapter)->mac.fpga_platform || Hw(adapter)->flash_address != 0)) {
    return MapChipsetFlash(adapter);
  }

  if (!MapFlash(flash, kIdentificationBytes)) return;
  const FlashIdentity chip = IdentifyChip(adapter);
  const u32 limit = Is82573Family(type) ? chip.bytes : _NalI8254xGetEepromFlashSize(adapter);
  NalUnmapWindow(&flash.FlashMappedAddress, flash.FlashBarAddress, kIdentificationBytes);

  flash.FlashId = chip.id;
  flash.FlashTableSize = flash.FlashPhysicalSize = chip.bytes;
  if (chip.bytes > limit) {
    NalMaskedDebugPrint(NAL_DBG_FLASH,
                        "Physical flash size is larger than EEPROM setting - setting flash size to %d\n",
                        limit);
  }
  MapFlash(flash, std::min(chip.bytes, limit));
  flash.FlashMappedSpare = 0;
}

NAL_STATUS _NalI8254xGetFlashSize(NAL_ADAPTER_HANDLE adapter, u32* bytes) {
  _NalI8254xMapAndIdFlash(adapter);
  *bytes = adapter->FlashInfo.FlashSize;
  return _NalLookupFlashChipIdAndStatus(adapter->FlashInfo.FlashId, nullptr);
}

NAL_STATUS _NalI8254xGetFlashInfoStructure(NAL_ADAPTER_HANDLE adapter, NAL_FLASH_INFO* info) {
  _NalI8254xMapAndIdFlash(adapter);
  *info = adapter->FlashInfo;
  return _NalLookupFlashChipIdAndStatus(info->FlashId, nullptr);
}

void i8254x::UnmapFlash(NAL_ADAPTER_HANDLE adapter) {
  NAL_FLASH_INFO& flash = adapter->FlashInfo;
  if (Hw(adapter)->flash_address != 0) {
    NalUnmapWindow(&Hw(adapter)->flash_address, flash.FlashBarAddress, ich_flash::kWindowBytes);
    flash.FlashMappedAddress = 0;
  }
  NalUnmapWindow(&flash.FlashMappedAddress, flash.FlashBarAddress, flash.FlashSize);
}
