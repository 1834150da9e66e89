// Reading and writing a gigabit adapter's EEPROM, its checksum and its size word.
#include "intel/adapters/module0/i8254x_eeprom.h"

#include <bit>

#include "intel/adapters/module0/i8254x_flash.h"
#include "intel/adapters/module0/i8254x_i.h"
#include "intel/shared/e1000/nvm_layout.h"

using namespace e1000;
using namespace i8254x;

namespace {

constexpr Microseconds kAccessPause{100};

u32 EepromWords(NAL_ADAPTER_HANDLE adapter) {
  u32 words = 0;
  NalGetEepromSize(adapter, &words);
  return words;
}

// Writes only when that changes the word; `trace` says what was wrong with it.
NAL_STATUS FixWord(NAL_ADAPTER_HANDLE adapter, u16 index, u16 mask, u16 bits, const char* trace) {
  u16 word = 0;
  if (const NAL_STATUS status = NalReadEeprom16(adapter, index, &word)) return status;
  if ((word & mask) == bits) return NAL_SUCCESS;
  NalMaskedDebugPrint(NAL_DBG_EEPROM, "%s", trace);
  return NalWriteEeprom16(adapter, index, (word & ~mask) | bits);
}

NAL_STATUS MarkChecksumValid(NAL_ADAPTER_HANDLE adapter) {
  u16 flags = 0;
  if (const NAL_STATUS status = NalReadEeprom16(adapter, nvm::CHIPSET_IMAGE_FLAGS, &flags)) return status;
  return NalWriteEeprom16(adapter, nvm::CHIPSET_IMAGE_FLAGS, flags | nvm::kChecksumIsValid);
}

NAL_STATUS DescribeFlashChipInNvm(NAL_ADAPTER_HANDLE adapter, const NAL_FLASH_INFO& flash) {
  const NAL_STATUS status = FixWord(adapter, nvm::FLASH_OPCODES, nvm::kSectorEraseOpcodeMask,
                                    InField(flash.SectorEraseOpcode, nvm::kSectorEraseOpcodeMask),
                                    "  Fixing word 11h, was incorrect sector erase opcode.\n");
  const std::optional<u16> sectorCode = SectorSizeCode(flash.SectorSize);
  if (status != NAL_SUCCESS || !sectorCode) return status;
  return FixWord(adapter, nvm::SIZE, nvm::kSectorSizeMask, *sectorCode,
                 "  Fixing word 12h, was incorrect sector erase size.\n");
}

// An 82574 erases its own flash with the opcodes that it finds there.
NAL_STATUS Fix82574FlashWords(NAL_ADAPTER_HANDLE adapter) {
  NalMaskedDebugPrint(NAL_DBG_EEPROM, "Checking and updating 82574 flash OpCodes\n");
  NAL_FLASH_INFO flash{};
  NalGetFlashInfoStructure(adapter, &flash);
  // Of a chip that was not identified, the NVM knows more than this code does.
  if (NalGetEepromInfo(adapter)->EepromType != NAL_EEPROM_FLASH || !flash.SectorEraseSupported)
    return NAL_SUCCESS;

  if (const NAL_STATUS status = DescribeFlashChipInNvm(adapter, flash)) return status;
  if (const NAL_STATUS status = FixWord(adapter, nvm::SIZE, nvm::kOpcodesFromNvm, nvm::kOpcodesFromNvm,
                                        "  Fixing word 12h, setting FLOP loaded from NVM.\n")) {
    return status;
  }
  return FixWord(adapter, nvm::NVM_CONFIG_1, nvm::kHardwareNvmId, 0,
                 "  Fixing word 15h, disabling HW NVM ID.\n");
}

u16 WithSize(NAL_ADAPTER_HANDLE adapter, u16 word, u32 words) {
  const auto with = [&](u16 mask, u32 value) { return (word & ~mask) | InField(value, mask); };
  const u32 doublings = std::bit_width(words / 128);  // Of 64 words.
  if (Is82573Family(adapter->MacType)) return with(nvm::k82573SizeMask, doublings);
  if (IsExpress(adapter->MacType)) return with(nvm::kSizeMask, doublings);
  word = with(nvm::k82541WideAddress, adapter->EepromInfo.AddressBits == 16);
  return with(nvm::k82541SizeMask, doublings == 0 ? 0 : doublings - 1);
}

}  // namespace

NAL_STATUS NalI8254xGetEepromSize(NAL_ADAPTER_HANDLE adapter, u32* words) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  if (!words) return NAL_INVALID_PARAMETER;
  DetectEepromOnce(adapter);
  *words = adapter->InitFlags & NAL_INIT_EEPROM ? adapter->EepromInfo.EepromSize : 0;
  return NAL_SUCCESS;
}

