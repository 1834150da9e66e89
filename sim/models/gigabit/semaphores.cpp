// The semaphore registers, and what each jam does to them.
#include "sim/models/gigabit/semaphores.h"

#include "sim/models/gigabit/registers.h"

namespace sim::gigabit {
namespace {

constexpr u32 kSoftwareBit = 1 << 0;
constexpr u32 kFirmwareBit = 1 << 1;
constexpr u32 kSoftwareFlag = 1 << 5;
constexpr u32 kSoftwareResources = 0x0000FFFF;
constexpr u32 kFirmwareResources = 0xFFFF0000;

struct JammedBits {
  u32 offset;
  u32 mask;
  bool set;
};
// In the order of Jam.
constexpr JammedBits kJams[] = {
    {reg::kSwsm, kSoftwareBit, true},           {reg::kSwsm, kFirmwareBit, false},
    {reg::kSwFwSync, kFirmwareResources, true}, {reg::kExtcnfCtrl, kSoftwareFlag, true},
    {reg::kExtcnfCtrl, kSoftwareFlag, false},   {reg::kEecd, eecd::kGrant, false},
};

}  // namespace

Semaphores::Semaphores(RegisterFile& registers, const Controller& controller) : registers_(registers) {
  if (!controller.IsExpress()) return;
  registers.Define({reg::kSwsm, 0xF});
  registers.Define({reg::kSwsm2, 0x2});
  registers.Define({reg::kSwFwSync, kSoftwareResources});
  registers.Define({reg::kExtcnfCtrl, kAllBits});
  registers.SetOnRead(reg::kSwsm, kSoftwareBit);
}

void Semaphores::Set(Jam jam) {
  const JammedBits& bits = kJams[static_cast<int>(jam)];
  registers_.StickBits(bits.offset, bits.mask, BitsIf(bits.set, bits.mask));
}

void Semaphores::Clear(Jam jam) { registers_.StickBits(kJams[static_cast<int>(jam)].offset, 0, 0); }

bool Semaphores::AnyHeld() const {
  return (registers_[reg::kSwsm] & (kSoftwareBit | kFirmwareBit)) != 0 || registers_[reg::kSwFwSync] != 0 ||
         IsSet(registers_[reg::kExtcnfCtrl], kSoftwareFlag) || IsSet(registers_[reg::kEecd], eecd::kRequest);
}

}  // namespace sim::gigabit
