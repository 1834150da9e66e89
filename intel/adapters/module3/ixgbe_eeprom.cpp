// EEPROM words, checksum and size word, and the detection of an EEPROM's address width and size.
#include "intel/adapters/module3/ixgbe_eeprom.h"

#include <bit>

#include "intel/adapters/module3/ixgbe_i.h"
#include "intel/shared/ixgbe/ixgbe_eeprom.h"

using namespace ixgbe;

namespace {

// The most words that each address width reaches.
constexpr u16 kWideAddressWords = 16384;
constexpr u16 kNarrowAddressWords = 256;

bool IsRecognised(const ixgbe_hw* hw) {
  return hw->eeprom.type == EepromType::kSpi || hw->eeprom.type == EepromType::kFlash;
}

void _NalIxgbeFillEepromInfo(NAL_ADAPTER_HANDLE adapter) {
  const ixgbe_hw* hw = Hw(adapter);
  const bool in_flash = hw->eeprom.type == EepromType::kFlash;
  NAL_EEPROM_INFO& info = adapter->EepromInfo;
  info.EepromPresent = IsRecognised(hw);
  info.EepromType = !info.EepromPresent ? NAL_EEPROM_NONE : in_flash ? NAL_EEPROM_FLASH : NAL_EEPROM_SPI;
  info.EepromSize = info.EepromPresent ? hw->eeprom.word_size : 0;
  if (info.EepromPresent) info.EepromTypeDetermined = true;
  if (!in_flash) info.AddressBits = hw->eeprom.address_bits;
}

void _NalIxgbeSetEepromMode(NAL_ADAPTER_HANDLE adapter, u16 address_bits) {
  NalMaskedDebugPrint(NAL_DBG_EEPROM, "Setting SPI %d bit address EEPROM\n", address_bits);
  auto& eeprom = Hw(adapter)->eeprom;
  eeprom.type = EepromType::kSpi;
  eeprom.address_bits = address_bits;
  eeprom.word_size = address_bits == 16 ? kWideAddressWords : kNarrowAddressWords;
  _NalIxgbeFillEepromInfo(adapter);
}

bool ChecksumIsGood(NAL_ADAPTER_HANDLE adapter) {
  _NalIxgbeFillEepromInfo(adapter);
  NalMaskedDebugPrint(NAL_DBG_EEPROM, "Verifying EEPROM checksum\n");
  const bool good = _NalIxgbeVerifyEepromChecksum(adapter);
  NalMaskedDebugPrint(NAL_DBG_EEPROM, "Checksum is %s\n", good ? "Correct" : "Incorrect");
  return good;
}

// When the checksum fails with the stored address width, the other is tried and kept.
bool _NalIxgbeAreStoredSettingsWorkable(NAL_ADAPTER_HANDLE adapter) {
  if (ChecksumIsGood(adapter)) return true;
  u16& address_bits = Hw(adapter)->eeprom.address_bits;
  address_bits = address_bits == 8 ? 16 : 8;
  return ChecksumIsGood(adapter);
}

// A write with the wrong address width lands elsewhere and cannot be undone, so the width is proved
// by reading first, over the pins that writes use. A small part that is sent two address bytes gives
// the same word for the whole header, and a large one that is sent one is silent during each word's low
// byte: only with the right width do the low bytes differ. A blank part or a dead pin proves nothing.
bool AddressWidthIsProved(ixgbe_hw* hw) {
  std::optional<u8> previous;
  for (u16 offset = 0; offset <= word::kChecksum; ++offset) {
    u16 value = 0;
    if (ixgbe_read_eeprom_bit_bang_generic(hw, offset, &value) != kSuccess) return false;
    const auto low_byte = static_cast<u8>(value);
    if (previous.value_or(low_byte) != low_byte) return true;
    previous = low_byte;
  }
  return false;
}

bool _NalIxgbeDoesEepromAccessWork(NAL_ADAPTER_HANDLE adapter) {
  constexpr u16 kProbe = 0xA5A5;
  ixgbe_hw* hw = Hw(adapter);
  const u16 last = hw->eeprom.word_size - 1;
  NalMaskedDebugPrint(NAL_DBG_EEPROM, "Reading word 0x%x from EEPROM to save it off.\n", last);
  bool works = false;
  if (const std::optional<u16> saved = ReadEepromWord(hw, last); saved && AddressWidthIsProved(hw)) {
    NalMaskedDebugPrint(NAL_DBG_EEPROM, "Writing 0x%x to word 0x%x in EEPROM\n", kProbe, last);
    ixgbe_write_eeprom(hw, last, kProbe);  // judged by what is read back
    const u16 found = ReadEepromWord(hw, last).value_or(0);
    NalMaskedDebugPrint(NAL_DBG_EEPROM, "Read 0x%x from word 0x%x in EEPROM\n", found, last);
    // The write may have taken even though it did not read back.
    works = ixgbe_write_eeprom(hw, last, *saved) == kSuccess && found == kProbe;
  }
  NalMaskedDebugPrint(NAL_DBG_EEPROM, "%s",
                      works ? "Current settings work. EEPROM detection succeeded\n"
                            : "Current settings do not work. EEPROM detection not yet complete.\n");
  return works;
}

bool _NalIxgbeDetermineEepromType(NAL_ADAPTER_HANDLE adapter) {
  const auto& eeprom = Hw(adapter)->eeprom;
  // A checksum that was read through EERD is good with either width, and the size probe will write.
  if (_NalIxgbeAreStoredSettingsWorkable(adapter) && AddressWidthIsProved(Hw(adapter))) {
    if (eeprom.type == EepromType::kNone) _NalIxgbeSetEepromMode(adapter, eeprom.address_bits);
    return true;
  }
  for (const u16 address_bits : {16, 8}) {
    _NalIxgbeSetEepromMode(adapter, address_bits);
    if (_NalIxgbeDoesEepromAccessWork(adapter)) return true;
  }
  return false;
}

NAL_STATUS _NalIxgbeManuallyDetectEeprom(NAL_ADAPTER_HANDLE adapter) {
  auto& eeprom = Hw(adapter)->eeprom;
  eeprom.word_size = kWideAddressWords;
  const bool detected = _NalIxgbeDetermineEepromType(adapter);
  u32 words = 0;
  NAL_STATUS result = EepromBadImage();
  if (detected) {
    adapter->EepromInfo.EepromInfoValid = true;  // first, for the size probe asks for the size
    result = _NalGenericDetectEepromSize(adapter, &words);
  } else {
    NalMaskedDebugPrint(NAL_DBG_EEPROM, "Unable to detect EEPROM\n");
    eeprom.type = EepromType::kNone;
  }
  eeprom.word_size = words;
  _NalIxgbeFillEepromInfo(adapter);
  return result;
}

NAL_STATUS _NalIxgbeDetectEeprom(NAL_ADAPTER_HANDLE adapter) {
  ixgbe_hw* hw = Hw(adapter);
  NalMaskedDebugPrint(NAL_DBG_EEPROM, "Setting shared code EEPROM settings..\n");
  if (ixgbe_init_eeprom_params(hw) != kSuccess) return EepromBadImage();  // the virtual function has none
  hw->eeprom.semaphore_delay = 0;
  if (hw->eeprom.type == EepromType::kNone) {
    NalMaskedDebugPrint(NAL_DBG_EEPROM,
                        "Manually detecting EEPROM settings because EEPROM image and EEC is invalid\n");
    return _NalIxgbeManuallyDetectEeprom(adapter);
  }

  NalMaskedDebugPrint(NAL_DBG_EEPROM,
                      "Shared code settings seem to work - bypassing manual EEPROM detection.\n");
  NalMaskedDebugPrint(NAL_DBG_EEPROM, "Validating EEPROM settings work\n");
  // Words in flash have one size and no address width: probing them as an SPI part could only do harm.
  if (_NalIxgbeAreStoredSettingsWorkable(adapter) || hw->eeprom.type == EepromType::kFlash) {
    hw->eeprom.semaphore_delay = 10;
    return NAL_SUCCESS;
  }
  NalMaskedDebugPrint(NAL_DBG_EEPROM,
                      "Manually detecting EEPROM settings because EEPROM image validation failed.\n");
  return _NalIxgbeManuallyDetectEeprom(adapter);
}

u32 EepromWords(NAL_ADAPTER_HANDLE adapter) {
  if (!(adapter->InitFlags & NAL_INIT_EEPROM)) return 0;
  if (!adapter->EepromInfo.EepromInfoValid) {
    _NalIxgbeFillEepromInfo(adapter);
    if (!IsRecognised(Hw(adapter))) _NalIxgbeDetectEeprom(adapter);  // A failure leaves the size 0.
  }
  return adapter->EepromInfo.EepromSize;
}

}  // namespace