NAL_STATUS NalI8254xReadEeprom16(NAL_ADAPTER_HANDLE adapter, u32 index, u16* value) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  if (!value) return NAL_INVALID_PARAMETER;
  const NAL_STATUS status =
      index < EepromWords(adapter) ? e1000_read_nvm(Hw(adapter), index, 1, value) : EepromBadIndex();
  kAccessPause.Wait();
  return status;
}

NAL_STATUS NalI8254xWriteEeprom16(NAL_ADAPTER_HANDLE adapter, u32 index, u16 value) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  if (index >= EepromWords(adapter)) return EepromBadIndex();
  const s32 error = e1000_write_nvm(Hw(adapter), index, 1, &value);
  e1000_read_nvm(Hw(adapter), index, 1, &value);  // Only waits for the write to end.
  kAccessPause.Wait();
  return error ? EepromWriteFailure() : NAL_SUCCESS;
}

NAL_STATUS NalI8254xCalculateEepromChecksum(NAL_ADAPTER_HANDLE adapter, u16* checksum) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  if (!checksum) return NAL_INVALID_PARAMETER;
  u16 rest = NAL_EEPROM_SUM;
  for (u32 index = 0; index < nvm::CHECKSUM; ++index) {
    u16 word = 0;
    if (const NAL_STATUS status = NalReadEeprom16(adapter, index, &word)) return status;
    rest -= word;
  }
  *checksum = rest;
  return NAL_SUCCESS;
}

bool _NalI8254xVerifyEepromChecksum(NAL_ADAPTER_HANDLE adapter) {
  u16 calculated = 0;
  u16 stored = 0;
  return NalI8254xCalculateEepromChecksum(adapter, &calculated) == NAL_SUCCESS &&
         NalReadEeprom16(adapter, nvm::CHECKSUM, &stored) == NAL_SUCCESS && stored == calculated;
}

NAL_STATUS NalI8254xUpdateEepromChecksum(NAL_ADAPTER_HANDLE adapter) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  if (IsChipsetLan(adapter->MacType)) {
    if (const NAL_STATUS status = MarkChecksumValid(adapter)) return status;
  } else if (adapter->MacType == NAL_MAC_82574) {
    if (const NAL_STATUS status = Fix82574FlashWords(adapter)) return status;
  }
  const s32 error = e1000_update_nvm_checksum(Hw(adapter));
  u16 first = 0;
  e1000_read_nvm(Hw(adapter), 0, 1, &first);  // Only waits for the write to end.
  return error ? EepromWriteFailure() : NAL_SUCCESS;
}

NAL_STATUS _NalI8254xCalculateEepromSizeWord(NAL_ADAPTER_HANDLE adapter, u16* word, const u16* image,
                                             u32 imageWords) {
  if (NalGetEepromInfo(adapter)->EepromType != NAL_EEPROM_SPI) return NAL_SUCCESS;
  if (const NAL_STATUS status = _NalI8254xManuallyDetectEeprom(adapter)) return status;

  const u16 index = Is82573Family(adapter->MacType) ? nvm::INIT_CONTROL_2 : nvm::SIZE;
  u16 stored = 0;
  if (image && imageWords > index) {
    stored = image[index];
  } else if (const NAL_STATUS status = NalReadEeprom16(adapter, index, &stored)) {
    return status;
  }
  *word = WithSize(adapter, stored, EepromWords(adapter));
  return NAL_SUCCESS;
}

NAL_STATUS NalI8254xCalculateEepromSizeWord(NAL_ADAPTER_HANDLE adapter, u16* word) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  return _NalI8254xCalculateEepromSizeWord(adapter, word, nullptr, 0);
}

NAL_STATUS NalI8254xVerifyEepromSizeWord(NAL_ADAPTER_HANDLE adapter) {
  u32 control = 0;
  if (const NAL_STATUS status = NalReadMacRegister32(adapter, reg::EECD, &control)) return status;
  if (!(control & eecd::kIsSpi) || NalGetEepromInfo(adapter)->EepromType != NAL_EEPROM_SPI)
    return NAL_SUCCESS;

  // No forced detection: after one failed read, that would write under a guessed addressing.
  if (const NAL_STATUS status = MeasureSpiEeprom(adapter)) return status;
  u16 stored = 0;
  if (const NAL_STATUS status = NalReadEeprom16(adapter, nvm::SIZE, &stored)) return status;
  return WithSize(adapter, stored, EepromWords(adapter)) == stored ? NAL_SUCCESS : EepromSizeIncorrect();
}

NAL_STATUS _NalI8254xGenericCalculateEepromSizeWord(NAL_ADAPTER_HANDLE, u16*) { return NAL_SUCCESS; }

NAL_STATUS _NalI8254xGenericVerifyEepromSizeWord(NAL_ADAPTER_HANDLE) { return NAL_SUCCESS; }
