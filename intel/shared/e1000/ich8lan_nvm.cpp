// The chipset controllers' NVM: two banks in the platform's flash, and the commit from one to the other.
#include <optional>

#include "intel/shared/e1000/ich8lan.h"
#include "intel/shared/e1000/mac.h"
#include "intel/shared/e1000/nvm.h"
#include "intel/shared/e1000/steps.h"

using namespace e1000;

namespace {

u32 WordOffset(const e1000_hw* hw, u32 bank, u32 word) { return bank * hw->nvm.flash_bank_size + word; }

// The signature is in the high byte of its word.
u32 SignatureByte(const e1000_hw* hw, u32 bank) { return WordOffset(hw, bank, nvm::BANK_SIGNATURE) * 2 + 1; }

s32 IsSigned(e1000_hw* hw, u32 bank, bool* is_signed) {
  u8 byte = 0;
  E1000_TRY(e1000_read_flash_byte_ich8lan(hw, SignatureByte(hw, bank), &byte));
  *is_signed = (byte << 8 & nvm::kSignatureMask) == nvm::kSignatureValid;
  return E1000_SUCCESS;
}

// Leaves `valid` empty when the flash can be read and neither bank is signed.
s32 FindValidBank(e1000_hw* hw, std::optional<u32>* valid) {
  if (IsOneOf(hw->mac.type, {e1000_ich8lan, e1000_ich9lan})) {
    const u32 control = E1000_READ_REG(hw, reg::EECD);
    if ((control & eecd::kPresent) && (control & eecd::kAutoReadDone)) {
      *valid = Field(control, eecd::kSecondBankValid);
      return E1000_SUCCESS;
    }
    E1000_DEBUG("%s: Unable to determine valid NVM bank via EEC - reading flash signature\n");
  }
  for (u32 bank = 0; bank < 2 && !*valid; ++bank) {
    bool is_signed = false;
    E1000_TRY(IsSigned(hw, bank, &is_signed));
    if (is_signed) *valid = bank;
  }
  return E1000_SUCCESS;
}

// Bank 0 stands in when neither is signed, but not when the flash cannot be read: it might then be
// the stale bank, and the other the only good one.
s32 FindCurrentBank(e1000_hw* hw, u32* bank) {
  std::optional<u32> valid;
  E1000_TRY(FindValidBank(hw, &valid));
  if (!valid) E1000_DEBUG("%s: Could not detect valid bank, assuming bank 0\n");
  *bank = valid.value_or(0);
  return E1000_SUCCESS;
}

void ClearShadow(e1000_hw* hw) {
  for (auto& word : hw->dev_spec.ich8lan.shadow_ram) word = {nvm::kErased, false};
}

// A word as it will be after the next commit.
s32 ReadPendingWord(e1000_hw* hw, u32 bank, u32 offset, u16* word) {
  const auto& shadow = hw->dev_spec.ich8lan.shadow_ram[offset];
  if (!shadow.modified) return e1000_read_flash_word_ich8lan(hw, WordOffset(hw, bank, offset), word);
  *word = shadow.value;
  return E1000_SUCCESS;
}

// The flash controller keeps its users apart by itself.
s32 e1000_acquire_nvm_ich8lan(e1000_hw*) {
  TraceMutexAcquire();
  return E1000_SUCCESS;
}

void e1000_release_nvm_ich8lan(e1000_hw*) { TraceMutexRelease(); }

// The shadow has a fixed size, whatever nvm.word_size has been set to since.
s32 CheckRange(const e1000_hw* hw, u16 offset, u16 words) {
  return offset + words <= kChipsetNvmWords ? CheckNvmRange(hw, offset, words) : E1000_ERR_NVM;
}

s32 e1000_read_nvm_ich8lan(e1000_hw* hw, u16 offset, u16 words, u16* data) {
  E1000_TRY(CheckRange(hw, offset, words));
  const s32 result = WithNvm(hw, [&] {
    const auto* shadow = &hw->dev_spec.ich8lan.shadow_ram[offset];
    u32 bank = 0;
    if (!std::all_of(shadow, shadow + words, [](auto word) { return word.modified; }))
      E1000_TRY(FindCurrentBank(hw, &bank));
    for (u16 i = 0; i < words; ++i) E1000_TRY(ReadPendingWord(hw, bank, offset + i, &data[i]));
    return E1000_SUCCESS;
  });
  if (result != E1000_SUCCESS) E1000_DEBUG("%s: NVM read error: %d\n", result);
  return result;
}

s32 e1000_write_nvm_ich8lan(e1000_hw* hw, u16 offset, u16 words, u16* data) {
  E1000_TRY(CheckRange(hw, offset, words));
  return WithNvm(hw, [&] {
    for (u16 i = 0; i < words; ++i) hw->dev_spec.ich8lan.shadow_ram[offset + i] = {data[i], true};
    return E1000_SUCCESS;
  });
}

// The word is read back: a worn or protected flash takes erases and writes without reporting an error.
s32 ProgramWord(e1000_hw* hw, u32 word_offset, u16 word) {
  for (u32 byte = 0; byte < sizeof word; ++byte) {
    Wait(100_us);
    E1000_TRY(e1000_retry_write_flash_byte_ich8lan(hw, word_offset * sizeof word + byte, word >> 8 * byte));
  }
  u16 stored = 0;
  E1000_TRY(e1000_read_flash_word_ich8lan(hw, word_offset, &stored));
  return stored == word ? E1000_SUCCESS : E1000_ERR_NVM;
}

// Copies the image with its pending words into an erased bank, which is left unsigned.
s32 CopyImage(e1000_hw* hw, u32 from, u32 to) {
  for (u32 offset = 0; offset < kChipsetNvmWords; ++offset) {
    u16 word = 0;
    E1000_TRY(ReadPendingWord(hw, from, offset, &word));
    if (offset == nvm::BANK_SIGNATURE) word |= nvm::kSignatureMask;
    E1000_TRY(ProgramWord(hw, WordOffset(hw, to, offset), word));
  }
  return E1000_SUCCESS;
}

// The signature is read back too, since the other bank is about to lose its own.
s32 Sign(e1000_hw* hw, u32 bank) {
  u16 word = 0;
  E1000_TRY(e1000_read_flash_word_ich8lan(hw, WordOffset(hw, bank, nvm::BANK_SIGNATURE), &word));
  word &= ~nvm::kSignatureMask | nvm::kSignatureValid;
  E1000_TRY(e1000_retry_write_flash_byte_ich8lan(hw, SignatureByte(hw, bank), word >> 8));
  bool is_signed = false;
  E1000_TRY(IsSigned(hw, bank, &is_signed));
  return is_signed ? E1000_SUCCESS : E1000_ERR_NVM;
}

// Read back as well: of two signed banks the first counts, and that may be the old one.
s32 Unsign(e1000_hw* hw, u32 bank) {
  E1000_TRY(e1000_retry_write_flash_byte_ich8lan(hw, SignatureByte(hw, bank), 0));
  bool is_signed = false;
  E1000_TRY(IsSigned(hw, bank, &is_signed));
  return is_signed ? E1000_ERR_NVM : E1000_SUCCESS;
}

// The old bank stays valid until the new one is whole and signed.
s32 Commit(e1000_hw* hw) {
  u32 old_bank = 0;
  E1000_TRY(FindCurrentBank(hw, &old_bank));
  const u32 new_bank = 1 - old_bank;
  E1000_TRY(e1000_erase_flash_bank_ich8lan(hw, new_bank));
  E1000_TRY(E1000_EXPLAIN(CopyImage(hw, old_bank, new_bank), "%s: Flash commit failed.\n"));
  E1000_TRY(Sign(hw, new_bank));
  const s32 result = Unsign(hw, old_bank);

  // After a failure too: were EECD to go on naming an unsigned bank, the next commit would erase the
  // only valid one.
  hw->nvm.ops.reload_nvm(hw);
  Wait(10_ms);
  return result;
}

s32 e1000_update_nvm_checksum_ich8lan(e1000_hw* hw) {
  if (const s32 result = e1000_update_nvm_checksum_generic(hw)) {
    E1000_DEBUG("%s: NVM update error: %d\n", result);
    return result;
  }
  if (hw->nvm.type != e1000_nvm_chipset_flash) return E1000_SUCCESS;

  E1000_TRY(WithNvm(hw, [hw] { return Commit(hw); }));
  ClearShadow(hw);
  return E1000_SUCCESS;
}

// An image may leave the factory without a checksum, and says so in one word.
s32 e1000_validate_nvm_checksum_ich8lan(e1000_hw* hw) {
  E1000_TRY(MarkAndCommit(hw, nvm::CHIPSET_IMAGE_FLAGS, nvm::kChecksumIsValid));
  return e1000_validate_nvm_checksum_generic(hw);
}

s32 e1000_valid_led_default_ich8lan(e1000_hw* hw, u16* data) {
  constexpr u16 kChipsetLedSettings = 0x1981;
  return ReadLedSettings(hw, data, kChipsetLedSettings);
}

}  // namespace

