// The 3-wire EEPROM of the 8259x controllers, and the cached image of it.
#include <numeric>

#include "intel/shared/ixgb/hw.h"

using namespace ixgb;
using namespace ixgb::eeprom_control;

namespace {

// Commands, start bit first. Write enable and disable are padded to the length of the others.
constexpr u16 kRead = 0b110;
constexpr u16 kWrite = 0b101;
constexpr u16 kWriteEnable = 0b10011'0000;
constexpr u16 kWriteDisable = 0b10000'0000;
constexpr u32 kOpcodeBits = 3;
constexpr u32 kAddressBits = 6;
constexpr u32 kWordBits = 16;

constexpr u16 kSignatureMask = 0xC000;
constexpr u16 kSignature = 0x4000;
constexpr Microseconds kEdge{50};

u32 ReadPins(ixgb_hw* hw) { return _NalReadMacReg(hw->Adapter, reg::kEepromControl); }
void WritePins(ixgb_hw* hw, u32 pins) { NalWriteMacRegister32(hw->Adapter, reg::kEepromControl, pins); }

void DrivePins(ixgb_hw* hw, u32 pins) {
  WritePins(hw, pins);
  kEdge.Wait();
}

void ixgb_eeprom_clock_high(ixgb_hw* hw, u32 pins) { DrivePins(hw, pins | kClock); }
void ixgb_eeprom_clock_low(ixgb_hw* hw, u32 pins) { DrivePins(hw, pins & ~kClock); }

void ixgb_eeprom_shift_out(ixgb_hw* hw, u16 data, u32 bits) {
  const u32 idle = ReadPins(hw) & ~(kToEeprom | kFromEeprom);
  while (bits-- > 0) {
    const u32 pins = (data >> bits) & 1 ? idle | kToEeprom : idle;
    DrivePins(hw, pins);
    ixgb_eeprom_clock_high(hw, pins);
    ixgb_eeprom_clock_low(hw, pins);
  }
  WritePins(hw, idle);
}

u16 ShiftInWord(ixgb_hw* hw) {
  const u32 idle = ReadPins(hw) & ~(kToEeprom | kFromEeprom);
  u16 word = 0;
  for (u32 bit = 0; bit < kWordBits; ++bit) {
    ixgb_eeprom_clock_high(hw, idle);
    word = static_cast<u16>(word << 1 | ((ReadPins(hw) & kFromEeprom) != 0));
    ixgb_eeprom_clock_low(hw, idle);
  }
  return word;
}

void ixgb_eeprom_select(ixgb_hw* hw) {
  const u32 pins = ReadPins(hw) & ~(kClock | kToEeprom);
  DrivePins(hw, pins);
  DrivePins(hw, pins | kChipSelect);
}

// Ends a command and selects the chip for the next.
void ixgb_eeprom_standby(ixgb_hw* hw) {
  const u32 idle = ReadPins(hw) & ~(kClock | kChipSelect);
  for (const u32 pins : {0u, kClock, kClock | kChipSelect, kChipSelect}) DrivePins(hw, idle | pins);
}

void Deselect(ixgb_hw* hw) {
  const u32 pins = ReadPins(hw) & ~(kChipSelect | kToEeprom);
  WritePins(hw, pins);
  ixgb_eeprom_clock_high(hw, pins);
  ixgb_eeprom_clock_low(hw, pins);
}

bool HasSignature(const ixgb_hw* hw) {
  return (hw->EepromImage[eeprom::kSignatureWord] & kSignatureMask) == kSignature;
}

void ForgetImage(ixgb_hw* hw) { hw->EepromImage[eeprom::kSignatureWord] = 0; }

}  // namespace

u16 ixgb_read_eeprom(ixgb_hw* hw, u16 index) {
  ixgb_eeprom_select(hw);
  ixgb_eeprom_shift_out(hw, kRead, kOpcodeBits);
  ixgb_eeprom_shift_out(hw, index, kAddressBits);
  const u16 word = ShiftInWord(hw);
  ixgb_eeprom_standby(hw);
  return word;
}

void ixgb_write_eeprom(ixgb_hw* hw, u16 index, u16 word) {
  ixgb_eeprom_select(hw);
  ixgb_eeprom_shift_out(hw, kWriteEnable, kOpcodeBits + kAddressBits);
  ixgb_eeprom_standby(hw);

  ixgb_eeprom_shift_out(hw, kWrite, kOpcodeBits);
  ixgb_eeprom_shift_out(hw, index, kAddressBits);
  ixgb_eeprom_shift_out(hw, word, kWordBits);
  ixgb_eeprom_standby(hw);
  NalPoll(200, kEdge, [&] { return ReadPins(hw) & kFromEeprom; });
  ixgb_eeprom_standby(hw);

  ixgb_eeprom_shift_out(hw, kWriteDisable, kOpcodeBits + kAddressBits);
  Deselect(hw);
  ForgetImage(hw);
}

u16 ixgb_calculate_eeprom_checksum(ixgb_hw* hw) {
  u16 checksum = NAL_EEPROM_SUM;
  for (u16 index = 0; index < eeprom::kChecksumWord; ++index) checksum -= ixgb_read_eeprom(hw, index);
  return checksum;
}

void ixgb_update_eeprom_checksum(ixgb_hw* hw) {
  ixgb_write_eeprom(hw, eeprom::kChecksumWord, ixgb_calculate_eeprom_checksum(hw));
}

bool ixgb_get_eeprom_data(ixgb_hw* hw) {
  for (u16 index = 0; index < eeprom::kWords; ++index) hw->EepromImage[index] = ixgb_read_eeprom(hw, index);
  if (std::accumulate(std::begin(hw->EepromImage), std::end(hw->EepromImage), u16{0}) != NAL_EEPROM_SUM) {
    NalMaskedDebugPrint(NAL_DBG_SHARED_CODE, "%s: ixgb_ee: Checksum invalid.\n", __func__);
    ForgetImage(hw);
    return false;
  }
  if (!HasSignature(hw)) {
    NalMaskedDebugPrint(NAL_DBG_SHARED_CODE, "%s: ixgb_ee: Signature invalid.\n", __func__);
    return false;
  }
  return true;
}

bool ixgb_ensure_eeprom_image(ixgb_hw* hw) { return HasSignature(hw) || ixgb_get_eeprom_data(hw); }

bool ixgb_get_ee_mac_addr(ixgb_hw* hw, u8* address) {
  if (!ixgb_ensure_eeprom_image(hw)) return false;
  for (u32 i = 0; i < NAL_MAC_ADDRESS_LENGTH; ++i) {
    address[i] = static_cast<u8>(hw->EepromImage[i / 2] >> (i % 2 * 8));
  }
  return true;
}

u16 ixgb_get_ee_device_id(ixgb_hw* hw) {
  return ixgb_ensure_eeprom_image(hw) ? hw->EepromImage[eeprom::kDeviceIdWord] : 0;
}
