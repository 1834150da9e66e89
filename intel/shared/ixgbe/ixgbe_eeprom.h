// EEPROM words, by register or over the SPI pins, and the EEPROM's checksum.
// An offset at or beyond eeprom.word_size, like every time-out, gives kErrEeprom.
#pragma once

#include "intel/shared/ixgbe/ixgbe_type.h"

namespace ixgbe {

namespace word {
inline constexpr u16 kControl = 0x00;
inline constexpr u16 kFirstSectionPointer = 0x03;
inline constexpr u16 kPcieSectionPointer = 0x06;
inline constexpr u16 kLastSectionPointer = 0x0E;
inline constexpr u16 kSanAddressPointer = 0x28;
inline constexpr u16 kSfpListPointer = 0x2B;
inline constexpr u16 kDeviceCapabilities = 0x2C;
inline constexpr u16 kChecksum = 0x3F;

inline constexpr u16 kBlank = 0xFFFF;
}  // namespace word

// Size fields hold log2 of the size in words, less this.
inline constexpr u32 kEepromSizeBias = 6;

// Whether a pointer or length word stands for nothing.
constexpr bool IsAbsent(u16 value) { return value == 0 || value == word::kBlank; }

// Nothing when the read fails or the offset lies outside the EEPROM.
std::optional<u16> ReadEepromWord(ixgbe_hw* hw, u32 offset);

// Describes the EEPROM if that has not been done, and answers whether it has this word.
bool HasEepromWord(ixgbe_hw* hw, u32 offset);

enum EepromRegister : u32 { kReadRegister, kWriteRegister };

}  // namespace ixgbe

// Takes type, size and address width from EEC, once.
s32 ixgbe_init_eeprom_params_generic(ixgbe_hw* hw);

s32 ixgbe_read_eerd_generic(ixgbe_hw* hw, u16 offset, u16* data);
// Waits up to half a second for EERD or EEWR.
s32 ixgbe_poll_eerd_eewr_done(ixgbe_hw* hw, ixgbe::EepromRegister which);

// Over the SPI pins. A write returns before the part's write cycle ends; the next access waits.
s32 ixgbe_read_eeprom_bit_bang_generic(ixgbe_hw* hw, u16 offset, u16* data);
s32 ixgbe_write_eeprom_generic(ixgbe_hw* hw, u16 offset, u16 data);

// The word that makes the image sum to NAL_EEPROM_SUM; nothing when a word of it could not be read.
std::optional<u16> ixgbe_calc_eeprom_checksum_generic(ixgbe_hw* hw);
std::optional<u16> ixgbe_calc_eeprom_checksum_X540(ixgbe_hw* hw);
s32 ixgbe_validate_eeprom_checksum_generic(ixgbe_hw* hw, u16* checksum);
// Writes nothing unless the whole image could be read.
s32 ixgbe_update_eeprom_checksum_generic(ixgbe_hw* hw);