NAL_STATUS _NalIxgbeGetEepromSize(NAL_ADAPTER_HANDLE adapter, u32* words) {
  *words = EepromWords(adapter);
  return NAL_SUCCESS;
}

NAL_STATUS _NalIxgbeReadEeprom16(NAL_ADAPTER_HANDLE adapter, u32 index, u16* value) {
  if (index >= EepromWords(adapter)) return NAL_INVALID_PARAMETER;
  return ixgbe_read_eeprom(Hw(adapter), index, value) == kSuccess ? NAL_SUCCESS : EepromReadFailed();
}

NAL_STATUS _NalIxgbeWriteEeprom16(NAL_ADAPTER_HANDLE adapter, u32 index, u16 value) {
  if (index >= EepromWords(adapter)) return NAL_INVALID_PARAMETER;
  return ixgbe_write_eeprom(Hw(adapter), index, value) == kSuccess ? NAL_SUCCESS : EepromWriteFailure();
}

NAL_STATUS _NalIxgbeUpdateEepromChecksum(NAL_ADAPTER_HANDLE adapter) {
  return ixgbe_update_eeprom_checksum(Hw(adapter)) == kSuccess ? NAL_SUCCESS : EepromWriteFailure();
}

NAL_STATUS _NalIxgbeCalculateEepromChecksum(NAL_ADAPTER_HANDLE adapter, u16* checksum) {
  return ixgbe_validate_eeprom_checksum(Hw(adapter), checksum) == kSuccess ? NAL_SUCCESS : EepromBadImage();
}

