// The locks that software shares with the management firmware and with a card's other ports.
#pragma once

#include "intel/shared/e1000/hw.h"

// Takes both semaphores of SWSM, waiting for each as long as firmware may need to read the whole NVM.
// Fails with E1000_ERR_NVM; on success the caller must put them back.
s32 e1000_get_hw_semaphore_generic(e1000_hw* hw);
void e1000_put_hw_semaphore_generic(e1000_hw* hw);

namespace e1000 {

// The two halves of e1000_get_hw_semaphore_generic. The second puts both back when it fails.
s32 TakePortSemaphore(e1000_hw* hw, u32 tries);
s32 TakeFirmwareSemaphore(e1000_hw* hw);
u32 SemaphoreTries(const e1000_hw* hw);

// Takes the resources of `mask` (sw_fw_sync bits), in up to `tries` tries 5 ms apart. Fails with
// E1000_ERR_SWFW_SYNC; on success the caller must release them.
s32 AcquireResources(e1000_hw* hw, u16 mask, u32 tries);
// If firmware never gives up the semaphore that guards the ownership bits, they stay set.
void ReleaseResources(e1000_hw* hw, u16 mask);

// With the NVM's resource bit held: takes the EEPROM's pins too, or gives the bit back.
s32 TakePinsOrReleaseNvm(e1000_hw* hw);

}  // namespace e1000
