// The ixgol controller's EEPROM, and the software section in it that holds the MAC address.
#include "intel/shared/ixgol/generic.h"

using namespace ixgol;

namespace {

constexpr u16 kWords = 1024;

// Words of the software section.
constexpr u16 kSignatureWord = 2;
constexpr u16 kMacAddressWord = 5;
constexpr u16 kSignature = 0x5753;

bool IsInRange(const ixgol_hw* hw, u32 offset) {
  return hw->eeprom.type == ixgol_eeprom_type::kPresent && offset < hw->eeprom.word_size;
}

s32 RunCommand(ixgol_hw* hw, u16 offset, u32 start) {
  NalWriteMacRegister32(hw->back, reg::kEepromControl, offset);
  NalWriteMacRegister32(hw->back, reg::kEepromControl, offset | start);
  const bool done = NalWaitAndPoll(1000, Milliseconds{2},
                                   [&] { return !(_NalReadMacReg(hw->back, reg::kEepromControl) & start); });
  return done ? IXGOL_SUCCESS : IXGOL_ERR_EEPROM;
}

}  // namespace

s32 ixgol_init_eeprom_params_generic(ixgol_hw* hw) {
  if (hw->eeprom.type == ixgol_eeprom_type::kUnset) {
    hw->eeprom.type = ixgol_eeprom_type::kPresent;
    hw->eeprom.word_size = kWords;
  }
  return IXGOL_SUCCESS;
}

s32 ixgol_read_eeprom_generic(ixgol_hw* hw, u16 offset, u16* data) {
  if (!IsInRange(hw, offset)) return IXGOL_ERR_EEPROM;
  if (const s32 error = RunCommand(hw, offset, kEepromStartRead)) return error;
  *data = static_cast<u16>(_NalReadMacReg(hw->back, reg::kEepromData));
  return IXGOL_SUCCESS;
}

s32 ixgol_write_eeprom_generic(ixgol_hw* hw, u16 offset, u16 data) {
  if (!IsInRange(hw, offset)) return IXGOL_ERR_EEPROM;
  NalWriteMacRegister32(hw->back, reg::kEepromData, data);
  return RunCommand(hw, offset, kEepromStartWrite);
}

// Two areas lie before the section. Word 0 gives the length of the first, in units of four words;
// the second is a number of equal blocks, and gives their count and size itself.
u16 ixgol_get_sw_section_start_generic(ixgol_hw* hw) {
  if (hw->eeprom.sw_section_start != 0) return hw->eeprom.sw_section_start;

  constexpr u16 kDoubled = 0x80;
  u16 header = 0;
  if (ixgol_read_eeprom(hw, 0, &header) != IXGOL_SUCCESS) return 0;
  const u16 first_area = (header & (kDoubled - 1)) * (header & kDoubled ? 8 : 4);

  u16 blocks = 0;
  if (ixgol_read_eeprom(hw, first_area + 2, &blocks) != IXGOL_SUCCESS) return 0;
  const u32 count = blocks & 0xFF;
  const u32 size = blocks >> 8;
  const u32 start = first_area + 1 + 4 * count * (size + 1);
  if (IsInRange(hw, start)) hw->eeprom.sw_section_start = static_cast<u16>(start);
  return hw->eeprom.sw_section_start;
}

s32 ixgol_validate_sw_signature_generic(ixgol_hw* hw) {
  const u16 section = ixgol_get_eeprom_sw_section(hw);
  u16 signature = 0;
  const bool valid = section != 0 &&
                     ixgol_read_eeprom(hw, section + kSignatureWord, &signature) == IXGOL_SUCCESS &&
                     signature == kSignature;
  return valid ? IXGOL_SUCCESS : IXGOL_ERR_EEPROM_SIGNATURE;
}

s32 ixgol_get_mac_addr_generic(ixgol_hw* hw, u8* address) {
  if (const s32 error = ixgol_validate_eeprom_sw_signature(hw)) return error;
  u16 offset = ixgol_get_eeprom_sw_section(hw) + kMacAddressWord;
  for (u32 i = 0; i < NAL_MAC_ADDRESS_LENGTH; i += 2) {
    u16 word = 0;
    if (const s32 error = ixgol_read_eeprom(hw, offset++, &word)) return error;
    address[i] = static_cast<u8>(word >> 8);
    address[i + 1] = static_cast<u8>(word);
  }
  return IXGOL_SUCCESS;
}
