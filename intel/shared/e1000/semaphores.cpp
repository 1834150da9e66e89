// The SWSM semaphores, and the resource bits of SW_FW_SYNC that they guard.
#include "intel/shared/e1000/semaphores.h"

#include "intel/shared/e1000/nvm.h"
#include "intel/shared/e1000/steps.h"

using namespace e1000;

u32 e1000::SemaphoreTries(const e1000_hw* hw) { return hw->nvm.word_size + 1; }

s32 e1000::TakePortSemaphore(e1000_hw* hw, u32 tries) {
  if (PollUntilClear(hw, reg::SWSM, swsm::kPortSemaphore, tries, 50_us)) return E1000_SUCCESS;
  return E1000_EXPLAIN(E1000_ERR_NVM, "%s: Driver can't access device - SMBI bit is set.\n");
}

s32 e1000::TakeFirmwareSemaphore(e1000_hw* hw) {
  const bool taken = NalPoll(SemaphoreTries(hw), 50_us, [hw] {
    SetBits(hw, reg::SWSM, swsm::kFirmwareSemaphore);
    return AnySet(hw, reg::SWSM, swsm::kFirmwareSemaphore);
  });
  if (taken) return E1000_SUCCESS;
  e1000_put_hw_semaphore_generic(hw);
  return E1000_EXPLAIN(E1000_ERR_NVM, "%s: Driver can't access the NVM\n");
}

s32 e1000_get_hw_semaphore_generic(e1000_hw* hw) {
  E1000_TRY(TakePortSemaphore(hw, SemaphoreTries(hw)));
  return TakeFirmwareSemaphore(hw);
}

void e1000_put_hw_semaphore_generic(e1000_hw* hw) {
  ClearBits(hw, reg::SWSM, swsm::kPortSemaphore | swsm::kFirmwareSemaphore);
}

s32 e1000::AcquireResources(e1000_hw* hw, u16 mask, u32 tries) {
  const u32 any_owner = mask | u32{mask} << 16;
  s32 result = E1000_ERR_SWFW_SYNC;
  const bool decided = NalPoll(tries, 5_ms, [&] {
    const Claim semaphore(hw, e1000_get_hw_semaphore_generic, e1000_put_hw_semaphore_generic);
    if (semaphore.result() != E1000_SUCCESS) return true;
    const u32 owners = E1000_READ_REG(hw, reg::SW_FW_SYNC);
    if (owners & any_owner) return false;
    E1000_WRITE_REG(hw, reg::SW_FW_SYNC, owners | mask);
    result = E1000_SUCCESS;
    return true;
  });
  if (!decided) E1000_DEBUG("%s: Driver can't access resource, SW_FW_SYNC timeout.\n");
  return result;
}

void e1000::ReleaseResources(e1000_hw* hw, u16 mask) {
  constexpr u32 kTries = 10;
  for (u32 i = 0; i < kTries; ++i) {
    const Claim semaphore(hw, e1000_get_hw_semaphore_generic, e1000_put_hw_semaphore_generic);
    if (semaphore.result() != E1000_SUCCESS) continue;
    ClearBits(hw, reg::SW_FW_SYNC, mask);
    return;
  }
}

s32 e1000::TakePinsOrReleaseNvm(e1000_hw* hw) {
  const s32 result = e1000_acquire_nvm_generic(hw);
  if (result != E1000_SUCCESS) ReleaseResources(hw, sw_fw_sync::kNvm);
  return result;
}