s32 e1000_valid_nvm_bank_detect_ich8lan(e1000_hw* hw, u32* bank) {
  std::optional<u32> valid;
  const s32 result = FindValidBank(hw, &valid);
  *bank = valid.value_or(0);
  E1000_TRY(result);
  return valid ? E1000_SUCCESS : E1000_EXPLAIN(E1000_ERR_NVM, "%s: ERROR: No valid NVM bank present\n");
}

s32 e1000_init_nvm_params_ich8lan(e1000_hw* hw) {
  if (hw->flash_address == 0)
    return E1000_EXPLAIN(E1000_ERR_CONFIG, "%s: ERROR: Flash registers not mapped\n");

  const u32 region = _NalE1000ReadIch8Reg(hw->flash_address, ich_flash::GFPREG);
  const u32 first_sector = Field(region, ich_flash::kFirstSectorMask);
  const u32 region_bytes =
      (Field(region, ich_flash::kLastSectorMask) + 1 - first_sector) * ich_flash::kSectorBytes;
  hw->nvm.type = e1000_nvm_chipset_flash;
  hw->nvm.word_size = kChipsetNvmWords;
  hw->nvm.flash_base_addr = first_sector * ich_flash::kSectorBytes;
  hw->nvm.flash_bank_size = region_bytes / 2 / sizeof(u16);
  ClearShadow(hw);

  e1000_nvm_operations& ops = hw->nvm.ops;
  ops.acquire_nvm = e1000_acquire_nvm_ich8lan;
  ops.release_nvm = e1000_release_nvm_ich8lan;
  ops.read_nvm = e1000_read_nvm_ich8lan;
  ops.write_nvm = e1000_write_nvm_ich8lan;
  ops.update_nvm_checksum = e1000_update_nvm_checksum_ich8lan;
  ops.validate_nvm_checksum = e1000_validate_nvm_checksum_ich8lan;
  ops.valid_led_default = e1000_valid_led_default_ich8lan;
  return E1000_SUCCESS;
}
