// The two forms of the software/firmware semaphore.
#include "intel/shared/ixgbe/ixgbe_semaphore.h"

#include "intel/shared/ixgbe/ixgbe_osdep.h"

using namespace ixgbe;

namespace {

// A read that finds SMBI or REGSMP clear sets it, and so grants it to the reader.
constexpr u32 SMBI = Bit(0);
constexpr u32 SWESMBI = Bit(1);
constexpr u32 REGSMP = Bit(31);
constexpr u32 kEepromHeldByHardware = Bit(4);

constexpr u32 kSemaphoreAttempts = 2000;
constexpr Microseconds kSemaphoreInterval{50};
constexpr u32 kResourceAttempts = 200;
constexpr Milliseconds kResourceInterval{5};

constexpr u32 FirmwareBit(u16 mask) { return u32{mask} << 5; }

struct RegisterSemaphore {
  s32 (*get)(ixgbe_hw*);
  void (*release)(ixgbe_hw*);
};

constexpr RegisterSemaphore kGenericSemaphore = {ixgbe_get_eeprom_semaphore, ixgbe_release_eeprom_semaphore};
constexpr RegisterSemaphore kX540Semaphore = {ixgbe_get_swfw_sync_semaphore,
                                              ixgbe_release_swfw_sync_semaphore};

enum class Claim { kTaken, kHeldByOthers, kNoSemaphore };

// Sets `mask` in SW_FW_SYNC as soon as none of the `holders` is set there.
Claim ClaimResource(ixgbe_hw* hw, RegisterSemaphore semaphore, u16 mask, u32 holders) {
  for (u32 attempt = 0; attempt < kResourceAttempts; ++attempt) {
    if (semaphore.get(hw) != kSuccess) return Claim::kNoSemaphore;
    const u32 owners = Read(hw, reg::SW_FW_SYNC);
    const bool is_free = (owners & holders) == 0;
    if (is_free) Write(hw, reg::SW_FW_SYNC, owners | mask);
    semaphore.release(hw);
    if (is_free) return Claim::kTaken;
    kResourceInterval.Wait();
  }
  return Claim::kHeldByOthers;
}

void GiveUpResource(ixgbe_hw* hw, RegisterSemaphore semaphore, u16 mask) {
  semaphore.get(hw);  // Even without it: a resource that stayed marked would be lost to everyone.
  ClearBits(hw, reg::SW_FW_SYNC, mask);
  semaphore.release(hw);
}

}  // namespace

s32 ixgbe_get_eeprom_semaphore(ixgbe_hw* hw) {
  if (!NalPoll(kSemaphoreAttempts, kSemaphoreInterval,
               [&] { return !AnySet(hw, reg::kSoftwareSemaphore, SMBI); })) {
    IXGBE_TRACE("%s: Software semaphore SMBI between device drivers not granted.\n");
    return kErrEeprom;
  }
  const bool granted = NalPoll(kSemaphoreAttempts, kSemaphoreInterval, [&] {
    SetBits(hw, reg::kSoftwareSemaphore, SWESMBI);
    return AnySet(hw, reg::kSoftwareSemaphore, SWESMBI);
  });
  if (granted) return kSuccess;
  IXGBE_TRACE("%s: SWESMBI Software EEPROM semaphore not granted.\n");
  ixgbe_release_eeprom_semaphore(hw);
  return kErrEeprom;
}

void ixgbe_release_eeprom_semaphore(ixgbe_hw* hw) {
  ClearBits(hw, reg::kSoftwareSemaphore, SMBI | SWESMBI);
  Flush(hw);
}

s32 ixgbe_acquire_swfw_sync(ixgbe_hw* hw, u16 mask) {
  const Claim claim = ClaimResource(hw, kGenericSemaphore, mask, mask | FirmwareBit(mask));
  if (claim == Claim::kHeldByOthers) IXGBE_TRACE("%s: Driver can't access resource, SW_FW_SYNC timeout.\n");
  return claim == Claim::kTaken ? kSuccess : kErrResourceBusy;
}

void ixgbe_release_swfw_sync(ixgbe_hw* hw, u16 mask) { GiveUpResource(hw, kGenericSemaphore, mask); }

s32 ixgbe_get_swfw_sync_semaphore(ixgbe_hw* hw) {
  if (NalPoll(kSemaphoreAttempts, kSemaphoreInterval, [&] { return !AnySet(hw, reg::SW_FW_SYNC, REGSMP); })) {
    return kSuccess;
  }
  IXGBE_TRACE("%s: REGSMP Software NVM semaphore not granted.\n");
  ixgbe_release_swfw_sync_semaphore(hw);
  return kErrEeprom;
}

void ixgbe_release_swfw_sync_semaphore(ixgbe_hw* hw) {
  ClearBits(hw, reg::SW_FW_SYNC, REGSMP);
  Flush(hw);
}

s32 ixgbe_acquire_swfw_sync_X540(ixgbe_hw* hw, u16 mask) {
  const u32 overridable = FirmwareBit(mask) | (mask == resource::kEeprom ? kEepromHeldByHardware : 0);
  const Claim claim = ClaimResource(hw, kX540Semaphore, mask, mask | overridable);
  if (claim == Claim::kNoSemaphore) return kErrResourceBusy;
  if (claim == Claim::kHeldByOthers) {
    // Reading SW_FW_SYNC takes the register semaphore, so it is looked at only while that is held.
    if (ixgbe_get_swfw_sync_semaphore(hw) != kSuccess) return kErrResourceBusy;
    if (AnySet(hw, reg::SW_FW_SYNC, overridable)) SetBits(hw, reg::SW_FW_SYNC, mask);
    ixgbe_release_swfw_sync_semaphore(hw);
  }
  kResourceInterval.Wait();
  return kSuccess;
}

void ixgbe_release_swfw_sync_X540(ixgbe_hw* hw, u16 mask) {
  GiveUpResource(hw, kX540Semaphore, mask);
  kResourceInterval.Wait();
}

u16 ixgbe::PhyResource(ixgbe_hw* hw) {
  return AnySet(hw, reg::STATUS, status::kPort1) ? resource::kPhy1 : resource::kPhy0;
}
