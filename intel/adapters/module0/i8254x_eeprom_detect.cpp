// Finding out what kind of EEPROM an adapter has, and how large it is.
//
// The controller's own description is tried first, by reading. Trial writes under a guessed
// addressing can land on any word, so they are made only when a detection is forced.
#include "intel/adapters/module0/i8254x_eeprom.h"
#include "intel/adapters/module0/i8254x_flash.h"
#include "intel/adapters/module0/i8254x_i.h"
#include "intel/shared/e1000/nvm.h"
#include "intel/shared/e1000/nvm_layout.h"

using namespace e1000;
using namespace i8254x;

namespace {

constexpr u32 kLargestEepromWords = 16384;
constexpr u32 kSpiWriteDelayMs = 10;

void _NalI8254xCopySharedCodeEepromSettings(NAL_ADAPTER_HANDLE adapter) {
  const e1000_nvm_info& described = Hw(adapter)->nvm;
  NAL_EEPROM_INFO& info = adapter->EepromInfo;
  info.EepromType = described.type == e1000_nvm_microwire   ? NAL_EEPROM_MICROWIRE
                    : described.type == e1000_nvm_mac_flash ? NAL_EEPROM_FLASH
                                                            : NAL_EEPROM_SPI;
  info.AddressBits = described.address_bits;
  info.PageSize = described.page_size;
  info.EepromSize = described.word_size;
}

void SetSpiAddressWidth(NAL_ADAPTER_HANDLE adapter, u16 bits) {
  adapter->EepromInfo.AddressBits = Hw(adapter)->nvm.address_bits = bits;
  Hw(adapter)->nvm.page_size = bits == 16 ? 32 : 8;
}

// Only reads. When the other address width works instead, that stays in force.
bool _NalI8254xAreStoredSettingsWorkable(NAL_ADAPTER_HANDLE adapter) {
  const NAL_MAC_TYPE type = adapter->MacType;
  if (IsExpress(type) && type != NAL_MAC_ICH10 && !(_NalReadMacReg(adapter, reg::EECD) & eecd::kPresent)) {
    NalMaskedDebugPrint(
        NAL_DBG_EEPROM,
        "HW does not believe EEPROM is present and valid. Flagging settings as unworkable.\n");
    return false;
  }
  _NalI8254xCopySharedCodeEepromSettings(adapter);
  if (type < NAL_MAC_82541 || _NalI8254xVerifyEepromChecksum(adapter)) return true;
  // Through EERD the checksum is good with either width, and would vouch for writes with the wrong one.
  if (Hw(adapter)->nvm.ops.read_nvm != e1000_read_nvm_eerd) {
    SetSpiAddressWidth(adapter, adapter->EepromInfo.AddressBits == 8 ? 16 : 8);
  }
  return _NalI8254xVerifyEepromChecksum(adapter);
}

void _NalI8254xSetEepromMode(NAL_ADAPTER_HANDLE adapter, u32 mode, u16 bits) {
  e1000_nvm_info& described = Hw(adapter)->nvm;
  NAL_EEPROM_INFO& info = adapter->EepromInfo;
  if (mode != NAL_EEPROM_MICROWIRE && mode != NAL_EEPROM_SPI) return;
  info.EepromType = mode;
  if (mode == NAL_EEPROM_MICROWIRE) {
    described.type = e1000_nvm_microwire;
    described.opcode_bits = 3;
    described.delay_usec = 50;
    info.AddressBits = described.address_bits = bits;
    info.EepromSize = described.word_size = bits == 6 ? 64 : 256;
  } else {
    described.type = e1000_nvm_spi;
    described.delay_usec = 1;
    SetSpiAddressWidth(adapter, bits);
    _NalI8254xUpdateEepromRegister(adapter);
    if (bits == 16) described.opcode_bits = 8;
    described.word_size = bits == 16 ? kLargestEepromWords : 256;
  }
}

// Whether the last word takes a write. It is written back either way: a write may have landed
// although it could not be read back.
bool _NalI8254xDoesEepromAccessWork(NAL_ADAPTER_HANDLE adapter) {
  constexpr u16 kPattern = 0xA5A5;
  e1000_hw* hw = Hw(adapter);
  const u16 last = hw->nvm.word_size - 1;
  u16 saved = 0;
  if (e1000_read_nvm(hw, last, 1, &saved) != E1000_SUCCESS) return false;
  ScopeGuard restore([&] { e1000_write_nvm(hw, last, 1, &saved); });

  u16 trial = saved == kPattern ? kPattern - 1 : kPattern;
  u16 found = 0;
  const bool works = e1000_write_nvm(hw, last, 1, &trial) == E1000_SUCCESS &&
                     e1000_read_nvm(hw, last, 1, &found) == E1000_SUCCESS && found == trial;
  if (works) NalMaskedDebugPrint(NAL_DBG_EEPROM, "Current settings work. EEPROM detection succeeded\n");
  return works;
}

void _NalI8254xDetermineEepromType(NAL_ADAPTER_HANDLE adapter) {
  if (Is82573Family(adapter->MacType)) _NalI8254xSetEepromMode(adapter, NAL_EEPROM_SPI, 16);
  if (_NalI8254xAreStoredSettingsWorkable(adapter)) return;

  const auto worksAs = [&](u32 mode, u16 bits) {
    _NalI8254xSetEepromMode(adapter, mode, bits);
    return _NalI8254xDoesEepromAccessWork(adapter);
  };
  const bool microwire =
      !IsExpress(adapter->MacType) && (worksAs(NAL_EEPROM_MICROWIRE, 6) || worksAs(NAL_EEPROM_MICROWIRE, 8));
  if (!microwire && !worksAs(NAL_EEPROM_SPI, 16)) _NalI8254xSetEepromMode(adapter, NAL_EEPROM_SPI, 8);
  adapter->EepromInfo.EepromTypeDetermined = true;
}

// The end of an EEPROM with a protected area takes no trial write; its size word has to be believed.
bool HasProtectedArea(NAL_MAC_TYPE type, u16 sizeWord) {
  const bool canProtect = type == NAL_MAC_82571 || type == NAL_MAC_80003ES2LAN ||
                          (Is82575Family(type) && type != NAL_MAC_82576_VF);
  return canProtect && (sizeWord & nvm::kSignatureMask) == nvm::kConfigured &&
         (sizeWord & nvm::kProtectedSizeMask);
}

// Fails only when a word was overwritten and could not be restored.
NAL_STATUS _NalI8254xDetectEepromSize(NAL_ADAPTER_HANDLE adapter) {
  e1000_hw* hw = Hw(adapter);
  u32& size = adapter->EepromInfo.EepromSize;
  u16 sizeWord = 0;
  if (e1000_read_nvm(hw, nvm::SIZE, 1, &sizeWord) != E1000_SUCCESS) return NAL_SUCCESS;

  if (HasProtectedArea(adapter->MacType, sizeWord)) {
    NalMaskedDebugPrint(NAL_DBG_EEPROM, "HEPSize different than 0000, took the EEPROM size from word 0x12\n");
    size = std::min(64u << Field(sizeWord, nvm::kSizeMask), kLargestEepromWords);
    return NAL_SUCCESS;
  }
  hw->nvm.word_size = kLargestEepromWords;
  u32 found = 0;
  const NAL_STATUS restored = _NalGenericDetectEepromSize(adapter, &found);
  hw->nvm.word_size = size = std::min(found, kLargestEepromWords);
  return restored;
}

NAL_STATUS ProbeSerialEeprom(NAL_ADAPTER_HANDLE adapter) {
  _NalI8254xDetermineEepromType(adapter);
  if (adapter->EepromInfo.EepromType == NAL_EEPROM_SPI) {
    NalMaskedDebugPrint(NAL_DBG_EEPROM, "SPI EEPROM Detected\n");
    return _NalI8254xDetectEepromSize(adapter);
  }
  NalMaskedDebugPrint(NAL_DBG_EEPROM, "Non-SPI EEPROM Detected. Skipping size detection.\n");
  return NAL_SUCCESS;
}

// An EEPROM that does not verify keeps the controller's description, under which its test will fail.
void AcceptSerialEeprom(NAL_ADAPTER_HANDLE adapter) {
  e1000_nvm_info& described = Hw(adapter)->nvm;
  const e1000_nvm_info asDescribed = described;
  if (!_NalI8254xAreStoredSettingsWorkable(adapter)) {
    described = asDescribed;
    _NalI8254xCopySharedCodeEepromSettings(adapter);
  }
  described.spi_write_delay_ms = kSpiWriteDelayMs;
}

NAL_STATUS _NalI8254xDetectAndIdEeprom(NAL_ADAPTER_HANDLE adapter, bool force) {
  _NalI8254xInitNvmParams(adapter);
  e1000_hw* hw = Hw(adapter);
  NAL_EEPROM_INFO& info = adapter->EepromInfo;
  info.EepromInfoValid = true;  // First, because every read below asks for the size.
  info.EepromPresent = hw->nvm.type != e1000_nvm_none;

  if (hw->nvm.type == e1000_nvm_mac_flash || hw->nvm.type == e1000_nvm_chipset_flash) {
    info.EepromType = NAL_EEPROM_FLASH;
    info.EepromSize = hw->nvm.word_size;
    e1000_validate_nvm_checksum(hw);  // Not for its verdict: it completes an image fresh from the factory.
  } else if (!info.EepromPresent) {
    info.EepromType = NAL_EEPROM_NONE;
    info.EepromSize = 0;
  } else if (force) {
    return ProbeSerialEeprom(adapter);
  } else {
    AcceptSerialEeprom(adapter);
  }
  return NAL_SUCCESS;
}

}  // namespace

