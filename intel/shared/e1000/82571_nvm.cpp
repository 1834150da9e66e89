// The 82571 family's NVM: an SPI EEPROM, or from the 82573 on also a flash behind the MAC.
#include "intel/shared/e1000/82571.h"
#include "intel/shared/e1000/mac.h"
#include "intel/shared/e1000/nvm.h"
#include "intel/shared/e1000/semaphores.h"
#include "intel/shared/e1000/steps.h"

using namespace e1000;

namespace {

bool HasFlash(const e1000_hw* hw) { return hw->nvm.type == e1000_nvm_mac_flash; }

s32 e1000_acquire_nvm_82571(e1000_hw* hw) {
  E1000_TRY(e1000_get_hw_semaphore_82571(hw));
  if (Is82573OrLater(hw)) return E1000_SUCCESS;
  const s32 result = e1000_acquire_nvm_generic(hw);
  if (result != E1000_SUCCESS) e1000_put_hw_semaphore_82571(hw);
  return result;
}

void e1000_release_nvm_82571(e1000_hw* hw) {
  e1000_release_nvm_generic(hw);
  e1000_put_hw_semaphore_82571(hw);
}

s32 WriteThroughEewr(e1000_hw* hw, u16 offset, u16 words, const u16* data) {
  E1000_TRY(CheckNvmRange(hw, offset, words));
  for (u16 i = 0; i < words; ++i) {
    E1000_TRY(e1000_poll_eerd_eewr_done(hw, e1000_eewr));
    E1000_WRITE_REG(
        hw, reg::EEWR,
        InField(data[i], eerw::kDataMask) | InField(offset + i, eerw::kAddressMask) | eerw::kStart);
    E1000_TRY(e1000_poll_eerd_eewr_done(hw, e1000_eewr));
  }
  return E1000_SUCCESS;
}

s32 e1000_write_nvm_82571(e1000_hw* hw, u16 offset, u16 words, u16* data) {
  ForceNvmBits(kAlwaysSetInNvm, offset, words, data);
  ForceNvmBits(hw->mac.type == e1000_82574 ? kNeverSetInNvmOf82574 : kNeverSetInNvm, offset, words, data);
  if (!Is82573OrLater(hw)) return e1000_write_nvm_spi(hw, offset, words, data);

  if (HasFlash(hw))
    ForceNvmBits({.word = nvm::MORE_FLASH_OPCODES, .clear = nvm::kNotSst}, offset, words, data);
  return WriteThroughEewr(hw, offset, words, data);
}

s32 WaitForFlashUpdate(e1000_hw* hw) {
  return PollUntilClear(hw, reg::EECD, eecd::kFlashUpdate, 2000, 1_ms) ? E1000_SUCCESS : E1000_ERR_NVM;
}

s32 e1000_update_nvm_checksum_82571(e1000_hw* hw) {
  constexpr u32 kOpcodeThatNeedsFirmwareCommands = 0xDB;
  E1000_TRY(e1000_update_nvm_checksum_generic(hw));
  if (!HasFlash(hw)) return E1000_SUCCESS;

  // So far the words have only reached the controller's copy of the flash.
  E1000_TRY(WaitForFlashUpdate(hw));
  if (Field(E1000_READ_REG(hw, reg::FLOP), flop::kOpcodeMask) == kOpcodeThatNeedsFirmwareCommands) {
    E1000_WRITE_REG(hw, reg::HICR, 0x40);
    E1000_WRITE_FLUSH(hw);
    E1000_WRITE_REG(hw, reg::HICR, 0x80);
  }
  SetBits(hw, reg::EECD, eecd::kFlashUpdate);
  return WaitForFlashUpdate(hw);
}

// Some flash images leave the factory without a checksum, and say so in two words.
s32 e1000_fix_nvm_checksum_82571(e1000_hw* hw) {
  u16 word = 0;
  E1000_TRY(ReadNvmWord(hw, nvm::NVM_CONFIG_0, &word));
  if (word & nvm::kNeedsNoChecksumFix) return E1000_SUCCESS;
  return MarkAndCommit(hw, nvm::CHECKSUM_FIX, nvm::kChecksumFixed);
}

s32 e1000_validate_nvm_checksum_82571(e1000_hw* hw) {
  if (HasFlash(hw)) e1000_fix_nvm_checksum_82571(hw);  // The sum decides, whatever became of the fix.
  return e1000_validate_nvm_checksum_generic(hw);
}

s32 e1000_valid_led_default_82571(e1000_hw* hw, u16* data) {
  constexpr u16 kReservedSettings = 0xF746;
  constexpr u16 kSettingsOf82573 = 0x1811;
  if (!Is82573OrLater(hw)) return ReadLedSettings(hw, data, kDefaultLedSettings);
  const s32 result = ReadNvmWord(hw, nvm::LED_SETTINGS, data);
  if (result != E1000_SUCCESS) *data = nvm::kErased;
  if (*data == kReservedSettings) *data = kSettingsOf82573;
  return result;
}

}  // namespace

s32 e1000_get_hw_semaphore_82571(e1000_hw* hw) {
  // Once the other port's bit looks stuck, every access would pay the whole wait for it.
  u32& misses = hw->dev_spec._82571.smb_counter;
  if (TakePortSemaphore(hw, misses > 2 ? 1 : SemaphoreTries(hw)) != E1000_SUCCESS) ++misses;
  return TakeFirmwareSemaphore(hw);
}

void e1000_put_hw_semaphore_82571(e1000_hw* hw) { e1000_put_hw_semaphore_generic(hw); }

s32 e1000_init_nvm_params_82571(e1000_hw* hw) {
  const u32 control = E1000_READ_REG(hw, reg::EECD);
  UseSpiEepromBehindEerd(hw, control);
  if (Is82573OrLater(hw) && (control & eecd::kNvmKindMask) == eecd::kNvmKindMask) {
    hw->nvm.type = e1000_nvm_mac_flash;
    hw->nvm.word_size = 2048;
    E1000_WRITE_REG(hw, reg::EECD, control & ~eecd::kAutonomousUpdate);
  }

  e1000_nvm_operations& ops = hw->nvm.ops;
  ops.acquire_nvm = e1000_acquire_nvm_82571;
  ops.release_nvm = e1000_release_nvm_82571;
  ops.write_nvm = e1000_write_nvm_82571;
  ops.update_nvm_checksum = e1000_update_nvm_checksum_82571;
  ops.validate_nvm_checksum = e1000_validate_nvm_checksum_82571;
  ops.valid_led_default = e1000_valid_led_default_82571;
  return E1000_SUCCESS;
}
