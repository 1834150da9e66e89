// NVM operations that the families share: serial EEPROMs, the read register, the checksum.
//
// Offsets and counts are in words. Every failure of these operations' own is E1000_ERR_NVM; a range
// that is empty or not inside nvm.word_size fails before the hardware is touched.
#pragma once

#include "intel/shared/e1000/hw.h"
#include "intel/shared/e1000/nvm_layout.h"

// Fills the NVM table with the generic reload, and otherwise with operations that do nothing.
void e1000_init_nvm_ops_generic(e1000_hw* hw);

// Asks the controller for the EEPROM's pins, for up to 5 ms; on success the caller must release them.
s32 e1000_acquire_nvm_generic(e1000_hw* hw);
void e1000_release_nvm_generic(e1000_hw* hw);
// Ends the serial transaction; the whole release for a controller that has no grant.
void e1000_stop_nvm(e1000_hw* hw);

// These clock the pins themselves, between the acquire_nvm and release_nvm slots.
s32 e1000_read_nvm_spi(e1000_hw* hw, u16 offset, u16 words, u16* data);
s32 e1000_write_nvm_spi(e1000_hw* hw, u16 offset, u16 words, u16* data);
s32 e1000_read_nvm_microwire(e1000_hw* hw, u16 offset, u16 words, u16* data);
s32 e1000_write_nvm_microwire(e1000_hw* hw, u16 offset, u16 words, u16* data);

s32 e1000_read_nvm_eerd(e1000_hw* hw, u16 offset, u16 words, u16* data);

enum e1000_nvm_register : int { e1000_eerd, e1000_eewr };
// Waits up to half a second.
s32 e1000_poll_eerd_eewr_done(e1000_hw* hw, e1000_nvm_register ee_reg);

// Never writes.
s32 e1000_validate_nvm_checksum_generic(e1000_hw* hw);
s32 e1000_update_nvm_checksum_generic(e1000_hw* hw);
// Makes the MAC load its configuration from the NVM again.
void e1000_reload_nvm_generic(e1000_hw* hw);

namespace e1000 {

s32 CheckNvmRange(const e1000_hw* hw, u16 offset, u16 words);

inline s32 ReadNvmWord(e1000_hw* hw, u16 offset, u16* word) {
  return hw->nvm.ops.read_nvm(hw, offset, 1, word);
}

// Installs the generic checksum operations and LED default.
void UseGenericNvmContents(e1000_hw* hw);

// Describe a Microwire part of 256 or 64 words, or an SPI part of 16 or 8 address bits, and install
// the pin-level read and write. The SPI part's size is left to the caller.
void UseMicrowireEeprom(e1000_hw* hw, bool large);
void UseSpiEeprom(e1000_hw* hw, bool wide_address);

// Whether an SPI part has 16 address bits, by nvm.override or else by the EECD value.
bool HasWideSpiAddress(const e1000_hw* hw, u32 eecd_value);

// The EEPROM of the PCI Express controllers: SPI, sized by the EECD value and read through EERD.
void UseSpiEepromBehindEerd(e1000_hw* hw, u32 eecd_value);

// Unless `mark` is set in the word at `offset`, sets it and updates the checksum.
s32 MarkAndCommit(e1000_hw* hw, u16 offset, u16 mark);

// Bits that a controller needs in one word of its NVM, whatever is written there.
struct ForcedNvmBits {
  u16 word;
  u16 clear;
  u16 set;
};
// Changes `data`, which is about to be written at `offset`, if it covers that word.
void ForceNvmBits(ForcedNvmBits forced, u16 offset, u16 words, u16* data);

// Those of the 82571 family and the 80003ES2LAN. Their meanings are not documented.
inline constexpr ForcedNvmBits kAlwaysSetInNvm = {.word = 0x19, .set = 0x1000};
inline constexpr ForcedNvmBits kNeverSetInNvm = {.word = 0x1B, .clear = 0x03C0};
inline constexpr ForcedNvmBits kNeverSetInNvmOf82574 = {.word = 0x1B, .clear = 0x0040};

}  // namespace e1000