void _NalI8254xInitNvmParams(NAL_ADAPTER_HANDLE adapter) {
  e1000_init_nvm_params(Hw(adapter));  // A failure leaves an NVM of no words.
  Hw(adapter)->nvm.spi_write_delay_ms = 0;
}

NAL_STATUS _NalI8254xManuallyDetectEeprom(NAL_ADAPTER_HANDLE adapter) {
  return _NalI8254xDetectAndIdEeprom(adapter, true);
}

void _NalI8254xUpdateEepromRegister(NAL_ADAPTER_HANDLE adapter) {
  const NAL_MAC_TYPE type = adapter->MacType;
  const u16 bits = adapter->EepromInfo.AddressBits;
  if (bits == 0 || type < NAL_MAC_82573 || IsChipsetLan(type)) return;
  const u32 control = _NalReadMacReg(adapter, reg::EECD);
  const u32 width = control & eecd::kNvmKindMask;
  if ((width == eecd::kSpi8BitAddress && bits != 8) || (width == eecd::kSpi16BitAddress && bits != 16)) {
    NalWriteMacRegister32(adapter, reg::EECD, control ^ eecd::kNvmKindMask);
  }
}

void i8254x::DetectEepromOnce(NAL_ADAPTER_HANDLE adapter) {
  if (!(adapter->InitFlags & NAL_INIT_EEPROM) || adapter->EepromInfo.EepromInfoValid) return;
  const bool board = adapter->DeviceId == device::kIch10FpgaA || adapter->DeviceId == device::kIch10FpgaB;
  if (IsChipsetLan(adapter->MacType) && !board) _NalI8254xMapAndIdFlash(adapter);
  _NalI8254xDetectAndIdEeprom(adapter, false);  // Cannot fail unless forced.
}

NAL_STATUS i8254x::MeasureSpiEeprom(NAL_ADAPTER_HANDLE adapter) {
  return _NalI8254xVerifyEepromChecksum(adapter) ? _NalI8254xDetectEepromSize(adapter) : EepromBadImage();
}