bool _NalIxgbeVerifyEepromChecksum(NAL_ADAPTER_HANDLE adapter) {
  return ixgbe_validate_eeprom_checksum(Hw(adapter), nullptr) == kSuccess;
}

NAL_STATUS _NalIxgbeCalculateEepromSizeWordEx(NAL_ADAPTER_HANDLE adapter, u16* sizeWord,
                                              const u16* imageWord0, bool useImage) {
  constexpr u32 kSizeShift = 8;
  constexpr u16 kSizeMask = 0xF << kSizeShift;
  const u32 exponent = std::bit_width(EepromWords(adapter) / 2) - kEepromSizeBias;
  u16 base = 0;
  if (useImage && imageWord0 != nullptr) {
    base = *imageWord0;
  } else if (const NAL_STATUS error = _NalIxgbeReadEeprom16(adapter, word::kControl, &base)) {
    return error;
  }
  *sizeWord = static_cast<u16>((base & ~kSizeMask) | exponent << kSizeShift);
  return NAL_SUCCESS;
}

NAL_STATUS _NalIxgbeCalculateEepromSizeWord(NAL_ADAPTER_HANDLE adapter, u16* sizeWord) {
  return _NalIxgbeCalculateEepromSizeWordEx(adapter, sizeWord, nullptr, false);
}

NAL_STATUS _NalIxgbeVerifyEepromSizeWord(NAL_ADAPTER_HANDLE adapter) {
  if (NalGetEepromInfo(adapter)->EepromType != NAL_EEPROM_SPI) return NAL_SUCCESS;
  u16 stored = 0;
  u16 expected = 0;
  if (const NAL_STATUS error = _NalIxgbeReadEeprom16(adapter, word::kControl, &stored)) return error;
  _NalIxgbeCalculateEepromSizeWordEx(adapter, &expected, &stored, true);
  return stored == expected ? NAL_SUCCESS : EepromSizeIncorrect();
}
