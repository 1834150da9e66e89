// The flash's pins, its usable size and its mapping.
#include "intel/adapters/module3/ixgbe_flash.h"

#include "intel/adapters/module3/ixgbe_eeprom.h"
#include "intel/adapters/module3/ixgbe_i.h"
#include "intel/shared/ixgbe/ixgbe_eeprom.h"
#include "intel/src/nalwindow.h"

using namespace ixgbe;

namespace {

namespace fla {
constexpr u32 kClock = Bit(0);
constexpr u32 kChipSelect = Bit(1);
constexpr u32 kDataIn = Bit(2);
constexpr u32 kDataOutShift = 3;
constexpr u32 kRequest = Bit(4);
constexpr u32 kGrant = Bit(5);
}  // namespace fla

constexpr u32 kSmallestWindow = 64 * 1024;
constexpr u32 kRegisterShare = 128 * 1024;
constexpr u32 kUnidentifiedSize = 0x5555;

void _NalIxgbeSerialFlashEnableBitInterface(NAL_ADAPTER_HANDLE adapter) {
  ixgbe_hw* hw = Hw(adapter);
  SetBits(hw, reg::FLA, fla::kRequest);
  // Without the grant the pins do nothing, and no chip answers.
  NalPoll(10'000, Microseconds{100}, [&] { return AnySet(hw, reg::FLA, fla::kGrant); });
  _NalSerialFlashSetCS(adapter, true);
  _NalSerialFlashSetSI(adapter, false);
  _NalSerialFlashLowerClock(adapter);
}

void _NalIxgbeSerialFlashDisableBitInterface(NAL_ADAPTER_HANDLE adapter) {
  ClearBits(Hw(adapter), reg::FLA, fla::kRequest);
}

void _NalIxgbeSetFlashOpcodesInRegisterSet(NAL_ADAPTER_HANDLE adapter) {
  const NAL_FLASH_INFO& flash = adapter->FlashInfo;
  const u8 partial_erase = adapter->MacType < NAL_MAC_X540 ? flash.BlockEraseOpcode : flash.SectorEraseOpcode;
  const u32 opcodes = u32{flash.DeviceEraseOpcode} << 8 | partial_erase;
  if (Read(Hw(adapter), reg::FLOP) == opcodes) return;
  Write(Hw(adapter), reg::FLOP, opcodes);
  NalMaskedDebugPrint(NAL_DBG_FLASH, "Wrote %X to FLOP register\n", opcodes);
}

u32 WindowSize(u32 setting) {
  return kSmallestWindow << ((setting & flash_size::kExponentMask) >> flash_size::kExponentShift);
}

// How much of a flash the controller decodes.
u32 UsableSize(NAL_ADAPTER_HANDLE adapter) {
  constexpr u32 kFlashSizeWord = 7;  // of the PCI Express section
  ixgbe_hw* hw = Hw(adapter);
  if (Is82598(adapter)) {
    if (!_NalIxgbeVerifyEepromChecksum(adapter)) return kSmallestWindow;
    const u16 section = ReadEepromWord(hw, word::kPcieSectionPointer).value_or(word::kBlank);
    return WindowSize(ReadEepromWord(hw, section + kFlashSizeWord).value_or(0));
  }
  const u32 setting = Read(hw, reg::kFlashSize);
  const u32 window = WindowSize(setting);
  return setting & flash_size::kWholeWindow ? window : window - std::min(window, kRegisterShare);
}

NAL_STATUS SwitchFlashWrites(NAL_ADAPTER_HANDLE adapter, u32 setting) {
  Modify(Hw(adapter), reg::EEC, eec::kFlashWritesOn | eec::kFlashWritesOff, setting);
  return NAL_SUCCESS;
}

}  // namespace

void _NalIxgbeSetFlashDetectRegisters(NAL_ADAPTER_HANDLE adapter) {
  NAL_FLASH_INFO& flash = adapter->FlashInfo;
  flash.SerialControlRegister = reg::FLA;
  flash.SerialClockMask = fla::kClock;
  flash.SerialChipSelectMask = fla::kChipSelect;
  flash.SerialDataRegister = reg::FLA;
  flash.SerialDataInMask = fla::kDataIn;
  flash.SerialDataOutMask = Bit(fla::kDataOutShift);
  flash.SerialDataOutShift = fla::kDataOutShift;
  flash.EnableBitInterface = _NalIxgbeSerialFlashEnableBitInterface;
  flash.DisableBitInterface = _NalIxgbeSerialFlashDisableBitInterface;
}

NAL_STATUS _NalIxgbeMapAndIdFlash(NAL_ADAPTER_HANDLE adapter) {
  NAL_FLASH_INFO& flash = adapter->FlashInfo;
  if (flash.FlashMappedAddress != 0) return NAL_SUCCESS;
  NalMaskedDebugPrint(NAL_DBG_FLASH, "Flash Address: %08X'%08X\n", NalHigh32(flash.FlashBarAddress),
                      NalLow32(flash.FlashBarAddress));
  if (flash.FlashBarAddress == 0) return FlashDoesNotExist();

  // The chip is asked through its pins, so nothing has to be mapped yet. An adapter that was opened
  // without NAL_INIT_FLASH has not had them described.
  _NalIxgbeSetFlashDetectRegisters(adapter);
  flash.FlashPhysicalSize = kUnidentifiedSize;
  _NalSerialGetFlashInformation(adapter);  // A failure shows in the chip id.
  flash.FlashSize = flash.FlashPhysicalSize;
  NalMaskedDebugPrint(NAL_DBG_FLASH, "Flash ID: %04X Size: %08X\n", flash.FlashId, flash.FlashSize);
  _NalIxgbeSetFlashOpcodesInRegisterSet(adapter);

  if (const u32 usable = UsableSize(adapter); flash.FlashSize > usable) {
    NalMaskedDebugPrint(NAL_DBG_FLASH,
                        "Physical flash size is larger than EEPROM setting - setting flash size to %d\n",
                        usable);
    flash.FlashSize = usable;
  }
  NalMapFlashWindow(flash, flash.FlashSize);  // A failure leaves the size 0.
  return NAL_SUCCESS;
}

NAL_STATUS _NalIxgbeGetFlashSize(NAL_ADAPTER_HANDLE adapter, u32* bytes) {
  _NalIxgbeMapAndIdFlash(adapter);  // Without a flash the chip id says so.
  *bytes = adapter->FlashInfo.FlashSize;
  return _NalLookupFlashChipIdAndStatus(adapter->FlashInfo.FlashId, nullptr);
}

NAL_STATUS _NalIxgbeGetFlashInfoStructure(NAL_ADAPTER_HANDLE adapter, NAL_FLASH_INFO* info) {
  u32 bytes = 0;
  const NAL_STATUS result = _NalIxgbeGetFlashSize(adapter, &bytes);
  *info = adapter->FlashInfo;
  return result;
}

NAL_STATUS _NalIxgbeEnableFlashWrites(NAL_ADAPTER_HANDLE adapter) {
  return SwitchFlashWrites(adapter, eec::kFlashWritesOn);
}

NAL_STATUS _NalIxgbeDisableFlashWrites(NAL_ADAPTER_HANDLE adapter) {
  return SwitchFlashWrites(adapter, eec::kFlashWritesOff);
}
