// The LAN controllers in the chipset (ICH8, ICH9, ICH10, PCH): what their files share, and what the
// adapter module calls directly.
#pragma once

#include "intel/shared/e1000/hw.h"

// The software flag, which guards the PHY. Gives up with E1000_ERR_CONFIG after half a second; on
// success the caller must release it.
s32 e1000_acquire_swflag_ich8lan(e1000_hw* hw);
void e1000_release_swflag_ich8lan(e1000_hw* hw);
// Waits up to 300 ms for the flag, then goes on without it. Never fails.
s32 e1000_acquire_swflag_ich8lan_qv(e1000_hw* hw);

// Waits up to 150 ms for the configuration that follows a reset, and clears its indication.
void e1000_lan_init_done_ich8lan(e1000_hw* hw);

// The NVM: two banks in the platform's flash. Writes stay in memory, where reads see them, until a
// checksum update commits them to the other bank. A commit that fails leaves a valid bank, and a
// copy that does not read back as written never becomes the valid one.
s32 e1000_init_nvm_params_ich8lan(e1000_hw* hw);
// 0 or 1. Fails, with bank 0, when the flash cannot be read or neither bank is signed.
s32 e1000_valid_nvm_bank_detect_ich8lan(e1000_hw* hw, u32* bank);

// The flash itself. Offsets count from nvm.flash_base_addr, `size` is 1 or 2 bytes, and every failure
// is E1000_ERR_NVM. A write can only clear bits.
s32 e1000_read_flash_data_ich8lan(e1000_hw* hw, u32 byte_offset, u8 size, u16* data);
s32 e1000_read_flash_byte_ich8lan(e1000_hw* hw, u32 byte_offset, u8* data);
s32 e1000_read_flash_word_ich8lan(e1000_hw* hw, u32 word_offset, u16* data);
s32 e1000_write_flash_data_ich8lan(e1000_hw* hw, u32 byte_offset, u8 size, u16 data);
s32 e1000_write_flash_byte_ich8lan(e1000_hw* hw, u32 byte_offset, u8 data);
s32 e1000_retry_write_flash_byte_ich8lan(e1000_hw* hw, u32 byte_offset, u8 data);
// Erases nothing when the image, or the block that would be erased, does not lie within the bank.
s32 e1000_erase_flash_bank_ich8lan(e1000_hw* hw, u32 bank);

// Resets the PHY and repeats the fix-ups and the configuration that the reset undoes.
s32 e1000_phy_hw_reset_ich8lan(e1000_hw* hw);
// Writes the NVM's extended configuration to the PHY (the LCD), where that is left to software.
s32 e1000_sw_lcd_config_ich8lan(e1000_hw* hw);
// PCH: copies the power settings for D0, or for the other states, from the MAC to the PHY.
s32 e1000_oem_bits_config_ich8lan(e1000_hw* hw, bool d0_state);
// PCH: the fix-ups that each revision of the 82577 and 82578 needs after a reset.
s32 e1000_hv_phy_workarounds_ich8lan(e1000_hw* hw);
s32 e1000_hv_phy_tuning_workaround_ich8lan(e1000_hw* hw);

// PCH: K1, the Kumeran link's power state, is off during a gigabit link and else as the NVM says.
s32 e1000_k1_gig_workaround_hv(e1000_hw* hw, bool link);
// Does not take the PHY.
s32 e1000_configure_k1_ich8lan(e1000_hw* hw, bool k1_enable);

// ICH8 with an IGP3 PHY; others are left alone.
s32 e1000_gig_downshift_workaround_ich8lan(e1000_hw* hw);
// Resets the PHY until its Kumeran link locks. After ten resets it disables gigabit and fails.
s32 e1000_kmrn_lock_loss_workaround_ich8lan(e1000_hw* hw);
// Whether the above acts. Always off on anything but an ICH8.
void e1000_set_kmrn_lock_loss_workaround_ich8lan(e1000_hw* hw, bool state);
bool e1000_get_kmrn_lock_loss_workaround_ich8lan(e1000_hw* hw);

// Low-power link-up.
s32 e1000_set_d0_lplu_state_ich8lan(e1000_hw* hw, bool active);
s32 e1000_set_d3_lplu_state_ich8lan(e1000_hw* hw, bool active);
s32 e1000_set_lplu_state_pchlan(e1000_hw* hw, bool active);

namespace e1000 {

inline bool IsIch8(const e1000_hw* hw) { return hw->mac.type == e1000_ich8lan; }
inline bool IsPch(const e1000_hw* hw) { return hw->mac.type == e1000_pchlan; }

// An adapter is used from one thread, so these only note where several would need a mutex.
void TraceMutexAcquire();
void TraceMutexRelease();

// Drops the wake-up state of an 82577 or 82578, which survives a reset.
void ClearPhyWakeup(e1000_hw* hw);
// After any reset of the PHY: the wake-up state, the LCD configuration and the OEM bits.
s32 ConfigureChipsetPhy(e1000_hw* hw);

}  // namespace e1000
